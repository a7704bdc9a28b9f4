// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encoder definition dialog. It edits how one axis's absolute encoder is read
// (output code, pulses per 360 degrees, excess value, reverse count) and hands those
// values to the station core when "apply" is clicked. It is not modal: the main
// window and its timers go on while it is open, and either axis command can fill it
// again. The rules behind it live in settings/EncoderRules.

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "settings/EncoderRules.h"
#include "station/StationCore.h"

namespace zabs {

class EncoderDialog : public QDialog {
  Q_OBJECT

 public:
  explicit EncoderDialog(StationCore& core, QWidget* parent = nullptr);

  static constexpr const char* kCaption = " Define Encoder";
  // Outer size the dialog is held at, frame included (162 wide, as it always has been).
  static constexpr int kOuterWidth = 161;
  static constexpr int kOuterHeight = 175;
  static constexpr int kDefaultLeft = 466;
  static constexpr int kDefaultTop = 180;

  // Fills the controls from the station's settings for `axis` and shows the dialog
  // without making it modal (the Config menu's encoder commands).
  void OpenFor(EncoderAxis axis);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PulsesLeft();
  void ExcessLeft();
  // The key filter of both number fields: true when the typed character is dropped.
  bool DropsKey(QKeyEvent* event);
  void CodeChosen();
  void Apply();
  void HoldSize();
  // The code of the checked radio button.
  EncoderCode CheckedCode() const;
  QRadioButton* RadioFor(EncoderCode code) const;

  StationCore& core_;
  bool holdingSize_ = false;
  QGroupBox* group_ = nullptr;
  QRadioButton* binary_ = nullptr;
  QRadioButton* gray_ = nullptr;
  QRadioButton* grayExcess_ = nullptr;
  QRadioButton* bcd360_ = nullptr;
  QCheckBox* reverse_ = nullptr;
  QPushButton* apply_ = nullptr;
  QLineEdit* pulses_ = nullptr;  // pulses per 360 degrees
  QLabel* excessLabel_ = nullptr;
  QLineEdit* excess_ = nullptr;  // excess value
};

}  // namespace zabs
