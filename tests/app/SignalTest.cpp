// SPDX-License-Identifier: GPL-3.0-or-later
// However the program ends, no motor line stays on: termination signals close the
// main window the normal way (its shut-down and the save), crash signals zero the
// data register before dying. A stop (Ctrl+Z) switches every line off first; a
// write to a closed pipe ends nothing.

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <cerrno>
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
    station.core.RunPollTick();  // the line comes on in the tick
  }
};

}  // namespace

class SignalTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
 private slots:
  void initTestCase() {
    InstallSafetyNets();
    // The loop's side of the nets exists before any child is forked, so that no
    // child makes one.
    SetSafetyTargets({});
    ClearSafetyTargets();
  }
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
    // Every other signal whose default action would end the program.
    QTest::newRow("SIGUSR1") << SIGUSR1;
    QTest::newRow("SIGUSR2") << SIGUSR2;
    QTest::newRow("SIGALRM") << SIGALRM;
    QTest::newRow("SIGVTALRM") << SIGVTALRM;
    QTest::newRow("SIGPROF") << SIGPROF;
    QTest::newRow("SIGXCPU") << SIGXCPU;
    QTest::newRow("SIGIO") << SIGIO;
    QTest::newRow("SIGSTKFLT") << SIGSTKFLT;
    QTest::newRow("SIGPWR") << SIGPWR;
    QTest::newRow("SIGRTMIN") << SIGRTMIN;
    QTest::newRow("SIGRTMIN+3") << SIGRTMIN + 3;
    QTest::newRow("SIGRTMAX") << SIGRTMAX;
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

  // A write to a pipe or socket whose reader has gone fails with EPIPE, and a
  // write past the file size limit with EFBIG; neither signal ends the program.
  void writeFailureSignalsEndNothing() {
    TurningStation t;
    t.TurnRight();
    int ended = 0;
    SetSafetyTargets({&t.bus, [&ended](int sig) { ended = sig; }, {}});
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    ::close(fds[0]);
    errno = 0;
    QCOMPARE(::write(fds[1], "p\n", 2), ssize_t{-1});
    QCOMPARE(errno, EPIPE);
    ::close(fds[1]);
    std::raise(SIGPIPE);
    std::raise(SIGXFSZ);
    QTest::qWait(20);
    QCOMPARE(ended, 0);
    QCOMPARE(t.data, std::uint8_t{1});
    QVERIFY(t.main->isVisible());
    ClearSafetyTargets();
  }

  // After a stop the program hears on its event loop's thread, not in the signal
  // handler, that it goes on: the station decides afresh there.
  void aContinueIsHeardOnTheEventLoop() {
    int resumed = 0;
    bool onLoopThread = false;
    SetSafetyTargets({nullptr, {}, {}, [&] {
                        ++resumed;
                        onLoopThread = QThread::currentThread() == qApp->thread();
                      }});
    std::raise(SIGCONT);
    QCOMPARE(resumed, 0);
    QTRY_COMPARE(resumed, 1);
    QVERIFY(onLoopThread);
    QTest::qWait(20);
    QCOMPARE(resumed, 1);
    ClearSafetyTargets();
  }

  // A second signal while the first has not ended the program (the GUI thread hangs)
  // switches the lines off and ends the process at once.
  void aSecondSignalEndsAHangingProgramAtOnce_data() {
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGUSR1") << SIGUSR1;
    QTest::newRow("SIGALRM") << SIGALRM;
    QTest::newRow("SIGRTMAX") << SIGRTMAX;
  }
  void aSecondSignalEndsAHangingProgramAtOnce() {
    QFETCH(int, sig);
    const ChildEnd end = RunChild([sig] {
      std::raise(sig);  // taken, but nobody ever handles it
      std::raise(sig);
    });
    QVERIFY(WIFEXITED(end.status));
    QCOMPARE(WEXITSTATUS(end.status), 128 + sig);
    QCOMPARE(end.data, 0);
  }

  // Ctrl+Z and the terminal's background stops: every motor line goes off before
  // the process stops; continued, it goes on with the next word it writes, and the
  // next stop switches off again.
  void stopSignalsSwitchTheMotorsOffFirst_data() {
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTSTP") << SIGTSTP;
    QTest::newRow("SIGTTIN") << SIGTTIN;
    QTest::newRow("SIGTTOU") << SIGTTOU;
  }
  void stopSignalsSwitchTheMotorsOffFirst() {
    QFETCH(int, sig);
    Shared shared;
    QVERIFY(shared.data != nullptr);
    ChildProcess child;
    child.pid = fork();
    if (child.pid == 0) {
      // A process group of its own whose parent is in the session: a stop stops it
      // (the system discards the stop signals of an orphaned group).
      ::setpgid(0, 0);
      SharedBus bus(shared.data);
      bus.PortOut(kLpt1Base, 0x19);
      SetSafetyTargets({&bus, {}, {}});
      std::raise(sig);
      shared.data[1] = 1;  // went on
      bus.PortOut(kLpt1Base, 0x05);
      std::raise(sig);
      bus.PortOut(kLpt1Base, 0x06);
      _exit(0);
    }
    QVERIFY(child.pid > 0);
    int status = 0;
    QVERIFY(child.Wait(WUNTRACED, status));
    QVERIFY(WIFSTOPPED(status));
    QCOMPARE(WSTOPSIG(status), sig);
    QCOMPARE(shared.data[0], std::uint8_t{0});
    QCOMPARE(shared.data[1], std::uint8_t{0});
    QCOMPARE(::kill(child.pid, SIGCONT), 0);
    QVERIFY(child.Wait(WUNTRACED, status));
    QVERIFY(WIFSTOPPED(status));
    QCOMPARE(shared.data[1], std::uint8_t{1});
    QCOMPARE(shared.data[0], std::uint8_t{0});
    QCOMPARE(::kill(child.pid, SIGCONT), 0);
    QVERIFY(child.Wait(0, status));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(shared.data[0], std::uint8_t{0x06});
    ForgetTheChildsSignals();
  }

  void crashSignalsSwitchTheMotorsOff_data() {
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGSEGV") << SIGSEGV;
    QTest::newRow("SIGABRT") << SIGABRT;
    QTest::newRow("SIGBUS") << SIGBUS;
    QTest::newRow("SIGFPE") << SIGFPE;
    QTest::newRow("SIGSYS") << SIGSYS;
    QTest::newRow("SIGTRAP") << SIGTRAP;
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

  // Two bytes a child and the test both see: the data register, and a mark.
  struct Shared {
    Shared() {
      void* p = mmap(nullptr, 2, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
      if (p != MAP_FAILED) data = static_cast<volatile std::uint8_t*>(p);
    }
    ~Shared() {
      if (data != nullptr) munmap(const_cast<std::uint8_t*>(data), 2);
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    volatile std::uint8_t* data = nullptr;
  };

  // A forked child, killed and reaped should the test leave it early.
  struct ChildProcess {
    pid_t pid = -1;
    // Waits up to 5 s for the child to stop or end (options as for waitpid).
    bool Wait(int options, int& status) {
      for (int i = 0; i < 500; ++i) {
        const pid_t got = waitpid(pid, &status, options | WNOHANG);
        if (got == pid) {
          if (!WIFSTOPPED(status)) pid = -1;  // reaped
          return true;
        }
        if (got < 0) return false;
        ::usleep(10000);
      }
      return false;
    }
    ~ChildProcess() {
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  };

  // A child shares the test's self-pipe (fork copies it): what the child's handlers
  // wrote there reaches the test's event loop. Read and forgotten here, so that no
  // later test takes it for its own signal.
  static void ForgetTheChildsSignals() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    ClearSafetyTargets();
  }

  struct ChildEnd {
    int status = 0;
    int data = -1;  // the data register when the child had ended
  };
  // Runs `end` in a child process that has switched a motor on and installed the
  // handlers. No Qt calls after fork.
  static ChildEnd RunChild(const std::function<void()>& end) {
    ChildEnd result;
    Shared shared;
    if (shared.data == nullptr) return result;
    ChildProcess child;
    child.pid = fork();
    if (child.pid == 0) {
      SharedBus bus(shared.data);
      bus.PortOut(kLpt1Base, 0x19);
      InstallSafetyNets();
      SetSafetyTargets({&bus, {}, {}});
      end();
      _exit(0);  // not reached
    }
    if (child.pid > 0 && child.Wait(0, result.status)) result.data = shared.data[0];
    ForgetTheChildsSignals();
    return result;
  }
};

QTEST_MAIN(SignalTest)
#include "SignalTest.moc"
