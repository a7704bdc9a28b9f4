// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Prompts.h"

#include "common/NumberText.h"
#include "motion/PointingTolerance.h"

namespace zabs {

namespace {

// Both the default text and the typed text are judged by their first 10 characters.
constexpr std::size_t kPromptTextLength = 10;

}  // namespace

const std::array<NumericPromptInfo, kNumericPromptCount>& NumericPrompts() {
  static const std::array<NumericPromptInfo, kNumericPromptCount> prompts = {{
      {NumericPrompt::AzOffset, "Input Az-Offset", "-15\u00B0...+15\u00B0", 2, -15, 15,
       &StationState::AzOffset, CfgRow::AzOffset},
      {NumericPrompt::ElOffset, "Input El-Offset", "-15\u00B0...+15\u00B0", 2, -15, 15,
       &StationState::ElOffset, CfgRow::ElOffset},
      {NumericPrompt::Latitude, "Input Latitude", "North = +,   South = -", 4, -90, 90,
       &StationState::QthLatitude, CfgRow::QthLatitude},
      // Up to 360: the locator entry gives west longitudes from 0 to 360.
      {NumericPrompt::Longitude, "Input Longitude", "West = +,   East = -", 4, -180, 360,
       &StationState::QthLongitude, CfgRow::QthLongitude},
      {NumericPrompt::AzParkPosition, "Input Park-Azimut", "0\u00B0 - 360\u00B0", 2, 0, 360,
       &StationState::AzParkPosition, CfgRow::AzParkPosition},
      {NumericPrompt::ElParkPosition, "Input Park-Elevation", "0\u00B0 - 90\u00B0", 2, 0, 90,
       &StationState::ElParkPosition, CfgRow::ElParkPosition},
      {NumericPrompt::AzPrecision, "Input AZ-Rotor Precision", "0\u00B0 - 10\u00B0", 2, 0, 10,
       &StationState::AzPrecision, CfgRow::AzPrecision},
      {NumericPrompt::ElPrecision, "Input El-Rotor Precision", "0\u00B0 - 10\u00B0", 2, 0, 10,
       &StationState::ElPrecision, CfgRow::ElPrecision},
  }};
  return prompts;
}

const NumericPromptInfo& NumericPromptFor(NumericPrompt which) {
  return NumericPrompts()[static_cast<std::size_t>(which)];
}

std::string PromptDefaultText(NumericPrompt which, const StationState& state) {
  const NumericPromptInfo& spec = NumericPromptFor(which);
  return CutText(FormatFixed(state.*spec.Field, spec.Decimals), kPromptTextLength);
}

std::optional<double> AcceptPromptEntry(NumericPrompt which, std::string_view typed) {
  const NumericPromptInfo& spec = NumericPromptFor(which);
  const auto number = ParseStrictNumber(CutText(typed, kPromptTextLength));
  // NaN cannot be typed, and an overflow to infinity fails the bounds like any other.
  if (!number || !(*number >= spec.Lowest && *number <= spec.Highest)) return std::nullopt;
  return number;
}

PromptOutcome ApplyPromptEntry(NumericPrompt which, std::string_view typed, StationState& state,
                               CfgSnapshot& snapshot) {
  PromptOutcome outcome;
  const auto number = AcceptPromptEntry(which, typed);
  if (!number) return outcome;
  const NumericPromptInfo& spec = NumericPromptFor(which);
  state.*spec.Field = *number;
  snapshot[spec.TableRow] = *number;
  outcome.Accepted = true;
  outcome.LabelText = FormatFixed(*number, spec.Decimals);
  if (which == NumericPrompt::AzPrecision || which == NumericPrompt::ElPrecision) {
    const bool az = which == NumericPrompt::AzPrecision;
    const AxisCode code = az ? state.AzCode : state.ElCode;
    // The label goes with the table's copy of the pulses, the message with the
    // encoder pointing reads.
    outcome.LabelText = CfgToleranceText(outcome.LabelText, *number, code,
                                         snapshot[az ? CfgRow::AzPulsesPer360 : CfgRow::ElPulsesPer360]);
    const double pulses = az ? state.AzPulsesPer360 : state.ElPulsesPer360;
    outcome.Note = ToleranceNoticeText(az, EffectiveTolerance(*number, code, pulses), code, pulses);
  }
  return outcome;
}

}  // namespace zabs
