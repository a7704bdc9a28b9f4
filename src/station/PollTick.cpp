// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/PollTick.h"

#include <exception>

namespace zabs {

PollTick::Outcome PollTick::Begin(std::uint16_t word) {
  timers_.Stop(StationTimer::PollTick);
  timers_.Stop(StationTimer::PollStep);
  running_ = true;
  cycle_.Begin();
  return Continue(word);
}

PollTick::Outcome PollTick::Step(std::uint16_t word) {
  if (!running_) return {};
  // A timer may come a little early; the encoders' settling time may not.
  const std::int64_t early = stepDueMicros_ - clock_.SteadyMicros();
  if (early > 0) {
    timers_.Start(StationTimer::PollStep, static_cast<int>((early + 999) / 1000), false);
    return {};
  }
  return Continue(word);
}

PollTick::Outcome PollTick::RunNow(std::uint16_t word) {
  const PollWaits waits = waits_;
  waits_ = PollWaits::Clock;
  Outcome outcome = Begin(word);
  waits_ = waits;
  return outcome;
}

PollTick::Outcome PollTick::Continue(std::uint16_t word) {
  Outcome outcome;
  try {
    while (const std::optional<int> wait = cycle_.Next(port_, word)) {
      if (waits_ == PollWaits::Clock) {
        clock_.SleepMs(*wait);
        continue;
      }
      stepDueMicros_ = clock_.SteadyMicros() + static_cast<std::int64_t>(*wait) * 1000;
      timers_.Start(StationTimer::PollStep, *wait, false);
      return outcome;
    }
    outcome.Lines = cycle_.Lines();
  } catch (const std::exception& e) {
    outcome.Failure = e.what();
  } catch (...) {
    outcome.Failure = "unknown error";
  }
  running_ = false;
  if (!outcome.Failure.empty()) timers_.Stop(StationTimer::PollStep);
  return outcome;
}

void PollTick::ScheduleNext() { timers_.Start(StationTimer::PollTick, kPollIntervalMs, false); }

void PollTick::Halt() {
  timers_.Stop(StationTimer::PollTick);
  timers_.Stop(StationTimer::PollStep);
  running_ = false;
}

}  // namespace zabs
