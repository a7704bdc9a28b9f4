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

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void OnTermination(int sig) {
  const int saved = errno;
  if (g_terminationPending.exchange(true)) {
    // The first signal has not ended the program (the GUI thread may hang in a
    // system call): the lines go off and the process ends now.
    if (PortBus* bus = g_bus.load()) bus->EmergencyStop();
    ::_exit(128 + sig);
  }
  const char byte = static_cast<char>(sig);
  if (g_pipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
  }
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

// The GUI thread's side of a termination signal.
void TakeTerminationSignal() {
  char byte = 0;
  if (::read(g_pipe[0], &byte, 1) != 1) return;
  const int sig = static_cast<unsigned char>(byte);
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
  struct sigaction crash {};
  crash.sa_handler = OnCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : kCrashSignals) sigaction(sig, &crash, nullptr);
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
