// SPDX-License-Identifier: GPL-3.0-or-later
// The application object's net for exceptions that escape an event handler: the
// error box is a child of the main window while it is shown, and once it has closed
// the failure goes to standard error, so that no box keeps the program alive.

#include <QMessageBox>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "TestSupport.h"
#include "app/Application.h"

using namespace zabs;

class ApplicationTest : public QObject {
  Q_OBJECT

 public:
  explicit ApplicationTest(ZentavorApplication& app) : app_(app) {}

 private:
  // Throws `failure` from a queued handler and records the modal box that comes up
  // (closing it), or none within a while.
  QWidget* BoxParentAfter(const std::function<void()>& failure, bool* boxSeen) {
    QWidget* parent = nullptr;
    *boxSeen = false;
    QTimer::singleShot(0, &app_, failure);
    QTimer::singleShot(200, &app_, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        *boxSeen = true;
        parent = box->parentWidget();
        box->close();
      }
    });
    QTest::qWait(400);
    return parent;
  }

  ZentavorApplication& app_;

 private slots:
  void handlerFailuresAreShownOverTheMainWindowOnly_data() {
    QTest::addColumn<bool>("outOfMemory");
    QTest::newRow("exception") << false;
    QTest::newRow("out of memory") << true;
  }
  void handlerFailuresAreShownOverTheMainWindowOnly() {
    QFETCH(bool, outOfMemory);
    test::TempWorkingDir workDir;
    test::TestBus bus;
    ManualClock clock;
    test::StationFixture station(bus, clock);
    MainWindow* form = station.main.get();
    app_.SetMainWindow(form);
    const auto fail = [outOfMemory] {
      if (outOfMemory) throw std::bad_alloc();
      throw std::runtime_error("the handler failed");
    };
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    bool seen = false;
    QCOMPARE(BoxParentAfter(fail, &seen), static_cast<QWidget*>(form));
    QVERIFY(seen);
    // Once the main window has closed, nothing may keep the program alive.
    form->close();
    QCOMPARE(BoxParentAfter(fail, &seen), nullptr);
    QVERIFY(!seen);
    app_.SetMainWindow(nullptr);
  }
};

int main(int argc, char** argv) {
  ZentavorApplication app(argc, argv);
  ApplicationTest test(app);
  return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
