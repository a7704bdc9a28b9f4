// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace zabs {

std::int64_t SystemClock::SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

SystemClock::SystemClock() {
#ifdef __linux__
  // The poll tick's short waits must not overrun: the kernel's default timer slack
  // of 50 us per sleep would add up to half a millisecond per tick.
  prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
#endif
}

void SystemClock::SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double SystemClock::LocalNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::int64_t us = duration_cast<microseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(us / 1000000);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double localSeconds = static_cast<double>(us) / 1e6 + static_cast<double>(local.tm_gmtoff);
  return kUnixEpochAsDateTime + localSeconds / 86400.0;
}

double SystemClock::UtcOffsetDays() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return -static_cast<double>(local.tm_gmtoff) / 86400.0;
}

}  // namespace zabs
