// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Set-up" window of the Config menu: on one page what a new station must set,
// its place (a locator or latitude and longitude), the port, both encoders, the
// tolerances, offsets and park position, each field with its unit and range beside
// it. "Apply" takes every acceptable field through the station core's Config
// commands (station/SetupForm decides which and how); a field that is not
// acceptable shows "InputError!" and is not taken. "OK" applies, saves the station
// and closes when every field was taken; "Cancel" closes. It is not modal.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <memory>

#include "station/SetupForm.h"
#include "station/StationCore.h"

namespace zabs {

class SetupWindow : public QWidget {
  Q_OBJECT

 public:
  explicit SetupWindow(StationCore& core, QWidget* parent = nullptr);

  static constexpr const char* kCaption = "Set-up";

  // Fills the page from the station as it is now and shows the window.
  void Open();
  // The buttons. Apply returns whether every changed field was taken.
  bool Apply();
  void Ok();

 private:
  struct EncoderRow {
    QComboBox* Code = nullptr;
    QLineEdit* Pulses = nullptr;
    QCheckBox* Reverse = nullptr;
  };
  void Show(const SetupValues& values);
  void EncoderEdited(EncoderAxis axis);
  void MarkRefused(const std::vector<SetupField>& refused);

  StationCore& core_;
  std::unique_ptr<SetupForm> form_;
  QLineEdit* locator_ = nullptr;
  std::array<QLineEdit*, kNumericPromptCount> numbers_{};  // by NumericPrompt
  QComboBox* port_ = nullptr;
  std::array<EncoderRow, 2> encoders_{};            // AZ, EL
  std::array<QLabel*, kSetupFieldCount> errors_{};  // "InputError!" beside a refused field
};

}  // namespace zabs
