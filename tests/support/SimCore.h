// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real station core on the simulated rotator, its timers run event by event on
// the clock's time line (the poll tick's steps as timers, as the programs run it),
// with every change of the true motor lines on the data register recorded. The
// settings file is written in a temporary folder from the text given.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "common/Clock.h"
#include "port/SimulatedRotator.h"
#include "station/StationAssembly.h"
#include "station/StationCore.h"
#include "station/Timers.h"

namespace zabs::test {

// A bus that passes everything to the simulated rotator and notes, after every
// output, when LPT1's data register changed: the motor lines as the relays see them.
class WatchedRotator final : public PortBus {
 public:
  struct Change {
    std::int64_t micros;
    std::uint8_t data;
  };
  WatchedRotator(Clock& clock, double az, double el) : clock_(clock), sim(clock, 1, az, el) {}
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    sim.PortOut(address, value);
    const std::uint8_t data = sim.DataRegister(1);
    if (data != last_) {
      last_ = data;
      changes.push_back({clock_.SteadyMicros(), data});
    }
  }
  std::uint8_t PortIn(std::uint16_t address) override { return sim.PortIn(address); }
  void EmergencyStop() noexcept override { sim.EmergencyStop(); }

 private:
  Clock& clock_;
  std::uint8_t last_ = 0;

 public:
  SimulatedRotator sim;
  std::vector<Change> changes;
};

class SimCore {
 public:
  // `ini`: the settings file's text. `utc`: the instant at the start (days since
  // 1899-12-30, local time = UTC).
  SimCore(const std::string& ini, double az, double el, double utc)
      : clock(utc, 0.0), rotator(clock, az, el) {
    WriteBytes(folder.File("ZentavorABS.ini"), ini);
    AssemblyOptions options;
    options.WritesSettings = false;
    options.Waits = PollWaits::Timers;
    station = std::make_unique<StationAssembly>(rotator, &rotator.sim, folder.File("ZentavorABS.ini"), clock,
                                                timers, options);
    core = &station->Core();
    core->Start();
  }
  ~SimCore() { station.reset(); }
  SimCore(const SimCore&) = delete;
  SimCore& operator=(const SimCore&) = delete;

  double Seconds() const { return static_cast<double>(timers.NowMicros()) / 1e6; }
  double Utc() { return clock.LocalNow(); }

  // Runs every timer that comes due in the next `seconds`, in order, the clock
  // following; then the clock stands at the end.
  void RunFor(double seconds) {
    const std::int64_t end = timers.NowMicros() + static_cast<std::int64_t>(seconds * 1e6);
    for (int guard = 0; guard < 10'000'000; ++guard) {
      const StationTimer next = timers.Earliest();
      if (next == StationTimer::Count || timers.DueMicros(next) > end) break;
      MoveTo(timers.DueMicros(next));
      timers.Fired(next);
      core->OnTimer(next);
    }
    MoveTo(end);
  }

  // Seconds in [from, to) (steady clock) in which any line of `mask` was on.
  double OnSeconds(std::uint8_t mask, double from = 0, double to = 1e18) const {
    double total = 0;
    std::uint8_t data = 0;
    double since = 0;
    for (const auto& c : rotator.changes) {
      const double at = static_cast<double>(c.micros) / 1e6;
      if (data & mask) total += std::max(0.0, std::min(at, to) - std::max(since, from));
      data = c.data;
      since = at;
    }
    if (data & mask) total += std::max(0.0, std::min(Seconds(), to) - std::max(since, from));
    return total;
  }
  // How often a line of `mask` was switched on in [from, to).
  int SwitchesOn(std::uint8_t mask, double from = 0, double to = 1e18) const {
    int count = 0;
    std::uint8_t data = 0;
    for (const auto& c : rotator.changes) {
      const double at = static_cast<double>(c.micros) / 1e6;
      if (at >= from && at < to) count += __builtin_popcount(static_cast<unsigned>(c.data & ~data & mask));
      data = c.data;
    }
    return count;
  }

  TempFolder folder;
  ManualClock clock;
  ManualTimerService timers;
  WatchedRotator rotator;
  std::unique_ptr<StationAssembly> station;
  StationCore* core = nullptr;

 private:
  void MoveTo(std::int64_t micros) {
    if (micros > timers.NowMicros()) {
      clock.Advance(micros - timers.NowMicros());
      timers.SetNowMicros(micros);
    }
  }
};

}  // namespace zabs::test
