// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The poll tick's machine: every 200 ms after the previous tick ends, the encoder
// read cycle (select 3, 2, 1, 0, 7, 6, 5 on the control register, the drive word
// re-sent after each, the status register read in five of them). Its 35 ms of waits
// are either PollStep timers (the front ends: the event loop stays free, a network
// client is answered between two steps) or waits on the clock (tests, benchmarks),
// through the same port accesses in the same order. It hands back the lines of a
// complete cycle; what they mean is the station core's business.

#include <cstdint>
#include <optional>
#include <string>

#include "common/Clock.h"
#include "port/ParallelPort.h"
#include "port/ReadCycle.h"
#include "rotor/Decoding.h"
#include "station/Timers.h"

namespace zabs {

enum class PollWaits {
  Timers,  // each wait of the read cycle is a PollStep timer
  Clock,   // the read cycle waits on the clock (the tick runs to its end at once)
};

inline constexpr int kPollIntervalMs = 200;

class PollTick {
 public:
  PollTick(ParallelPort& port, Clock& clock, TimerService& timers, PollWaits waits)
      : port_(port), clock_(clock), timers_(timers), waits_(waits) {}

  struct Outcome {
    // The encoder lines of a complete cycle; none while it waits for a step.
    std::optional<EncoderLines> Lines;
    // The cycle failed (the port threw): the text, and the tick is abandoned.
    std::string Failure;
  };

  // The PollTick timer: a new cycle begins. `word` is what the port's data register
  // carries, re-sent after each select.
  Outcome Begin(std::uint16_t word);
  // The PollStep timer: the cycle goes on once the steady clock says the wait is
  // over (an early timer is armed again).
  Outcome Step(std::uint16_t word);
  // The whole tick now, its waits on the clock.
  Outcome RunNow(std::uint16_t word);
  // After the core has used the lines or the failure: the next tick in 200 ms.
  void ScheduleNext();
  // Nothing more: no timer of the tick runs again.
  void Halt();

  bool Running() const { return running_; }

 private:
  Outcome Continue(std::uint16_t word);

  ParallelPort& port_;
  Clock& clock_;
  TimerService& timers_;
  PollWaits waits_;
  ReadCycle cycle_;
  bool running_ = false;
  std::int64_t stepDueMicros_ = 0;
};

}  // namespace zabs
