// SPDX-License-Identifier: GPL-3.0-or-later
// However the program ends, no motor line stays on: termination signals close the
// main window the normal way (its shut-down and the save), crash signals zero the
// data register before dying.

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "app/Application.h"
#include "app/Dialogs.h"
#include "stationqt/SafetyNets.h"

using namespace zabs;

namespace {

// Keeps the data register of LPT1 in memory that a parent process can see.
class SharedBus : public PortBus {
 public:
  explicit SharedBus(volatile std::uint8_t* data) : data_(data) {}
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    if (address == kLpt1Base) *data_ = value;
  }
  std::uint8_t PortIn(std::uint16_t) override { return 0x78; }
  void EmergencyStop() noexcept override { *data_ = 0; }

 private:
  volatile std::uint8_t* data_;
};

// The window program on a bus whose data register the test sees; TurnRight shows
// the main window and holds its "right" button, so the azimuth motor line is on.
struct TurningStation {
  std::uint8_t data = 0;
  SharedBus bus{&data};
  ManualClock clock;
  test::StationFixture station{bus, clock};
  MainWindow* main = station.main.get();

  void TurnRight() {
    main->show();
    QTest::mousePress(test::Find<QPushButton>(main, "RightButton"), Qt::LeftButton);
  }
};

}  // namespace

class SignalTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
 private slots:
  void initTestCase() { InstallSafetyNets(); }
  void init() { workDir = std::make_unique<test::TempWorkingDir>(); }
  void cleanup() {
    workDir.reset();
    ui::SetMessageBoxHook({});
    ClearSafetyTargets();
  }
  void terminationSignalsCloseTheWindowTheNormalWay_data() {
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGQUIT") << SIGQUIT;
  }
  void terminationSignalsCloseTheWindowTheNormalWay() {
    QFETCH(int, sig);
    TurningStation t;
    std::uint8_t& data = t.data;
    MainWindow* main = t.main;
    t.TurnRight();
    QCOMPARE(data, std::uint8_t{1});
    test::SaveCounter saved(t.station.core);
    SetSafetyTargets({&t.bus, [main](int) { main->EndBySignal(); }, {}});
    std::raise(sig);
    QTRY_VERIFY(!main->isVisible());
    QCOMPARE(data, std::uint8_t{0});
    QCOMPARE(saved.saves, 1);
    QVERIFY(t.station.core.IsShutDown());
    ClearSafetyTargets();
    LeaveTheEndedLoops();
  }

  // A termination signal that comes before the program has a window waits for it,
  // rather than killing the process with the lines as they are.
  void aSignalBeforeTheWindowExistsIsHonouredOnceItDoes() {
    std::raise(SIGTERM);
    QTest::qWait(20);
    int ended = 0;
    SetSafetyTargets({nullptr, [&ended](int sig) { ended = sig; }, {}});
    QTRY_COMPARE(ended, SIGTERM);
    ClearSafetyTargets();
  }

  // The shut-down by a signal shows no box: a save that fails is reported on
  // standard error, and the program ends.
  void aSignalEndsWithoutABoxWhenTheSaveFails() {
    QVERIFY(QDir().mkdir(QStringLiteral("ZentavorABS.ini")));  // a folder in the file's place
    TurningStation t;
    std::uint8_t& data = t.data;
    MainWindow* main = t.main;
    // Error boxes (the start's warning about the folder is no concern here).
    test::MessageRecorder boxes;
    t.TurnRight();
    SetSafetyTargets({&t.bus, [main](int) { main->EndBySignal(); }, {}});
    std::raise(SIGTERM);
    QTRY_VERIFY(!main->isVisible());
    QCOMPARE(boxes.Errors().size(), 0);
    QCOMPARE(data, std::uint8_t{0});
    ClearSafetyTargets();
    LeaveTheEndedLoops();
  }

  // A signal while a modal box is open (here the report of a save that failed on
  // closing the window) still ends the program: the box's own loop ends too.
  void aSignalEndsTheProgramWhileAModalBoxIsOpen() {
    QVERIFY(QDir().mkdir(QStringLiteral("ZentavorABS.ini")));
    TurningStation t;
    std::uint8_t& data = t.data;
    MainWindow* main = t.main;
    t.TurnRight();
    SetSafetyTargets({&t.bus, [main](int) { main->EndBySignal(); }, {}});
    bool boxWasOpen = false;
    QTimer::singleShot(200, [&] {
      boxWasOpen = QApplication::activeModalWidget() != nullptr;
      std::raise(SIGTERM);
    });
    ui::SetMessageBoxHook([](ui::MessageKind kind, const QString& text) {
      // The start's warning about the folder is answered; the error box is real.
      if (kind == ui::MessageKind::Error) QMessageBox::critical(nullptr, QStringLiteral("Error"), text);
    });
    main->close();  // the error box opens and waits for the user
    QVERIFY(boxWasOpen);
    QVERIFY(!main->isVisible());
    QCOMPARE(data, std::uint8_t{0});
    ClearSafetyTargets();
    LeaveTheEndedLoops();
  }

  // An exit() past the shut-down (the display went away) calls the main window's
  // last handler: every line off and the settings saved, with no listener and no
  // toolkit call; the window's own end afterwards does not run the shut-down again.
  void anExitPastTheShutDownSwitchesOffAndSaves() {
    TurningStation t;
    std::uint8_t& data = t.data;
    MainWindow* main = t.main;
    t.TurnRight();
    QCOMPARE(data, std::uint8_t{1});
    test::SaveCounter saved(t.station.core);
    main->SaveOnAbruptExit();
    QCOMPARE(data, std::uint8_t{0});
    QVERIFY(t.station.core.IsShutDown());
    QFile ini(workDir->settings());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("[Zentavor ABS]\nLPT-Port=LPT1\n"));
    QCOMPARE(saved.saves, 0);
    main->close();
    QCOMPARE(saved.saves, 0);
    QCOMPARE(data, std::uint8_t{0});
  }

  // A second signal while the first has not ended the program (the GUI thread hangs)
  // switches the lines off and ends the process at once.
  void aSecondSignalEndsAHangingProgramAtOnce() {
    const ChildEnd end = RunChild([] {
      std::raise(SIGTERM);  // taken, but nobody ever handles it
      std::raise(SIGTERM);
    });
    QVERIFY(WIFEXITED(end.status));
    QCOMPARE(WEXITSTATUS(end.status), 128 + SIGTERM);
    QCOMPARE(end.data, 0);
  }

  void crashSignalsSwitchTheMotorsOff_data() {
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGSEGV") << SIGSEGV;
    QTest::newRow("SIGABRT") << SIGABRT;
    QTest::newRow("SIGBUS") << SIGBUS;
    QTest::newRow("SIGFPE") << SIGFPE;
  }
  void crashSignalsSwitchTheMotorsOff() {
    QFETCH(int, sig);
    const ChildEnd end = RunChild([sig] { std::raise(sig); });
    QVERIFY(WIFSIGNALED(end.status));
    QCOMPARE(WTERMSIG(end.status), sig);
    QCOMPARE(end.data, 0);
  }

  // A library that ends the process with exit() (as the X11 connection's loss
  // does) skips the shut-down sequence; the exit handler still switches off.
  void exitWithoutTheShutDownSwitchesTheMotorsOff() {
    const ChildEnd end = RunChild([] { std::exit(1); });
    QVERIFY(WIFEXITED(end.status));
    QCOMPARE(WEXITSTATUS(end.status), 1);
    QCOMPARE(end.data, 0);
  }

 private:
  // A termination signal ends every event loop for good (as it must in the
  // program); the next test starts with a fresh one.
  static void LeaveTheEndedLoops() {
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
  }

  struct ChildEnd {
    int status = 0;
    int data = -1;  // the data register when the child had ended
  };
  // Runs `end` in a child process that has switched a motor on and installed the
  // handlers. No Qt calls after fork.
  static ChildEnd RunChild(const std::function<void()>& end) {
    ChildEnd result;
    auto* shared = static_cast<volatile std::uint8_t*>(
        mmap(nullptr, 1, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) return result;
    *shared = 0;
    const pid_t child = fork();
    if (child == 0) {
      SharedBus bus(shared);
      bus.PortOut(kLpt1Base, 0x19);
      InstallSafetyNets();
      SetSafetyTargets({&bus, {}, {}});
      end();
      _exit(0);  // not reached
    }
    if (child > 0 && waitpid(child, &result.status, 0) == child) result.data = *shared;
    munmap(const_cast<std::uint8_t*>(shared), 1);
    return result;
  }
};

QTEST_MAIN(SignalTest)
#include "SignalTest.moc"
