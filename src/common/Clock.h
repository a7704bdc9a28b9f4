// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one replaceable source of time. Everything that waits, measures
// elapsed time or asks for the date goes through a Clock, so tests and benchmarks
// can run on a clock they control.

#include <cstdint>

namespace zabs {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in microseconds; only differences are meaningful.
  virtual std::int64_t SteadyMicros() = 0;
  // Blocks the calling thread for `ms` milliseconds (a fake clock just advances).
  virtual void SleepMs(int ms) = 0;
  // Local wall-clock time as days since 1899-12-30 00:00 (fraction = time of day).
  virtual double LocalNow() = 0;
  // UTC minus local time as a fraction of a day, daylight saving included.
  virtual double UtcOffsetDays() = 0;
};

// The real clock: steady_clock, nanosleep, localtime_r and tm_gmtoff.
class SystemClock final : public Clock {
 public:
  SystemClock();
  std::int64_t SteadyMicros() override;
  void SleepMs(int ms) override;
  double LocalNow() override;
  double UtcOffsetDays() override;
};

// A clock that moves only when told to (or when something sleeps on it).
// Used by tests and benchmarks for repeatable runs.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double localNow = 45000.0, double utcOffsetDays = 0.0)
      : local_(localNow), utcOffset_(utcOffsetDays) {}
  std::int64_t SteadyMicros() override { return micros_; }
  void SleepMs(int ms) override {
    ++sleeps_;
    Advance(static_cast<std::int64_t>(ms) * 1000);
  }
  double LocalNow() override { return local_; }
  double UtcOffsetDays() override { return utcOffset_; }

  void Advance(std::int64_t micros) {
    micros_ += micros;
    local_ += static_cast<double>(micros) / 86400e6;
  }
  void SetLocalNow(double days) { local_ = days; }
  void SetUtcOffsetDays(double days) { utcOffset_ = days; }
  int sleeps() const { return sleeps_; }

 private:
  std::int64_t micros_ = 0;
  double local_;
  double utcOffset_;
  int sleeps_ = 0;
};

// Days between 1899-12-30 and 1970-01-01.
inline constexpr double kUnixEpochAsDateTime = 25569.0;

}  // namespace zabs
