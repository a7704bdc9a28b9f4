// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/EncoderRules.h"

#include <cmath>

#include "common/NumberText.h"

namespace zabs {

namespace {

constexpr int kNumberWidth = 5;
constexpr std::size_t kNumberLength = 10;

struct AxisFields {
  AxisCode StationState::*Code;
  double StationState::*Pulses;
  double StationState::*Excess;
  bool StationState::*Inverse;
};

// One description per axis, so that filling and applying are written once.
AxisFields FieldsOf(EncoderAxis axis) {
  if (axis == EncoderAxis::Az) {
    return {&StationState::AzCode, &StationState::AzPulsesPer360, &StationState::AzExcessValue,
            &StationState::AzInverse};
  }
  return {&StationState::ElCode, &StationState::ElPulsesPer360, &StationState::ElExcessValue,
          &StationState::ElInverse};
}

// A field's number, if it holds one in full. A pasted text such as "1e999" reads as
// infinity, which no encoder count can be, so it is no number here either.
std::optional<double> FieldValue(std::string_view text) {
  const auto number = ParseStrictNumber(text);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

// An empty field or one that is not a number in full counts as 0.
double FieldNumber(std::string_view text) { return FieldValue(text).value_or(0.0); }

}  // namespace

const char* EncoderGroupCaption(EncoderAxis axis) {
  return axis == EncoderAxis::Az ? kAzEncoderCaption : kElEncoderCaption;
}

std::optional<EncoderAxis> EncoderAxisFromCaption(std::string_view caption) {
  if (caption == kAzEncoderCaption) return EncoderAxis::Az;
  if (caption == kElEncoderCaption) return EncoderAxis::El;
  return std::nullopt;
}

double EncoderWordCounts(EncoderAxis axis) {
  return axis == EncoderAxis::Az ? kAzEncoderWordCounts : kElEncoderWordCounts;
}

std::string EncoderWordProblem(EncoderAxis axis, AxisCode code, double pulses, double excess) {
  const std::string word = std::string(axis == EncoderAxis::Az ? "the azimuth encoder word (15 bits, "
                                                               : "the elevation encoder word (10 bits, ") +
                           IntegerText(static_cast<std::int64_t>(EncoderWordCounts(axis))) + " counts)";
  if (pulses > EncoderWordCounts(axis)) {
    return IntegerText(static_cast<std::int64_t>(pulses)) + " pulses per 360\u00B0 do not fit " + word;
  }
  if (code == EncoderCode::GrayExcess && (excess < 0 || pulses + excess > EncoderWordCounts(axis))) {
    return "pulses and excess value together (" + IntegerText(static_cast<std::int64_t>(pulses + excess)) +
           ") do not fit " + word;
  }
  return {};
}

std::string EncoderNumberText(double value) {
  return CutText(FormatFixed(value, 0, kNumberWidth), kNumberLength);
}

bool EncoderFieldKeyAccepted(char32_t typed) { return (typed >= U'0' && typed <= U'9') || typed == 8; }

std::string PulsesFieldAfterExit(std::string_view text) {
  const auto number = FieldValue(text);
  if (!number || *number == 0) return std::string();
  return std::string(text);
}

std::string ExcessFieldAfterExit(std::string_view text) {
  if (!FieldValue(text)) return std::string();
  return std::string(text);
}

EncoderDialogFill FillEncoderDialog(EncoderAxis axis, const StationState& state) {
  const AxisFields f = FieldsOf(axis);
  const AxisCode code = state.*f.Code;
  return EncoderDialogFill{
      EncoderGroupCaption(axis),
      code,
      state.*f.Inverse,
      EncoderNumberText(state.*f.Pulses),
      EncoderNumberText(state.*f.Excess),
      code == EncoderCode::GrayExcess,
  };
}

EncoderCodeChoice ChooseEncoderCode(EncoderCode checked) {
  if (checked == EncoderCode::GrayExcess) return {true, std::nullopt};
  return {false, std::string(" 0")};
}

std::string EncoderDialogProblem(std::string_view groupCaption, const EncoderDialogValues& values,
                                 const StationState& state) {
  const auto axis = EncoderAxisFromCaption(groupCaption);
  if (!axis) return {};
  const double typed = FieldNumber(values.PulsesText);
  const double pulses = typed != 0 ? typed : state.*FieldsOf(*axis).Pulses;
  return EncoderWordProblem(*axis, values.Code, pulses, FieldNumber(values.ExcessText));
}

bool ApplyEncoderDialog(std::string_view groupCaption, const EncoderDialogValues& values,
                        StationState& state) {
  const auto axis = EncoderAxisFromCaption(groupCaption);
  if (!axis || !EncoderDialogProblem(groupCaption, values, state).empty()) return false;
  const AxisFields f = FieldsOf(*axis);
  state.*f.Code = values.Code;
  const double pulses = FieldNumber(values.PulsesText);
  if (pulses != 0) state.*f.Pulses = pulses;
  state.*f.Excess = FieldNumber(values.ExcessText);
  state.*f.Inverse = values.Reverse;
  return true;
}

}  // namespace zabs
