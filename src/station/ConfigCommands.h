// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Config menu's commands on the station record: the port, the numeric prompts,
// the QTH locator, the encoder dialog, and the configuration table's texts while
// it is open. Each returns what it did; the station core tells the windows.

#include <string>
#include <string_view>

#include "motion/MotionSettings.h"
#include "port/ParallelPort.h"
#include "rotor/StationState.h"
#include "settings/CfgTable.h"
#include "settings/EncoderRules.h"
#include "settings/Locator.h"
#include "settings/Prompts.h"
#include "station/StationView.h"

namespace zabs {

class ConfigCommands {
 public:
  ConfigCommands(StationState& state, StationView& view, ParallelPort& port)
      : state_(state), view_(view), port_(port) {}

  void ChoosePort(int lpt);
  // Opening the Config menu: the table's copy of the settings is taken anew.
  void OpenConfigMenu() { snapshot_ = TakeCfgSnapshot(state_); }
  // The configuration table window opened (its texts are filled then) or closed.
  void SetTableOpen(bool open, const MotionSettings& motion);
  bool TableOpen() const { return tableOpen_; }
  // The motion guards' settings changed: the open table shows them.
  void MotionChanged(const MotionSettings& motion);

  std::string PromptDefault(NumericPrompt which) const { return PromptDefaultText(which, state_); }
  PromptOutcome ApplyPrompt(NumericPrompt which, std::string_view typed);
  const std::string& LocatorText() const { return locatorText_; }
  LocatorOutcome ApplyLocator(std::string_view typed);
  EncoderDialogFill EncoderFill(EncoderAxis axis) const { return FillEncoderDialog(axis, state_); }
  bool ApplyEncoder(std::string_view groupCaption, const EncoderDialogValues& values) {
    return ApplyEncoderDialog(groupCaption, values, state_);
  }
  std::string EncoderProblem(std::string_view groupCaption, const EncoderDialogValues& values) const {
    return EncoderDialogProblem(groupCaption, values, state_);
  }

 private:
  StationState& state_;
  StationView& view_;
  ParallelPort& port_;
  CfgSnapshot snapshot_;
  std::string locatorText_;  // the QTH locator prompt's default, never saved
  bool tableOpen_ = false;
};

}  // namespace zabs
