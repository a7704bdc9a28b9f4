// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program, as CreateWindows makes them, as a person sees it on
// the style the test runs with (Fusion on the offscreen platform, as on a desktop
// without a theme): each control of a group box lies inside the frame the style
// draws, and no label or column title is cut.

#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QtTest>
#include <algorithm>

#include "TestSupport.h"
#include "app/Dialogs.h"
#include "settings/Prompts.h"

using namespace zabs;

namespace {

QString Where(const QWidget* w) {
  const QLabel* label = qobject_cast<const QLabel*>(w);
  return QStringLiteral("%1 \"%2\" in %3")
      .arg(QString::fromLatin1(w->metaObject()->className()), label ? label->text() : w->objectName(),
           w->window()->objectName());
}

// The failures of one window, one line each.
QStringList LayoutFaults(const QWidget& window) {
  QStringList faults;
  // Only the window's own controls: the other windows are its children too.
  auto own = [&window](const QWidget* w) { return w->window() == &window; };
  for (const QGroupBox* group : window.findChildren<QGroupBox*>()) {
    if (!own(group)) continue;
    const QRect inside = group->contentsRect();
    for (const QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!inside.contains(child->geometry())) {
        faults << Where(child) + QStringLiteral(" lies outside the frame of \"%1\"").arg(group->title());
      }
    }
  }
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!own(label) || label->text().isEmpty() || !label->isVisibleTo(&window)) continue;
    const QSize need = label->wordWrap()
                           ? QSize(0, label->heightForWidth(label->width()))
                           : label->sizeHint() - QSize(2 * label->margin(), 2 * label->margin());
    if (need.width() > label->width() || need.height() > label->height()) {
      faults << Where(label) + QStringLiteral(" is cut: needs %1x%2, has %3x%4")
                                   .arg(test::IntText(need.width()), test::IntText(need.height()),
                                        test::IntText(label->width()), test::IntText(label->height()));
    }
  }
  for (const QHeaderView* header : window.findChildren<QHeaderView*>()) {
    if (!own(header)) continue;
    for (int i = 0; i < header->count(); ++i) {
      if (header->sectionSizeHint(i) > header->sectionSize(i)) {
        faults << QStringLiteral("column %1 of %2 cuts its title").arg(test::IntText(i), window.objectName());
      }
    }
  }
  return faults;
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void everyControlInsideItsFrameAndNoTextCut() {
    test::TempWorkingDir workDir;
    test::TestBus bus;
    ManualClock clock;
    test::StationFixture station(bus, clock);
    MainWindow* main = station.main.get();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    test::Action(*main, {"Track", "Sky view"})->trigger();  // made when first asked for
    QList<QWidget*> windows = {main};
    for (const char* name : {"AboutBox", "CalibrationWindow", "ConfigTableWindow", "EncoderDialog",
                             "FixedPointWindow", "MechanicsDialog", "MotionDialog", "PortTestWindow",
                             "SetupWindow", "SkyViewWindow", "TrackingDataWindow"}) {
      windows << test::Find<QWidget>(main, name);
    }
    // Every window CreateWindows makes is checked.
    const QList<QWidget*> children = main->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(std::count_if(children.begin(), children.end(), [](const QWidget* w) { return w->isWindow(); }),
             windows.size() - 1);
    for (QWidget* w : windows) {
      w->show();
      QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    QStringList faults;
    for (QWidget* w : windows) faults << LayoutFaults(*w);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // The Config prompts as the program opens them: the caption heads the box's text
  // as well as its title, so that the AZ and EL prompts of the same range tell
  // themselves apart however narrow the title bar; the box is wide enough for the
  // caption, and nothing in it is cut.
  void everyPromptShowsItsWholeCaption() {
    ui::SetInputBoxHook({});
    ui::SetMessageBoxHook({});
    QStringList labels, faults;
    for (const NumericPromptInfo& spec : NumericPrompts()) {
      const QString caption = QString::fromUtf8(spec.Caption);
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box) {
          faults << caption + QStringLiteral(": no input box");
          return;
        }
        labels << box->labelText();
        faults << LayoutFaults(*box);
        if (box->width() < box->fontMetrics().horizontalAdvance(caption) + 100) {
          faults << caption + QStringLiteral(": box too narrow for its caption: ") +
                        QString::number(box->width()) + QLatin1Char('/') +
                        QString::number(box->minimumWidth());
        }
        box->accept();
      });
      const QString typed =
          ui::InputBox(nullptr, caption, QString::fromUtf8(spec.Prompt), QStringLiteral("1.00"));
      QCOMPARE(typed, QStringLiteral("1.00"));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(labels.size(), static_cast<qsizetype>(NumericPrompts().size()));
    for (qsizetype i = 0; i < labels.size(); ++i) {
      QVERIFY(labels[i].contains(QString::fromUtf8(NumericPrompts()[static_cast<std::size_t>(i)].Caption)));
      QCOMPARE(labels.count(labels[i]), 1);  // no two prompts alike
    }
  }
};

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
