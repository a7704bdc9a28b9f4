// SPDX-License-Identifier: GPL-3.0-or-later
// The rotator control server under a reply-amplification flood: attacker clients
// each send 100 lines of 1,024 command characters of one cheap command with a long
// reply ("1" is the capability dump, about 670 bytes), and either never read their
// replies or read them as fast as they can. Meanwhile a probe client asks "p" every
// 20 ms and a 10 ms timer on the server's event loop (the one the poll tick shares)
// measures the loop's longest stall.
//
//   rotctl_flood [seconds [scenario]]
//
// Prints one line per scenario: the longest stall of the event loop, the slowest and
// the median "p" round trip of the probe, the probe's requests left unanswered for
// 10 s, and the process's peak resident memory (for a figure of one scenario alone,
// name its number, counted from 1). The attackers and the probe are plain
// blocking sockets on threads of their own; the server runs on the main thread's
// event loop, as in the program.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "stationqt/RotctlServer.h"
#include "common/NumberText.h"

namespace {

class FixedRotator : public zabs::RotatorControl {
 public:
  zabs::RotatorPosition GetPosition() override { return {123.45, 67.89}; }
  int SetPosition(double, double) override { return 0; }
  int Stop() override { return 0; }
  int Park() override { return 0; }
  std::uint32_t Status() override { return 0; }
  std::string Info() override { return "bench"; }
};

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
  timeval timeout{0, 200000};  // a blocked send or receive gives up after 0.2 s
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

struct Scenario {
  const char* name;
  std::string line;  // one line of 1,024 command characters and its line feed
  int attackers;
  bool attackersRead;
};

std::string Repeat(const std::string& unit) {
  std::string line;
  while (line.size() + unit.size() <= 1024) line += unit;
  return line + "\n";
}

struct Result {
  double longestStallMs = 0;
  double slowestProbeMs = 0;
  double medianProbeMs = 0;
  int probeTimeouts = 0;
  long peakRssKiB = 0;
};

Result Run(QCoreApplication& app, const Scenario& s, double seconds) {
  FixedRotator rotator;
  zabs::RotctlServer server(rotator);
  Result result;
  if (!server.Start(QStringLiteral("127.0.0.1"), 0)) return result;
  const int port = server.Port();
  std::atomic<bool> stop{false};

  std::vector<std::thread> threads;
  for (int a = 0; a < s.attackers; ++a) {
    threads.emplace_back([&, port] {
      const int fd = ConnectLoopback(port);
      if (fd < 0) return;
      std::vector<char> sink(65536);
      for (int i = 0; i < 100 && !stop; ++i) {
        std::size_t sent = 0;
        while (sent < s.line.size() && !stop) {
          const ssize_t n = ::send(fd, s.line.data() + sent, s.line.size() - sent, MSG_NOSIGNAL);
          if (n > 0) sent += static_cast<std::size_t>(n);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) i = 100;
          if (s.attackersRead) (void)::recv(fd, sink.data(), sink.size(), MSG_DONTWAIT);
        }
      }
      while (!stop) {
        if (s.attackersRead) {
          (void)::recv(fd, sink.data(), sink.size(), 0);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      ::close(fd);
    });
  }

  std::vector<double> probes;
  int timeouts = 0;
  threads.emplace_back([&, port] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the flood is on
    const int fd = ConnectLoopback(port);
    if (fd < 0) return;
    char buffer[256];
    while (!stop) {
      const auto start = std::chrono::steady_clock::now();
      ::send(fd, "p\n", 2, MSG_NOSIGNAL);
      int lines = 0;
      bool ok = true;
      // Up to 10 s for the answer (50 receive time-outs of 0.2 s).
      for (int tries = 0; lines < 2 && tries < 50 && !stop;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
          for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          ++tries;
        } else {
          ok = false;
          break;
        }
      }
      if (!ok || lines < 2) {
        ++timeouts;
        if (!ok) break;
        continue;
      }
      probes.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
  });

  // The event loop's heartbeat: a 10 ms timer; a gap beyond it is a stall.
  QElapsedTimer beat;
  beat.start();
  qint64 last = 0;
  qint64 longest = 0;
  QTimer heart;
  heart.setTimerType(Qt::PreciseTimer);
  QObject::connect(&heart, &QTimer::timeout, [&] {
    const qint64 now = beat.elapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  heart.start(10);
  QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [&] { app.exit(); });
  app.exec();
  heart.stop();
  stop = true;
  // The threads' blocked calls end within their 0.2 s time-outs; the loop keeps
  // the server answering meanwhile.
  QElapsedTimer drain;
  drain.start();
  while (drain.elapsed() < 500) app.processEvents(QEventLoop::AllEvents, 50);
  for (std::thread& t : threads) t.join();
  server.Stop();

  result.longestStallMs = static_cast<double>(longest) - 10.0;
  if (!probes.empty()) {
    std::sort(probes.begin(), probes.end());
    result.slowestProbeMs = probes.back();
    result.medianProbeMs = probes[probes.size() / 2];
  }
  result.probeTimeouts = timeouts;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  result.peakRssKiB = usage.ru_maxrss;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? std::max(1.0, zabs::ParseStrictNumber(argv[1]).value_or(5.0)) : 5.0;
  const Scenario scenarios[] = {
      {"1 attacker, \"1\" lines, never reads", Repeat("1"), 1, false},
      {"7 attackers, \"1\" lines, never read", Repeat("1"), 7, false},
      {"7 attackers, \"1\" lines, read", Repeat("1"), 7, true},
      {"7 attackers, \\dump_caps lines, read", Repeat("\\dump_caps"), 7, true},
      {"7 attackers, \\dump_state lines, read", Repeat("\\dump_state"), 7, true},
      {"7 attackers, \"_\" lines, read", Repeat("_"), 7, true},
      {"7 attackers, \"+p\" lines, read", Repeat("+p"), 7, true},
  };
  const int only = argc > 2 ? static_cast<int>(zabs::ParseStrictNumber(argv[2]).value_or(0)) : 0;
  std::printf("%-40s %10s %10s %10s %8s %10s\n", "scenario", "stall ms", "p max ms", "p median", "p lost",
              "peak RSS");
  int number = 0;
  for (const Scenario& s : scenarios) {
    if (++number != only && only != 0) continue;
    const Result r = Run(app, s, seconds);
    std::printf("%-40s %10s %10s %10s %8s %7s MB\n", s.name, zabs::FormatFixed(r.longestStallMs, 1).c_str(),
                zabs::FormatFixed(r.slowestProbeMs, 1).c_str(), zabs::FormatFixed(r.medianProbeMs, 2).c_str(),
                zabs::IntegerText(r.probeTimeouts).c_str(),
                zabs::FormatFixed(static_cast<double>(r.peakRssKiB) / 1024.0, 0).c_str());
    std::fflush(stdout);
  }
  return 0;
}
