#include "app/Application.h"

#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/Dialogs.h"
#include "port/PortBus.h"

namespace zabs {
namespace {

std::atomic<PortBus*> g_bus{nullptr};
int g_pipe[2] = {-1, -1};
QPointer<QWidget> g_window;
QPointer<QSocketNotifier> g_notifier;

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void OnTermination(int sig) {
  const int saved = errno;
  const char byte = static_cast<char>(sig);
  if (g_pipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
  }
  errno = saved;
}

// Runs when the process ends through exit() while the handlers are installed, that
// is without the normal shut-down (a library giving up, e.g. on losing the display).
void OnExit() {
  if (PortBus* bus = g_bus.load()) bus->EmergencyStop();
}

void OnCrash(int sig) {
  // Best effort: no motor line may stay on when the process dies.
  if (PortBus* bus = g_bus.load()) bus->EmergencyStop();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

ZentavorApplication::ZentavorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZentavorApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ui::ErrorBox(activeWindow(), ui::FailureText(e));
  } catch (...) {
    ui::ErrorBox(activeWindow(), QStringLiteral("An unexpected error occurred."));
  }
  return false;
}

void InstallSignalHandlers(QWidget* window, PortBus* bus) {
  g_bus.store(bus);
  g_window = window;
  if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) == 0) {
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
  }
  delete g_notifier;
  if (g_pipe[0] >= 0 && window != nullptr) {
    g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, window);
    QObject::connect(g_notifier, &QSocketNotifier::activated, window, [] {
      char byte = 0;
      [[maybe_unused]] ssize_t n = ::read(g_pipe[0], &byte, 1);
      if (g_window) g_window->close();
    });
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
  static const bool exitHandler = std::atexit(OnExit) == 0;
  (void)exitHandler;
  std::set_terminate([] {
    if (PortBus* b = g_bus.load()) b->EmergencyStop();
    std::abort();
  });
}

void RemoveSignalHandlers() {
  g_bus.store(nullptr);
  for (int sig : kTerminationSignals) std::signal(sig, SIG_DFL);
  for (int sig : kCrashSignals) std::signal(sig, SIG_DFL);
}

}  // namespace zabs
