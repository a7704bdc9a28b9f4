// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/ConfigCommands.h"

#include <algorithm>

#include "common/NumberText.h"

namespace zabs {

void ConfigCommands::ChoosePort(int lpt) {
  const int n = lpt == 2 ? 2 : 1;
  view_.Port = n;
  port_.SelectPort(n);
  state_.LptPort = n;
  if (tableOpen_) view_.ConfigPort = IntegerText(n);
}

void ConfigCommands::SetTableOpen(bool open, const MotionSettings& motion) {
  tableOpen_ = open;
  if (!open) return;
  view_.ConfigPort = CfgPortText(view_.Port == 1, view_.Port == 2, view_.ConfigPort);
  const auto texts = CfgValueTexts(snapshot_, state_.AzCode, state_.ElCode);
  std::copy(texts.begin(), texts.end(), view_.ConfigValues.begin());
  view_.ConfigMotion = MotionTableTexts(motion);
}

void ConfigCommands::MotionChanged(const MotionSettings& motion) {
  if (tableOpen_) view_.ConfigMotion = MotionTableTexts(motion);
}

PromptOutcome ConfigCommands::ApplyPrompt(NumericPrompt which, std::string_view typed) {
  const PromptOutcome outcome = ApplyPromptEntry(which, typed, state_, snapshot_);
  if (outcome.Accepted && tableOpen_) {
    view_.ConfigValues[static_cast<std::size_t>(NumericPromptFor(which).TableRow)] = outcome.LabelText;
  }
  return outcome;
}

LocatorOutcome ConfigCommands::ApplyLocator(std::string_view typed) {
  const LocatorOutcome outcome = ApplyLocatorEntry(typed, locatorText_, state_);
  // Only the texts of an open table window; its copies wait for the next opening
  // of the Config menu.
  if (outcome.Accepted && tableOpen_) {
    view_.ConfigValues[static_cast<std::size_t>(CfgRow::QthLatitude)] = outcome.LatitudeLabelText;
    view_.ConfigValues[static_cast<std::size_t>(CfgRow::QthLongitude)] = outcome.LongitudeLabelText;
  }
  return outcome;
}

}  // namespace zabs
