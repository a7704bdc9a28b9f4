// SPDX-License-Identifier: GPL-3.0-or-later
// "p" requests over one loopback connection, one request in flight at a time as
// satellite trackers send them: this program's rotator control server on the main
// thread's event loop, as in the program, in front of a station core whose poll tick
// runs meanwhile on the simulated rotator (its 35 ms of waits as timer steps on the
// same event loop); beside it Hamlib's own `rotctld -m 1` (its dummy rotator),
// started on a free port in the same run. The client is a plain blocking socket on
// the benchmark thread. Besides the rate, "longest_ms" is the longest single round
// trip: how long a request can wait behind the poll tick.
//
// The main thread's event loop is Qt's default one, the glib dispatcher on a Linux
// desktop, as in the program; QT_NO_GLIB=1 switches to Qt's own dispatcher, which
// turns a round trip around markedly faster.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "station/NetworkRotator.h"
#include "station/StationAssembly.h"
#include "stationqt/QtTimerService.h"
#include "stationqt/RotctlServer.h"

namespace {

std::atomic<int> g_ourPort{0};
std::atomic<int> g_hamlibPort{0};

int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// One "p" and its two-line reply; false on a broken connection.
bool GetPos(int fd) {
  if (::send(fd, "p\n", 2, 0) != 2) return false;
  char buffer[256];
  int lines = 0;
  while (lines < 2) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  }
  return true;
}

void BM_GetPos(benchmark::State& state, const std::atomic<int>* port) {
  if (port->load() == 0) {
    state.SkipWithError("server not running (rotctld missing? install libhamlib-utils)");
    return;
  }
  const int fd = ConnectLoopback(port->load());
  if (fd < 0) {
    state.SkipWithError("cannot connect");
    return;
  }
  double longest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!GetPos(fd)) {
      state.SkipWithError("connection broken");
      break;
    }
    longest = std::max(
        longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["longest_ms"] = benchmark::Counter(longest, benchmark::Counter::kAvgThreads);
  ::send(fd, "q\n", 2, 0);
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_GetPos, zentavor_abs, &g_ourPort)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_GetPos, hamlib_rotctld_m1, &g_hamlibPort)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

// A port that was free a moment ago.
int FreePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);

  // The station on the simulated rotator, its poll tick running, parked so that the
  // pointing step runs in every tick.
  zabs::SystemClock clock;
  zabs::QtTimerService timers({});
  zabs::AssemblyOptions options;
  options.WritesSettings = false;
  // Defaults, never written.
  zabs::StationAssembly station("/nonexistent/ZentavorABS.ini", "simulator", clock, timers,
                                std::move(options));
  zabs::StationCore& core = station.Core();
  timers.SetDue([&core](zabs::StationTimer t) { core.OnTimer(t); });
  core.Start();
  core.ParkAntenna();
  zabs::NetworkRotator rotator(core);
  zabs::RotctlServer server(rotator);
  if (server.Start(QStringLiteral("127.0.0.1"), 0)) g_ourPort = server.Port();

  QProcess rotctld;
  if (!QStandardPaths::findExecutable(QStringLiteral("rotctld")).isEmpty()) {
    const int port = FreePort();
    rotctld.start(QStringLiteral("rotctld"),
                  {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                   QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(port)});
    if (rotctld.waitForStarted(5000)) {
      for (int i = 0; i < 50; ++i) {  // up to five seconds for it to listen
        const int fd = ConnectLoopback(port);
        if (fd >= 0) {
          ::send(fd, "q\n", 2, 0);
          ::close(fd);
          g_hamlibPort = port;
          break;
        }
        QThread::msleep(100);
      }
    }
  }

  std::thread runner([&app] {
    benchmark::RunSpecifiedBenchmarks();
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  app.exec();
  runner.join();
  benchmark::Shutdown();
  if (rotctld.state() != QProcess::NotRunning) {
    rotctld.terminate();
    if (!rotctld.waitForFinished(3000)) rotctld.kill();
    rotctld.waitForFinished(3000);
  }
  return 0;
}
