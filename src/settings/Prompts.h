// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The eight numeric prompts of the Config menu (offsets, QTH latitude and
// longitude, park positions, precisions). Each shows the input box with its caption,
// prompt and the current value as default text, takes the returned text (Cancel
// returns the default), and stores the number when it lies within the bounds;
// otherwise the "InputError!" box is shown and nothing changes. The window layer
// shows the boxes; everything else is decided here.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "rotor/StationState.h"
#include "settings/CfgTable.h"

namespace zabs {

enum class NumericPrompt {
  AzOffset,
  ElOffset,
  Latitude,
  Longitude,
  AzParkPosition,
  ElParkPosition,
  AzPrecision,
  ElPrecision,
};
inline constexpr std::size_t kNumericPromptCount = 8;

// Text of the warning box shown for a rejected entry (title "Warning", one OK button).
inline constexpr const char* kInputErrorText = "InputError!";
inline constexpr const char* kWarningTitle = "Warning";

struct NumericPromptInfo {
  NumericPrompt Id;
  const char* Caption;  // input box title
  const char* Prompt;   // input box prompt line, UTF-8 (the degree sign is U+00B0)
  int Decimals;         // of the default text and of the table label
  double Lowest;        // inclusive bounds, degrees
  double Highest;
  double StationState::*Field;
  CfgRow TableRow;  // the table window's copy and value label of this setting
};

// The eight prompts in the order of the enum.
const std::array<NumericPromptInfo, kNumericPromptCount>& NumericPrompts();
const NumericPromptInfo& NumericPromptFor(NumericPrompt which);

// Default text of the input box: the current value with the prompt's decimals,
// cut to 10 characters.
std::string PromptDefaultText(NumericPrompt which, const StationState& state);

// Judges the text the input box returned: cut to its first 10 characters, read
// strictly as a decimal number, and accepted only within the inclusive bounds.
std::optional<double> AcceptPromptEntry(NumericPrompt which, std::string_view typed);

struct PromptOutcome {
  bool Accepted = false;
  // For an accepted entry, the text for the table window's value label (set it only
  // while the window is visible): the number with the prompt's decimals (a
  // tolerance as CfgToleranceText shows it).
  std::string LabelText;
  // For an accepted tolerance below half a step of its axis's encoder, the message
  // for the operator (ToleranceNoticeText): the entry is kept and pointing uses half
  // a step. Empty otherwise.
  std::string Note;
};

// The whole prompt after the box closed: on acceptance the setting and the table
// window's snapshot copy take the number; on rejection nothing changes and the
// caller shows the "InputError!" box.
PromptOutcome ApplyPromptEntry(NumericPrompt which, std::string_view typed, StationState& state,
                               CfgSnapshot& snapshot);

}  // namespace zabs
