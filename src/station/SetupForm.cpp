// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/SetupForm.h"

#include <algorithm>

#include "common/NumberText.h"
#include "settings/Locator.h"
#include "station/StationCore.h"

namespace zabs {

namespace {

constexpr EncoderAxis kAxes[] = {EncoderAxis::Az, EncoderAxis::El};

std::size_t Index(EncoderAxis axis) { return axis == EncoderAxis::Az ? 0 : 1; }
std::size_t Index(NumericPrompt which) { return static_cast<std::size_t>(which); }

SetupField PulsesField(EncoderAxis axis) {
  return axis == EncoderAxis::Az ? SetupField::AzPulses : SetupField::ElPulses;
}

}  // namespace

SetupValues SetupValuesOf(const StationCore& core) {
  SetupValues v;
  v.Locator = core.LocatorText();
  for (const NumericPromptInfo& p : NumericPrompts()) v.Numbers[Index(p.Id)] = core.PromptDefault(p.Id);
  v.Port = core.View().Port;
  for (EncoderAxis axis : kAxes) {
    const EncoderDialogFill fill = core.EncoderFill(axis);
    v.Encoders[Index(axis)] = SetupEncoder{fill.CheckedCode, fill.PulsesText, fill.Reverse, fill.ExcessText};
  }
  return v;
}

std::string SetupRangeText(NumericPrompt which) {
  const NumericPromptInfo& info = NumericPromptFor(which);
  std::string text = "degrees, " + FormatGeneral(info.Lowest, 6) + " to " + FormatGeneral(info.Highest, 6);
  if (which == NumericPrompt::Latitude) text += ", north +";
  if (which == NumericPrompt::Longitude) text += ", west +";
  return text;
}

bool SetupNumberAccepted(NumericPrompt which, const std::string& text) {
  return AcceptPromptEntry(which, text).has_value();
}

bool SetupLocatorAccepted(const std::string& text) {
  StationState scratch;
  std::string kept;
  return ApplyLocatorEntry(text, kept, scratch).Accepted;
}

bool SetupPulsesAccepted(const std::string& text) {
  const std::size_t digits = text.find_first_not_of(' ');
  if (digits == std::string::npos) return false;
  for (std::size_t i = digits; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 8 || !EncoderFieldKeyAccepted(c)) return false;
  }
  return !PulsesFieldAfterExit(text).empty();
}

void SetupForm::SetLocator(const std::string& text) {
  values_.Locator = text;
  locatorTyped_ = true;
  StationState scratch;
  std::string kept;
  const LocatorOutcome outcome = ApplyLocatorEntry(text, kept, scratch);
  if (!outcome.Accepted) return;
  values_.Numbers[Index(NumericPrompt::Latitude)] = outcome.LatitudeLabelText;
  values_.Numbers[Index(NumericPrompt::Longitude)] = outcome.LongitudeLabelText;
}

void SetupForm::SetNumber(NumericPrompt which, const std::string& text) {
  values_.Numbers[Index(which)] = text;
  if (which == NumericPrompt::Latitude || which == NumericPrompt::Longitude) locatorTyped_ = false;
}

void SetupForm::SetEncoder(EncoderAxis axis, const SetupEncoder& encoder) {
  values_.Encoders[Index(axis)] = encoder;
}

SetupPlan SetupForm::Plan() const {
  SetupPlan plan;
  if (values_.Port != filled_.Port) plan.Port = values_.Port;

  for (EncoderAxis axis : kAxes) {
    const SetupEncoder& now = values_.Encoders[Index(axis)];
    const SetupEncoder& was = filled_.Encoders[Index(axis)];
    const bool pulsesChanged = now.Pulses != was.Pulses;
    const bool pulsesTaken = pulsesChanged && SetupPulsesAccepted(now.Pulses);
    if (pulsesChanged && !pulsesTaken) plan.Refused.push_back(PulsesField(axis));
    // An axis without a code stays so until one is chosen: the dialog's apply
    // always stores a code. Its pulses cannot be taken without one either.
    if (!now.Code) {
      if (pulsesTaken) plan.Refused.push_back(PulsesField(axis));
      continue;
    }
    const bool codeOrDirection = now.Code != was.Code || now.Reverse != was.Reverse;
    if (!pulsesTaken && !codeOrDirection) continue;
    EncoderDialogValues values;
    values.Code = *now.Code;
    values.Reverse = now.Reverse;
    // An empty pulses text keeps the axis's pulses.
    values.PulsesText = pulsesTaken ? now.Pulses : std::string();
    // The excess value as the dialog leaves it: kept for a Gray code with excess,
    // 0 for every other code.
    values.ExcessText = ChooseEncoderCode(*now.Code).ExcessText.value_or(now.Excess);
    // More pulses than the axis's encoder word holds are refused, as in the dialog.
    if (pulsesTaken && !EncoderWordProblem(axis, *now.Code, ParseStrictNumber(now.Pulses).value_or(0),
                                           ParseStrictNumber(values.ExcessText).value_or(0))
                            .empty()) {
      plan.Refused.push_back(PulsesField(axis));
      continue;
    }
    plan.Encoders.emplace_back(axis, values);
  }

  bool locatorTaken = false;
  if (locatorTyped_ && values_.Locator != filled_.Locator) {
    if (SetupLocatorAccepted(values_.Locator)) {
      plan.Locator = values_.Locator;
      locatorTaken = true;
    } else {
      plan.Refused.push_back(SetupField::Locator);
    }
  }
  for (const NumericPromptInfo& p : NumericPrompts()) {
    const bool place = p.Id == NumericPrompt::Latitude || p.Id == NumericPrompt::Longitude;
    if (place && locatorTaken) continue;  // the locator's centre, more exact than its text
    const std::string& text = values_.Numbers[Index(p.Id)];
    if (text == filled_.Numbers[Index(p.Id)]) continue;
    if (SetupNumberAccepted(p.Id, text)) {
      plan.Numbers.emplace_back(p.Id, text);
    } else {
      plan.Refused.push_back(FieldOf(p.Id));
    }
  }
  return plan;
}

void SetupForm::Applied(const SetupValues& now, const std::vector<SetupField>& refused) {
  const SetupValues typed = values_;
  const bool locatorTyped = locatorTyped_;
  filled_ = now;
  values_ = now;
  locatorTyped_ = false;
  auto was = [&](SetupField f) { return std::find(refused.begin(), refused.end(), f) != refused.end(); };
  for (const NumericPromptInfo& p : NumericPrompts()) {
    if (was(FieldOf(p.Id))) values_.Numbers[Index(p.Id)] = typed.Numbers[Index(p.Id)];
  }
  for (EncoderAxis axis : kAxes) {
    if (was(PulsesField(axis))) values_.Encoders[Index(axis)].Pulses = typed.Encoders[Index(axis)].Pulses;
  }
  if (was(SetupField::Locator)) {
    values_.Locator = typed.Locator;
    locatorTyped_ = locatorTyped;
  }
}

std::vector<SetupField> ApplySetupPlan(StationCore& core, const SetupPlan& plan) {
  std::vector<SetupField> refused = plan.Refused;
  if (plan.Port) core.ChoosePort(*plan.Port);
  for (const auto& [axis, values] : plan.Encoders) core.ApplyEncoder(EncoderGroupCaption(axis), values);
  for (const auto& [which, text] : plan.Numbers) {
    if (!core.ApplyPrompt(which, text).Accepted) refused.push_back(FieldOf(which));
  }
  if (plan.Locator && !core.ApplyLocator(*plan.Locator).Accepted) refused.push_back(SetupField::Locator);
  return refused;
}

}  // namespace zabs
