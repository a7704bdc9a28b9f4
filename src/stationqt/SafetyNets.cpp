// SPDX-License-Identifier: GPL-3.0-or-later
#include "stationqt/SafetyNets.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include "port/PortBus.h"

namespace zabs {
namespace {

std::atomic<PortBus*> g_bus{nullptr};
// Set by the first termination signal; a second one while it is set ends at once.
std::atomic<bool> g_terminationPending{false};
int g_pipe[2] = {-1, -1};
SafetyTargets g_targets;
QPointer<QSocketNotifier> g_notifier;
// A termination signal taken while no one could end the program yet (0: none).
int g_waitingSignal = 0;
// SIGCONTs taken, so that a stop that did not stop knows no SIGCONT came.
std::atomic<unsigned> g_continues{0};
// The stop signals' own action, put back after each stop.
struct sigaction g_stopAction {};

// Every signal whose default action ends the process and that no fault of the
// program raises: the program ends through its shut-down. The real-time signals
// (whose numbers are known only at run time) go the same way.
constexpr int kTerminationSignals[] = {
    SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// Faults of the program itself: the lines go off and the process dies as it would.
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
// A write to a closed socket or pipe, or past the file size limit, fails with an
// error the writer reports (EPIPE, EFBIG) instead of ending the program.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
// The terminal's stop keys and background reads and writes.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// The byte on the self-pipe that says "continued after a stop"; a termination
// signal's byte is its number.
constexpr char kResumedByte = static_cast<char>(SIGCONT);

void WriteToLoop(char byte) {
  if (g_pipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
  }
}

void OnTermination(int sig) {
  const int saved = errno;
  if (g_terminationPending.exchange(true)) {
    // The first signal has not ended the program (the GUI thread may hang in a
    // system call): the lines go off and the process ends now.
    if (PortBus* bus = g_bus.load()) bus->EmergencyStop();
    ::_exit(128 + sig);
  }
  WriteToLoop(static_cast<char>(sig));
  errno = saved;
}

// A stop signal: every motor line off, then the stop itself (the default action,
// with the signal unblocked for it); once continued, the handler armed again. The
// lines stay off: the event loop hears that the program was continued and the
// station decides afresh what to drive.
void OnStop(int sig) {
  const int saved = errno;
  if (PortBus* bus = g_bus.load()) bus->EmergencyStop();
  const unsigned continuesBefore = g_continues.load();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(sig, &stop, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigset_t before;
  pthread_sigmask(SIG_UNBLOCK, &only, &before);
  // Stops here until SIGCONT. In an orphaned process group (no shell left to
  // continue it) the system discards the signal instead and the program goes on.
  ::raise(sig);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  sigaction(sig, &g_stopAction, nullptr);
  // Continued without a SIGCONT (not stopped at all): the lines are off all the same.
  if (g_continues.load() == continuesBefore) WriteToLoop(kResumedByte);
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  g_continues.fetch_add(1);
  WriteToLoop(kResumedByte);
  errno = saved;
}

// Runs when the process ends through exit() while targets are set, that is without
// the normal shut-down (a library giving up, e.g. on losing the display).
void OnExit() {
  if (g_targets.AbruptExit) g_targets.AbruptExit();
  if (PortBus* bus = g_bus.load()) bus->EmergencyStop();
}

void OnCrash(int sig) {
  // Best effort: no motor line may stay on when the process dies.
  if (PortBus* bus = g_bus.load()) bus->EmergencyStop();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// The GUI thread's side of a termination signal, or of a continue after a stop.
void TakeTerminationSignal() {
  char byte = 0;
  if (::read(g_pipe[0], &byte, 1) != 1) return;
  const int sig = static_cast<unsigned char>(byte);
  if (byte == kResumedByte) {
    if (g_targets.Resumed) g_targets.Resumed();
    return;
  }
  if (g_targets.EndBySignal) {
    g_targets.EndBySignal(sig);
  } else {
    g_waitingSignal = sig;  // for the targets that will come
  }
}

}  // namespace

void InstallSafetyNets() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) == 0) {
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
  }
  struct sigaction term {};
  term.sa_handler = OnTermination;
  sigemptyset(&term.sa_mask);
  term.sa_flags = SA_RESTART;
  for (int sig : kTerminationSignals) sigaction(sig, &term, nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &term, nullptr);
  struct sigaction crash {};
  crash.sa_handler = OnCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : kCrashSignals) sigaction(sig, &crash, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : kIgnoredSignals) sigaction(sig, &ignore, nullptr);
  g_stopAction.sa_handler = OnStop;
  sigemptyset(&g_stopAction.sa_mask);
  g_stopAction.sa_flags = SA_RESTART;
  for (int sig : kStopSignals) sigaction(sig, &g_stopAction, nullptr);
  struct sigaction resume {};
  resume.sa_handler = OnContinue;
  sigemptyset(&resume.sa_mask);
  resume.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &resume, nullptr);
  std::atexit(OnExit);
  std::set_terminate([] {
    if (PortBus* b = g_bus.load()) b->EmergencyStop();
    std::abort();
  });
}

void SetSafetyTargets(SafetyTargets targets) {
  InstallSafetyNets();
  g_targets = std::move(targets);
  g_bus.store(g_targets.Bus);
  if (g_pipe[0] >= 0 && g_notifier.isNull() && QCoreApplication::instance() != nullptr) {
    g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] { TakeTerminationSignal(); });
  }
  if (g_targets.EndBySignal && g_waitingSignal != 0 && g_notifier) {
    // A signal came before there was a window to end: it ends it now, from the
    // event loop, once that runs.
    QMetaObject::invokeMethod(
        g_notifier,
        [sig = std::exchange(g_waitingSignal, 0)] {
          if (g_targets.EndBySignal) g_targets.EndBySignal(sig);
        },
        Qt::QueuedConnection);
  }
}

void ClearSafetyTargets() {
  g_bus.store(nullptr);
  g_targets = SafetyTargets{};
  g_waitingSignal = 0;
  g_terminationPending.store(false);
}

}  // namespace zabs
