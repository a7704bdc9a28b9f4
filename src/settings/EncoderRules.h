// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Logic of the encoder definition dialog: filling it for one axis, the key filter
// and exit checks of its two number fields, keeping the excess field in step with
// the chosen code, and applying its values to the axis its group box names.

#include <optional>
#include <string>
#include <string_view>

#include "rotor/StationState.h"

namespace zabs {

enum class EncoderAxis { Az, El };

// The group box caption for each axis; it is also how "apply" tells the axis.
// Note the lower-case l of "El-Encoder".
inline constexpr const char* kAzEncoderCaption = "AZ-Encoder";
inline constexpr const char* kElEncoderCaption = "El-Encoder";
const char* EncoderGroupCaption(EncoderAxis axis);
// The axis a group box caption names; nothing for any other caption.
std::optional<EncoderAxis> EncoderAxisFromCaption(std::string_view caption);

// A whole number as the fields show it: right-aligned in 5 characters with leading
// blanks (360 is "  360"), longer numbers as long as they need, at most 10 characters.
std::string EncoderNumberText(double value);

// How many counts each axis's encoder word holds: the azimuth word has 15 lines,
// the elevation word 10. An encoder with more pulses per 360° than that (or, with
// excess Gray code, pulses and excess together) cannot be read: its count would
// wrap inside a turn.
inline constexpr double kAzEncoderWordCounts = 32768;
inline constexpr double kElEncoderWordCounts = 1024;
double EncoderWordCounts(EncoderAxis axis);

// Why the values cannot be this axis's encoder, naming the axis and the word's
// size; empty when they fit.
std::string EncoderWordProblem(EncoderAxis axis, AxisCode code, double pulses, double excess);

// The key filter of both fields: only the digits "0" to "9" and Backspace (8) pass.
bool EncoderFieldKeyAccepted(char32_t typed);

// Exit checks. Each returns the field's text after focus left it: unchanged when
// accepted, empty otherwise. Pulses must be a number in full and not 0; the excess
// value must be a number in full (0 is valid).
std::string PulsesFieldAfterExit(std::string_view text);
std::string ExcessFieldAfterExit(std::string_view text);

// What the dialog shows after one of the filling commands.
struct EncoderDialogFill {
  const char* GroupCaption;
  // The radio button to check; nothing when the axis has no code (the radio
  // buttons then stay as they were).
  std::optional<EncoderCode> CheckedCode;
  bool Reverse;
  std::string PulsesText;
  std::string ExcessText;
  bool ExcessEnabled;  // the excess field and its label: only for GrayExcess
};
EncoderDialogFill FillEncoderDialog(EncoderAxis axis, const StationState& state);

// A radio button was clicked: the excess field and its label are enabled exactly for
// GrayExcess; for every other code the field's text becomes " 0".
struct EncoderCodeChoice {
  bool ExcessEnabled;
  std::optional<std::string> ExcessText;  // set: replace the field's text
};
EncoderCodeChoice ChooseEncoderCode(EncoderCode checked);

// The dialog's controls as "apply" reads them.
struct EncoderDialogValues {
  EncoderCode Code;  // the checked radio button
  bool Reverse;
  std::string PulsesText;
  std::string ExcessText;
};

// Why "apply" refuses the values for the axis the caption names (they do not fit
// its encoder word, see EncoderWordProblem); empty when they can be applied.
std::string EncoderDialogProblem(std::string_view groupCaption, const EncoderDialogValues& values,
                                 const StationState& state);

// Stores the values for the axis the group box caption names, in this order: the
// code; the pulses unless the field reads as 0 (empty or not a number counts as 0);
// the excess value (empty or not a number gives 0); the reverse flag. A caption that
// names no axis, or values that EncoderDialogProblem refuses, change nothing.
// Returns whether an axis was changed.
bool ApplyEncoderDialog(std::string_view groupCaption, const EncoderDialogValues& values,
                        StationState& state);

}  // namespace zabs
