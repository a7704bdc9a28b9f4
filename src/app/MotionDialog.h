// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Motion" dialog of the Config menu: the motion guards' settings (watchdog,
// reversal delay, hysteresis, soft limits, quiet seconds for EME), one field per key
// of the settings file's [Motion] section. OK hands every field to the station core,
// which takes them all and saves them, or, when one is not acceptable, none: then
// "InputError!" is shown and the dialog stays open at the field to correct. It is not
// modal, so the station goes on tracking while it is open.

#include <QDialog>
#include <QLineEdit>
#include <array>

#include "station/StationCore.h"

namespace zabs {

class MotionDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MotionDialog(StationCore& core, QWidget* parent = nullptr);

  // Fills the fields with the settings in force and shows the dialog.
  void Open();
  // The OK button.
  void Accept();

 private:
  StationCore& core_;
  std::array<QLineEdit*, kMotionFieldCount> fields_{};
};

}  // namespace zabs
