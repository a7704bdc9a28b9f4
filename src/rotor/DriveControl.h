// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drive word's rules that need no memory of their own: manual control by mouse
// and keys, the park command's and "Start tracking"'s first lines. (The pointing
// rule, which remembers what each axis did, is motion/HysteresisPointing.) Every
// rule returns the lines it wants; none writes the port: the station core passes
// them through the motion guards, and only the guards' word reaches the data
// register.
//
// The six indicators (the bold captions of the direction and "fast" buttons) are
// part of what a rule wants; the manual handlers read them, the window shows them.

#include <cstdint>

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

// What a rule wants on the data register (DriveBit lines) and the bold captions of
// the direction and "fast" buttons that go with it. The motion guards decide what
// of it reaches the port.
struct DriveWant {
  std::uint16_t Word = 0;
  Indicators Bold;
  bool operator==(const DriveWant&) const = default;
};

// Manual control by mouse and keys. Each handler changes the wanted lines as the
// button or key asks and says whether a direction line came on that was off: a new
// press, the operator acting.
class ManualControl {
 public:
  // Mouse on a direction button; ignored while tracking.
  bool ButtonDown(DriveWant& want, Direction button, bool tracking);
  void ButtonUp(DriveWant& want, Direction button, bool tracking);

  // Key events of the direction buttons with the modifier state. They act whether
  // or not tracking is on; the next pointing decision overrides them.
  bool KeyDown(DriveWant& want, int key, bool shift, bool ctrl);
  void KeyUp(DriveWant& want, int key, bool shift, bool ctrl);

  bool AzFastKeyHeld = false;
  bool ElFastKeyHeld = false;
};

// The elevation below (or at) which a target is not pointed at, degrees.
inline constexpr double kElevationLimit = -5.0;
// Distance beyond which an axis runs fast, degrees.
inline constexpr double kFastThreshold = 10.0;

// The park command's first lines, without offsets, tolerance or fast lines: each
// axis toward the park position as the reading stands; the indicators of the lines
// that come on are bold and their opposites regular, the rest as in `bold`.
DriveWant ParkWant(const StationState& station, const Indicators& bold);

// The first lines of "Start tracking" with a target shown: a plain comparison of
// reading and target, without offsets, tolerance or fast lines. On each axis the
// line toward the target is on and its indicator bold, the opposite one regular; an
// axis exactly on target has both lines off and both indicators regular. The fast
// indicators are as in `bold`.
DriveWant StartTrackingWant(const StationState& station, const Indicators& bold);

// Indicators matching a drive word.
Indicators IndicatorsFor(std::uint16_t driveWord);

}  // namespace zabs
