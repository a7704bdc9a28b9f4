// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/TargetRules.h"

namespace zabs {

namespace {

constexpr std::uint16_t kBands = Mark::MoonBands;

// In the order of TargetCommand. The object commands clear every object mark and the
// Moon's; the core then sets the chosen one.
const std::array<TakeOverRule, 9> kRules = {{
    {.Command = TargetCommand::Moon,
     .StopsTracking = true,
     .ClearsMarks = kBands | Mark::Sun | Mark::Cassiopeia | Mark::Cygnus,
     .Table = TableEffect::StartAnew,
     .Tracker = TrackerEffect::StopLinkIfRunning,
     .Window = TableWindowEffect::ShowAnew,
     .Labels = LabelEffect::ObjectText,
     .ObjectText = "Object = Moon",
     .Kind = TargetKind::Moon},
    {.Command = TargetCommand::Sun,
     .StopsTracking = true,
     .ClearsMarks = kBands | Mark::Objects,
     .Table = TableEffect::StartAnew,
     .Tracker = TrackerEffect::StopLinkIfRunning,
     .Window = TableWindowEffect::ShowAnew,
     .Labels = LabelEffect::ObjectText,
     .ObjectText = "Object = Sun",
     .Kind = TargetKind::Sun},
    {.Command = TargetCommand::Cassiopeia,
     .StopsTracking = true,
     .ClearsMarks = kBands | Mark::Objects,
     .Table = TableEffect::StartAnew,
     .Tracker = TrackerEffect::StopLinkIfRunning,
     .Window = TableWindowEffect::ShowAnew,
     .Labels = LabelEffect::ObjectText,
     .ObjectText = "Object = Cassiopeia",
     .Kind = TargetKind::Cassiopeia},
    {.Command = TargetCommand::Cygnus,
     .StopsTracking = true,
     .ClearsMarks = kBands | Mark::Objects,
     .Table = TableEffect::StartAnew,
     .Tracker = TrackerEffect::StopLinkIfRunning,
     .Window = TableWindowEffect::ShowAnew,
     .Labels = LabelEffect::ObjectText,
     .ObjectText = "Object = Cygnus",
     .Kind = TargetKind::Cygnus},
    // The fixed point is computed in its own window; until "Go" the last target stays.
    {.Command = TargetCommand::FixedPoint,
     .StopsTracking = true,
     .ClearsMarks = kBands | Mark::Objects,
     .Table = TableEffect::Stop,
     .Tracker = TrackerEffect::StopLinkIfRunning,
     .Window = TableWindowEffect::Close,
     .Labels = LabelEffect::Keep,
     .ObjectText = nullptr,
     .Kind = TargetKind::FixedPoint},
    // The target stays until the tracker sends a position.
    {.Command = TargetCommand::WinOrbit,
     .StopsTracking = true,
     .ClearsMarks = kBands | Mark::Sun | Mark::Cassiopeia | Mark::Cygnus,
     .Table = TableEffect::Stop,
     .Tracker = TrackerEffect::Start,
     .Window = TableWindowEffect::Close,
     .Labels = LabelEffect::AnglesCleared,
     .ObjectText = "Object = WinOrbit",
     .Kind = TargetKind::WinOrbit},
    {.Command = TargetCommand::Park,
     .StopsTracking = true,
     .ClearsMarks = kBands | Mark::Cassiopeia | Mark::Cygnus,
     .Table = TableEffect::Stop,
     .Tracker = TrackerEffect::Halt,
     .Window = TableWindowEffect::Close,
     .Labels = LabelEffect::ObjectText,
     .ObjectText = "Object = ParkPosition",
     .Kind = TargetKind::ParkPosition},
    // The table stops; the antenna holds on the last target while tracking.
    {.Command = TargetCommand::StopCalc,
     .StopsTracking = false,
     .ClearsMarks = kBands | Mark::Cassiopeia | Mark::Cygnus,
     .Table = TableEffect::Stop,
     .Tracker = TrackerEffect::Halt,
     .Window = TableWindowEffect::Keep,
     .Labels = LabelEffect::Placeholders,
     .ObjectText = nullptr,
     .Kind = TargetKind::None},
    // A network client's first target (or its first after tracking stopped).
    {.Command = TargetCommand::Network,
     .StopsTracking = true,
     .ClearsMarks = kBands | Mark::Sun | Mark::Cassiopeia | Mark::Cygnus,
     .Table = TableEffect::Stop,
     .Tracker = TrackerEffect::Halt,
     .Window = TableWindowEffect::Keep,
     .Labels = LabelEffect::ObjectText,
     .ObjectText = "Object = Network",
     .Kind = TargetKind::Network},
}};

}  // namespace

std::uint16_t MoonBandMark(std::uint16_t band) {
  constexpr std::array<std::uint16_t, kMoonBands.size()> kMarks = {
      Mark::Moon144,  Mark::Moon432,   Mark::Moon1296, Mark::Moon2304,
      Mark::Moon5760, Mark::Moon10368, Mark::Moon24048};
  for (std::size_t i = 0; i < kMoonBands.size(); ++i) {
    if (kMoonBands[i] == band) return kMarks[i];
  }
  return 0;
}

TargetKind TableTargetOf(std::uint16_t marks) {
  if (marks & Mark::Cassiopeia) return TargetKind::Cassiopeia;
  if (marks & Mark::Cygnus) return TargetKind::Cygnus;
  if (marks & Mark::Sun) return TargetKind::Sun;
  if (marks & Mark::MoonBands) return TargetKind::Moon;
  return TargetKind::None;
}

const TakeOverRule& TakeOverRuleFor(TargetCommand command) {
  return kRules[static_cast<std::size_t>(command)];
}

CommandStates CommandStatesAfterClockTick(CommandStates states, bool targetShown, bool tracking) {
  if (targetShown) {
    states.StartTracking = !tracking;
    states.TrackingOnButton = !tracking;
    states.StopTracking = tracking;
    states.TrackingOffButton = tracking;
  }
  states.ParkAntenna = true;
  states.WinOrbitButton = true;
  states.MoonButton = true;
  states.ParkButton = true;
  return states;
}

}  // namespace zabs
