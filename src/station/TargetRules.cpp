// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/TargetRules.h"

namespace zabs {

namespace {

constexpr std::uint16_t kBands = Mark::MoonBands;

// In the order of TargetCommand. The object commands clear every object mark and the
// Moon's; the core then sets the chosen one.
const std::array<TakeOverRule, 9> kRules = {{
    {TargetCommand::Moon, true, kBands | Mark::Sun | Mark::Cassiopeia | Mark::Cygnus, TableEffect::StartAnew,
     TrackerEffect::StopLinkIfRunning, TableWindowEffect::ShowAnew, LabelEffect::ObjectText, "Object = Moon",
     TargetKind::Moon},
    {TargetCommand::Sun, true, kBands | Mark::Objects, TableEffect::StartAnew,
     TrackerEffect::StopLinkIfRunning, TableWindowEffect::ShowAnew, LabelEffect::ObjectText, "Object = Sun",
     TargetKind::Sun},
    {TargetCommand::Cassiopeia, true, kBands | Mark::Objects, TableEffect::StartAnew,
     TrackerEffect::StopLinkIfRunning, TableWindowEffect::ShowAnew, LabelEffect::ObjectText,
     "Object = Cassiopeia", TargetKind::Cassiopeia},
    {TargetCommand::Cygnus, true, kBands | Mark::Objects, TableEffect::StartAnew,
     TrackerEffect::StopLinkIfRunning, TableWindowEffect::ShowAnew, LabelEffect::ObjectText,
     "Object = Cygnus", TargetKind::Cygnus},
    // The fixed point is computed in its own window; until "Go" the last target stays.
    {TargetCommand::FixedPoint, true, kBands | Mark::Objects, TableEffect::Stop,
     TrackerEffect::StopLinkIfRunning, TableWindowEffect::Close, LabelEffect::Keep, nullptr,
     TargetKind::FixedPoint},
    // The target stays until the tracker sends a position.
    {TargetCommand::WinOrbit, true, kBands | Mark::Sun | Mark::Cassiopeia | Mark::Cygnus, TableEffect::Stop,
     TrackerEffect::Start, TableWindowEffect::Close, LabelEffect::AnglesCleared, "Object = WinOrbit",
     TargetKind::WinOrbit},
    {TargetCommand::Park, true, kBands | Mark::Cassiopeia | Mark::Cygnus, TableEffect::Stop,
     TrackerEffect::Halt, TableWindowEffect::Close, LabelEffect::ObjectText, "Object = ParkPosition",
     TargetKind::ParkPosition},
    // The table stops; the antenna holds on the last target while tracking.
    {TargetCommand::StopCalc, false, kBands | Mark::Cassiopeia | Mark::Cygnus, TableEffect::Stop,
     TrackerEffect::Halt, TableWindowEffect::Keep, LabelEffect::Placeholders, nullptr, TargetKind::None},
    // A network client's first target (or its first after tracking stopped).
    {TargetCommand::Network, true, kBands | Mark::Sun | Mark::Cassiopeia | Mark::Cygnus, TableEffect::Stop,
     TrackerEffect::Halt, TableWindowEffect::Keep, LabelEffect::ObjectText, "Object = Network",
     TargetKind::Network},
}};

}  // namespace

std::uint16_t MoonBandMark(std::uint16_t band) {
  for (std::size_t i = 0; i < kMoonBands.size(); ++i) {
    if (kMoonBands[i] == band) return static_cast<std::uint16_t>(1u << i);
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
