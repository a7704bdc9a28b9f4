// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encoder read cycle of one poll tick: the control register steps through the
// seven select values 3, 2, 1, 0, 7, 6, 5; after each the drive word's low byte is
// re-sent to the data register; steps 1 to 6 wait 5 ms; steps 2 to 6 then read the
// status register, take their group's five lines from the pin flags and wait 1 ms.
//
// The cycle is a sequence of steps separated by waits, so that a caller on an event
// loop can do the waits on its timers and stay responsive (35 ms of waits a tick):
// ReadCycle performs the port accesses of one step and says how long to wait before
// the next. RunReadCycle does the same with the waits on a clock, blocking.

#include <cstdint>
#include <optional>

#include "common/Clock.h"
#include "port/ParallelPort.h"
#include "rotor/Decoding.h"

namespace zabs {

inline constexpr int kSelectWaitMs = 5;
inline constexpr int kReadWaitMs = 1;

class ReadCycle {
 public:
  // Back to the first step; the lines read are cleared.
  void Begin();
  // The accesses up to the next wait: returns that wait in milliseconds, or nothing
  // when the cycle is complete (Lines() is then the tick's reading). `driveWord` is
  // the word re-sent after this step's select (its low byte).
  std::optional<int> Next(ParallelPort& port, std::uint16_t driveWord);
  bool Done() const { return done_; }
  const EncoderLines& Lines() const { return lines_; }

 private:
  EncoderLines lines_;
  std::size_t step_ = 0;
  bool readDue_ = false;  // the step's status read comes next
  bool done_ = false;
};

// One whole cycle, waiting on `clock` (the accesses and waits in the same order).
EncoderLines RunReadCycle(ParallelPort& port, Clock& clock, std::uint16_t driveWord);

}  // namespace zabs
