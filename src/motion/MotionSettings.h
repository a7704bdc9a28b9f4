// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings of the motion guards: the stall and wrong-direction watchdog, the
// reversal delay, the hysteresis of the pointing step, the soft limits and the quiet
// schedule for EME. Plain values, so that the settings loader can fill them and the
// guard can run without either knowing the other.
//
// Every guard can be switched off; with all of them off (AllOff()) the drive words
// are those of the plain rules, bit for bit. The defaults switch on only the
// watchdog, which a rotator that moves as it should never notices.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rotor/Frames.h"

namespace zabs {

// The seconds of each UTC minute in which automatic tracking may move the antenna:
// a set of the seconds 0 to 59. "Always" holds all sixty.
//
// Text form: items separated by ",", each a second ("7") or a range of seconds
// ("50-59", both ends included); blanks around items and around "-" are allowed. A
// range whose first second is larger than its last runs through the minute's end:
// "55-4" is 55 to 59 and 0 to 4. The empty text is "always".
class QuietSchedule {
 public:
  // Always.
  QuietSchedule() = default;

  // The window a text describes, or nothing when the text is not of the form above
  // (a second beyond 59, a sign, a decimal point, an empty item, anything else).
  static std::optional<QuietSchedule> Parse(std::string_view text);
  // Only the seconds from `first` to `last` (wrapping as in the text form); both
  // 0..59, otherwise the window stays "always".
  static QuietSchedule Range(int first, int last);

  bool Always() const { return mask_ == kAllSeconds; }
  // Second `second` (0..59) of the minute is inside the window.
  bool Allows(int second) const;
  // The first second at or after `second` (0..59, counting on through the minute's
  // end) that the window allows, or -1 when it allows none.
  int NextAllowed(int second) const;

  // The canonical text: ascending, adjacent seconds joined into ranges, a range
  // through the minute's end written as two ("0-4,55-59"); "" for always.
  std::string Text() const;

  bool operator==(const QuietSchedule&) const = default;

 private:
  static constexpr std::uint64_t kAllSeconds = (std::uint64_t{1} << 60) - 1;
  std::uint64_t mask_ = kAllSeconds;  // bit s: second s is allowed
};

// The second of the UTC minute (0..59) of an instant given as UTC days since
// 1899-12-30 00:00, counted to the nearest millisecond so that an instant a rounding
// error short of a whole second counts as that second.
int SecondOfMinute(double utcDays);

struct MotionSettings {
  // Watchdog: while a motor line of an axis is on, its reading must move at least
  // StallDegrees in the commanded direction within StallSeconds of driven time.
  double StallSeconds = 5;    // s; 0 switches the watchdog off
  double StallDegrees = 0.5;  // degrees
  // Reversal delay: a direction line of an axis is not switched on within this time
  // after the opposite line of that axis went off.
  std::int32_t ReversalMs = 0;  // ms; 0 = off
  // Hysteresis of the pointing step, degrees: an axis within its tolerance is driven
  // again only beyond tolerance + hysteresis, a fast line that went off comes on
  // again only beyond 10 + hysteresis.
  double HysteresisDegrees = 0;
  // Soft limits, degrees, in the antenna's own frame (the frame of the readings, in
  // which a target appears after its offset is added). Bounds included.
  double AzMin = 0;
  double AzMax = 360;
  double ElMin = -90;
  double ElMax = 90;
  // Quiet schedule: automatic tracking moves only in these seconds of the UTC minute.
  QuietSchedule MoveSeconds;

  // Every guard off: no watchdog, no reversal delay, no hysteresis, limits that
  // never bind, no quiet schedule. The guard then passes every drive word unchanged.
  static MotionSettings AllOff();

  // The soft limits (antenna's frame). A NaN is outside them.
  TravelLimits Limits() const { return {AzMin, AzMax, ElMin, ElMax}; }

  bool operator==(const MotionSettings&) const = default;
};

// Accepted ranges, bounds included, for the settings file and the Config dialog.
// StallSeconds is 0 (off) or within its range: below a second the watchdog would
// take the poll's own delay for a stall.
inline constexpr double kStallSecondsMin = 1, kStallSecondsMax = 600;
inline constexpr double kStallDegreesMin = 0.01, kStallDegreesMax = 45;
inline constexpr std::int32_t kReversalMsMin = 0, kReversalMsMax = 10000;
inline constexpr double kHysteresisMin = 0, kHysteresisMax = 10;
// Room for azimuth rotators with overlap (0..450, -180..180 in the reading's frame)
// and for elevation over the zenith (0..180). AzMin must lie below AzMax, ElMin
// below ElMax.
inline constexpr double kAzLimitLowest = -360, kAzLimitHighest = 720;
inline constexpr double kElLimitLowest = -90, kElLimitHighest = 180;

}  // namespace zabs
