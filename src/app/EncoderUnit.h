#pragma once
// TEncoderForm: the encoder definition dialog. It edits how one axis's absolute
// encoder is read (output code, pulses per 360 degrees, excess value, reverse count)
// and writes those values into the station record when "apply" is clicked. It is
// not modal: the main window and its timers go on while it is open, and either axis
// command can fill it again. The rules behind it live in settings/EncoderDialog.

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "rotor/StationState.h"
#include "settings/EncoderRules.h"

namespace zabs {

class TEncoderForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEncoderForm(StationState& station, QWidget* parent = nullptr);

  static constexpr const char* kCaption = " Define Encoder";
  // Outer size the dialog is held at, frame included (it is designed 162 wide).
  static constexpr int kOuterWidth = 161;
  static constexpr int kOuterHeight = 175;
  static constexpr int kDesignedLeft = 466;
  static constexpr int kDesignedTop = 180;

  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;  // "Binary"
  QRadioButton* RadioButton2 = nullptr;  // "Gray"
  QRadioButton* RadioButton3 = nullptr;  // "Gray-Excess"
  QRadioButton* RadioButton4 = nullptr;  // "BCD360"
  QCheckBox* CheckBox1 = nullptr;        // "Reverse"
  QPushButton* Button1 = nullptr;        // "apply"
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;            // pulses per 360 degrees
  QLabel* Label2 = nullptr;
  QLineEdit* Edit2 = nullptr;            // excess value

  // Fills the controls from the station record for `axis` and shows the dialog
  // without making it modal (the main window's AZP3601Click / ELP3601Click).
  void OpenFor(EncoderAxis axis);

  void Edit1Exit();
  void Edit2Exit();
  // The key filter of both number fields: true when the typed character is dropped.
  bool EditKeyPress(QKeyEvent* event);
  void RadioButtonClick();
  void Button1Click();
  void FormResize();

  // The code of the checked radio button.
  EncoderCode CheckedCode() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QRadioButton* RadioFor(EncoderCode code) const;
  StationState& station_;
  bool holdingSize_ = false;
};

}  // namespace zabs
