// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The motion guards between the drive word the design's rules want (manual control,
// the pointing step, the park and start-tracking drives) and the data register:
//
// - watchdog: while a direction line of an axis is on, the axis reading must move
//   StallDegrees the commanded way within StallSeconds of driven time; otherwise
//   every line goes off and stays off ("latched") until the user acts again;
// - reversal delay: a direction line is not switched on within ReversalMs after the
//   opposite line of its axis went off; the axis stays off meanwhile;
// - soft limits: no line drives an axis whose reading is at or beyond its limit
//   further out; a tracking or park target outside the limits is not driven at all;
// - quiet schedule: automatic tracking moves only in the allowed seconds of the UTC
//   minute (manual control and parking are never held back).
//
// The guard only ever takes lines away: its word holds no line the wanted word does
// not. With every guard off (MotionSettings::AllOff()) it is the wanted word, bit for
// bit. When a guard holds an axis back it switches off both of its direction lines
// and its fast line.
//
// The guard works on the time and the readings it is given; it keeps no clock of its
// own. Times are the Clock's steady microseconds, instants for the quiet schedule
// UTC days since 1899-12-30 (Clock::LocalNow() + Clock::UtcOffsetDays()).

#include <cstdint>
#include <string>

#include "motion/MotionSettings.h"
#include "rotor/StationState.h"

namespace zabs {

// What produced the wanted word. Manual: the direction buttons and keys (also while
// tracking runs). Tracking: the pointing step and the start-tracking drive for any
// target but the park position. Park: the park drive and the pointing step while the
// target is the park position.
enum class DriveSource { Manual, Tracking, Park };

enum class MotionAxis { Az, El };

// The guard that shaped a word, weightiest first.
enum class GuardAction {
  None,                 // the word is the wanted one
  Stalled,              // watchdog latched: the axis did not move
  WrongWay,             // watchdog latched: the axis moved against the command
  TargetOutsideLimits,  // tracking or park target beyond the soft limits: nothing driven
  AtLimit,              // an axis held at its soft limit
  Quiet,                // outside the quiet schedule's seconds: tracking held
  ReversalDelay,        // an axis held for the reversal delay
};

struct GuardResult {
  std::uint16_t Word = 0;  // the word to put on the data register
  GuardAction Action = GuardAction::None;
  MotionAxis Axis = MotionAxis::Az;  // the axis of Stalled, WrongWay, AtLimit, ReversalDelay
  // The watchdog latched in this call (reported once): stop tracking, show Status,
  // log it.
  bool JustLatched = false;
  // The status line's text for Action, e.g. "Status = AZ motor stalled!"; empty for
  // None and ReversalDelay (a pause of a fraction of a second needs no words).
  std::string Status;
};

class MotionGuard {
 public:
  explicit MotionGuard(const MotionSettings& settings = MotionSettings{}) : settings_(settings) {}

  // New settings (the Config dialog); latch and timing state are kept.
  void Configure(const MotionSettings& settings) { settings_ = settings; }
  const MotionSettings& Settings() const { return settings_; }

  // The word to put on the data register now for the wanted word station.DriveWord,
  // given the readings (AzActual, ElActual), the targets and offsets (for the soft
  // limits of a Tracking or Park source), the steady time and the UTC instant.
  //
  // Call it for every word the design's rules write (in the drive's write callback)
  // and once in every poll tick after the readings are decoded, tracking or not: the
  // watchdog counts the driven time between calls and judges the readings of each
  // call; a line held for the reversal delay or the quiet schedule comes on at the
  // first call after the hold ends. Calls at the same instant with the same readings
  // are harmless.
  //
  // A direction line that appears in a Manual wanted word where the previous call's
  // wanted word had none (a direction button or key pressed, not a key's
  // auto-repeat) clears a latched watchdog first, as Clear() does. A latch reported
  // for a Tracking or Park word counts as the end of every wanted line: the caller
  // stops tracking and zeroes DriveWord.
  GuardResult Apply(const StationState& station, DriveSource source, std::int64_t steadyMicros,
                    double utcDays);

  // The word the last Apply returned: what is on the data register (0 before the
  // first call). The poll tick's read cycle re-sends this word.
  std::uint16_t Output() const { return output_; }

  // The user acted (start tracking, park, a direction button): a latched watchdog is
  // released and every axis is watched afresh.
  void Clear();

  // The watchdog has latched and nothing moves until Clear() (network clients'
  // "P" is refused meanwhile).
  bool Latched() const { return latch_ != GuardAction::None; }
  GuardAction LatchReason() const { return latch_; }  // Stalled, WrongWay or None
  MotionAxis LatchAxis() const { return latchAxis_; }

 private:
  struct Watch {
    int dir = 0;                    // +1 increasing, -1 decreasing, 0 not watched
    double reference = 0;           // reading at the start or the last progress
    std::int64_t drivenMicros = 0;  // time the line was on since then
  };
  struct AxisState {
    Watch watch;
    // When the increasing / decreasing line last went off, steady micros.
    bool increaseWentOff = false, decreaseWentOff = false;
    std::int64_t increaseOffAt = 0, decreaseOffAt = 0;
  };

  void Observe(AxisState& axis, MotionAxis which, int previousDir, double reading, std::int64_t elapsed);
  void Latch(GuardAction reason, MotionAxis axis);

  MotionSettings settings_;
  AxisState az_;
  AxisState el_;
  GuardAction latch_ = GuardAction::None;
  MotionAxis latchAxis_ = MotionAxis::Az;
  bool latchReported_ = false;
  bool called_ = false;
  std::int64_t lastMicros_ = 0;
  std::uint16_t output_ = 0;
  std::uint16_t lastWanted_ = 0;
};

// The status line's text of a guard's action on an axis; empty for None and
// ReversalDelay. Quiet needs the second at which the window opens again.
std::string GuardStatusText(GuardAction action, MotionAxis axis, int quietUntilSecond = 0);

}  // namespace zabs
