// Every window as a person sees it on the style the test runs with (Fusion on the
// offscreen platform, as on a desktop without a theme): each control of a group box
// lies inside the frame the style draws, and no label or column title is cut.

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QtTest>

#include "app/Autor.h"
#include "app/CfgTableUnit.h"
#include "app/EncoderUnit.h"
#include "app/FisPointUnit.h"
#include "app/MainUnit.h"
#include "app/TrackDataUnit.h"
#include "TestSupport.h"

using namespace zabs;

namespace {

QString Where(const QWidget* w) {
  const QLabel* label = qobject_cast<const QLabel*>(w);
  return QStringLiteral("%1 \"%2\" in %3")
      .arg(QString::fromLatin1(w->metaObject()->className()),
           label ? label->text() : w->objectName(), w->window()->objectName());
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
                                   .arg(need.width()).arg(need.height())
                                   .arg(label->width()).arg(label->height());
    }
  }
  for (const QHeaderView* header : window.findChildren<QHeaderView*>()) {
    if (!own(header)) continue;
    for (int i = 0; i < header->count(); ++i) {
      if (header->sectionSizeHint(i) > header->sectionSize(i)) {
        faults << QStringLiteral("column %1 of %2 cuts its title").arg(i).arg(window.objectName());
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
    auto form = test::QuietMainForm(bus, clock);
    form->setObjectName(QStringLiteral("MainForm"));
    TAboutBox about(form.get());
    about.setObjectName(QStringLiteral("AboutBox"));
    TCfgForm cfg({}, form.get());
    TEncoderForm encoder(form->Station, form.get());
    TFixPointForm fix(*form, form.get());
    TTrackDataForm data(*form, form.get());
    form->show();
    const QList<QWidget*> windows = {form.get(), &about, &cfg, &encoder, &fix, &data};
    for (QWidget* w : windows) {
      w->show();
      QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    QStringList faults;
    for (QWidget* w : windows) faults << LayoutFaults(*w);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
