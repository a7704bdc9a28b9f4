// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which target source is in force and what each command that chooses one does to the
// others: the check marks of the Track menu, the tracking table, the satellite
// tracker's poll, tracking itself and the target labels. One table holds every
// source's take-over; the station core applies a row in a fixed order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "rotor/Decoding.h"
#include "rotor/StationState.h"

namespace zabs {

// The status line's texts.
inline constexpr const char* kStatusOk = "Status = ok!";
inline constexpr const char* kStatusTracking = "Status = tracking";
inline constexpr const char* kStatusNotTracking = "Status = not tracking";
inline constexpr const char* kStatusBelowHorizon = "Status = Elevation < 0\u00B0";
inline constexpr const char* kStatusParking = "Status = Find parking position!";

// The Moon's bands, in menu order, and the band of the moon tool button.
inline constexpr std::array<std::uint16_t, 7> kMoonBands = {144, 432, 1296, 2304, 5760, 10368, 24048};
inline constexpr std::uint16_t kMoonButtonBand = 1296;

// The check marks of the Track menu's target commands.
namespace Mark {
inline constexpr std::uint16_t Moon144 = 1 << 0;
inline constexpr std::uint16_t Moon432 = 1 << 1;
inline constexpr std::uint16_t Moon1296 = 1 << 2;
inline constexpr std::uint16_t Moon2304 = 1 << 3;
inline constexpr std::uint16_t Moon5760 = 1 << 4;
inline constexpr std::uint16_t Moon10368 = 1 << 5;
inline constexpr std::uint16_t Sun = 1 << 6;
inline constexpr std::uint16_t Cassiopeia = 1 << 7;
inline constexpr std::uint16_t Cygnus = 1 << 8;
inline constexpr std::uint16_t FixedPoint = 1 << 9;
// The band added after the objects had their bits: its bit follows theirs.
inline constexpr std::uint16_t Moon24048 = 1 << 10;
inline constexpr std::uint16_t MoonBands = 0x3F | Moon24048;
inline constexpr std::uint16_t Objects = Sun | Cassiopeia | Cygnus | FixedPoint;
}  // namespace Mark

// The mark of a Moon band (0 for a band that has none).
std::uint16_t MoonBandMark(std::uint16_t band);

// The celestial target the tracking table computes for a set of marks: the first
// marked of Cassiopeia, Cygnus, the Sun and the Moon's bands; None without one.
TargetKind TableTargetOf(std::uint16_t marks);

// The commands that choose a target source (or give one up).
enum class TargetCommand { Moon, Sun, Cassiopeia, Cygnus, FixedPoint, WinOrbit, Park, StopCalc, Network };

// What a command does to the tracking table's recalculation.
enum class TableEffect { Keep, Stop, StartAnew };
// ... to the satellite tracker's poll.
enum class TrackerEffect {
  Keep,
  StopLinkIfRunning,  // a running link stops and the status line says so
  Halt,               // the poll stops, the status line stays
  Start,              // the poll starts (kept when it runs)
};
// ... to the tracking data window.
enum class TableWindowEffect { Keep, Close, ShowAnew };
// ... to the target labels (the Object label and the two angle labels).
enum class LabelEffect {
  Keep,
  Placeholders,   // all three show their placeholders
  AnglesCleared,  // the angles show placeholders, the Object label its own text
  ObjectText,     // the Object label its text, the angles from the source later
};

struct TakeOverRule {
  TargetCommand Command;
  bool StopsTracking;         // tracking stops first ("Status = not tracking")
  std::uint16_t ClearsMarks;  // before the command's own mark is set
  TableEffect Table;
  TrackerEffect Tracker;
  TableWindowEffect Window;
  LabelEffect Labels;
  const char* ObjectText;          // for ObjectText and AnglesCleared: the Object label
  std::optional<TargetKind> Kind;  // the station's target kind afterwards
};

// The rule of each command.
const TakeOverRule& TakeOverRuleFor(TargetCommand command);

// Enabled states and captions of the commands that change with the session.
struct CommandStates {
  bool StartTracking = false;      // Track > Start tracking
  bool StopTracking = true;        // Track > Stop tracking
  bool TrackingOnButton = false;   // tool bar: "Tracking on"
  bool TrackingOffButton = false;  // tool bar: "Tracking off"
  bool ParkAntenna = false;        // Track > Park Antenna
  bool ParkButton = false;         // tool bar: "Move to park position"
  bool WinOrbitButton = true;
  bool SunButton = true;
  bool MoonButton = true;
  // "Start tracking", or "StartTracking" once a start was refused (a target below
  // the horizon).
  std::string StartTrackingText = "Start tracking";
  bool operator==(const CommandStates&) const = default;
};

// The states the clock's tick gives: with a target shown, starting is offered while
// not tracking and stopping while tracking; parking and the tool buttons are
// offered from the first tick on.
CommandStates CommandStatesAfterClockTick(CommandStates states, bool targetShown, bool tracking);

// The three target labels and their colour.
struct TargetDisplay {
  std::string Name = kObjectPlaceholder;
  std::string Az = kAzPlaceholder;
  std::string El = kElPlaceholder;
  bool AboveHorizon = true;  // navy; maroon otherwise
  bool operator==(const TargetDisplay&) const = default;
  // A target is shown while the azimuth label shows a value.
  bool Shown() const { return Az != kAzPlaceholder; }
};

}  // namespace zabs
