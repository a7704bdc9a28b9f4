// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The motor drive word's rules: manual control by mouse and keys, the pointing step
// that turns a target into motor lines, and the first drive of the park command.
//
// The six indicators (the bold captions of the direction and "fast" buttons) are the
// state the manual handlers read; the window shows them. Every change of DriveWord
// is followed by a call of `write`, which puts its low byte on the data register.

#include <cstdint>
#include <functional>

#include "rotor/StationState.h"

namespace zabs {

struct Indicators {
  bool AzLeft = false;
  bool AzRight = false;
  bool ElUp = false;
  bool ElDown = false;
  bool AzFast = false;
  bool ElFast = false;
  bool operator==(const Indicators&) const = default;
};

enum class Direction { AzLeft, AzRight, ElUp, ElDown };

// Keys recognised by virtual key code, independent of case.
inline constexpr int kKeyL = 0x4C;
inline constexpr int kKeyR = 0x52;
inline constexpr int kKeyU = 0x55;
inline constexpr int kKeyD = 0x44;

using DriveWrite = std::function<void()>;

class ManualControl {
 public:
  ManualControl(StationState& station, Indicators& indicators, DriveWrite write)
      : st_(station), ind_(indicators), write_(std::move(write)) {}

  // Mouse on a direction button; ignored while tracking.
  void ButtonDown(Direction button);
  void ButtonUp(Direction button);

  // Key events of the direction buttons with the modifier state. They act whether
  // or not tracking is on; the next pointing step overrides them.
  void KeyDown(int key, bool shift, bool ctrl);
  void KeyUp(int key, bool shift, bool ctrl);

  bool AzFastKeyHeld = false;
  bool ElFastKeyHeld = false;

 private:
  void SetBit(std::uint16_t bit, bool on);
  StationState& st_;
  Indicators& ind_;
  DriveWrite write_;
};

// The elevation below (or at) which a target is not pointed at, degrees.
inline constexpr double kElevationLimit = -5.0;
// Distance beyond which an axis runs fast, degrees.
inline constexpr double kFastThreshold = 10.0;

// One pointing step: target plus offset against the reading, inside or outside the
// tolerance band (strict comparisons, no wrap-around at 0/360), fast beyond 10
// degrees. Assigns the whole DriveWord, sets the indicators to match and writes.
// Returns false when the target is at or below the elevation limit: then every
// line is off and the caller shows "Status = Elevation < 0°".
// The tolerance's absolute value is used, so that a negative tolerance from the
// settings file can never switch two opposite lines on together.
bool PointingStep(StationState& station, Indicators& indicators, const DriveWrite& write);

// The park command's target and first drive, without offsets, tolerance or fast
// lines: sets TargetKind, AzTarget, ElTarget, TrackingActive, DriveWord and the
// direction indicators, then writes.
void ParkDrive(StationState& station, Indicators& indicators, const DriveWrite& write);

// The first drive word of "Start tracking" with a target shown: a plain comparison
// of reading and target, without offsets, tolerance or fast lines. On each axis the
// line toward the target is on and its indicator bold, the opposite one regular; an
// axis exactly on target has both lines off and both indicators regular. The fast
// indicators are left alone. Writes the word.
void StartTrackingDrive(StationState& station, Indicators& indicators, const DriveWrite& write);

// Indicators matching a drive word.
Indicators IndicatorsFor(std::uint16_t driveWord);

}  // namespace zabs
