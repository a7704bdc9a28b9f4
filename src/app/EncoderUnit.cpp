#include "app/EncoderUnit.h"

#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QShowEvent>

#include "app/FormSize.h"
#include "app/GroupPlacement.h"

namespace zabs {

namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TEncoderForm::TEncoderForm(StationState& station, QWidget* parent)
    : QDialog(parent), station_(station) {
  setObjectName(QStringLiteral("EncoderForm"));
  setWindowTitle(QString::fromLatin1(kCaption));
  // Only the close box in the title bar.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(false);
  setSizeGripEnabled(false);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  setFont(font);

  GroupBox1 = new QGroupBox(QStringLiteral("Encoder"), this);
  GroupBox1->setGeometry(0, 0, 153, 145);

  auto radio = [this](const char* caption, QRect place) {
    auto* r = new QRadioButton(QString::fromLatin1(caption), GroupBox1);
    r->setGeometry(place);
    connect(r, &QRadioButton::clicked, this, [this] { RadioButtonClick(); });
    return r;
  };
  // Radio buttons with the same parent form one exclusive group.
  RadioButton1 = radio("Binary", {8, 16, 57, 17});
  RadioButton2 = radio("Gray", {8, 32, 49, 17});
  RadioButton3 = radio("Gray-Excess", {8, 48, 89, 17});
  RadioButton4 = radio("BCD360", {88, 16, 62, 17});
  RadioButton2->setChecked(true);

  CheckBox1 = new QCheckBox(QStringLiteral("Reverse"), GroupBox1);
  CheckBox1->setGeometry(8, 72, 65, 17);

  Button1 = new QPushButton(QStringLiteral("apply"), GroupBox1);
  Button1->setGeometry(104, 64, 41, 25);
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  Label1 = new QLabel(QStringLiteral("Puls  / 360 = "), GroupBox1);
  // Both captions reach to their fields, so that no font cuts their last letters.
  Label1->setGeometry(8, 96, 80, 13);
  Edit1 = new QLineEdit(GroupBox1);
  Edit1->setGeometry(88, 96, 57, 17);
  Label2 = new QLabel(QStringLiteral("Excess Value = "), GroupBox1);
  Label2->setGeometry(8, 120, 80, 13);
  Edit2 = new QLineEdit(GroupBox1);
  Edit2->setGeometry(88, 120, 57, 17);
  ui::FitRowsIntoGroup(*GroupBox1, 16);
  for (QLineEdit* e : {Edit1, Edit2}) {
    e->setObjectName(e == Edit1 ? QStringLiteral("Edit1") : QStringLiteral("Edit2"));
    e->installEventFilter(this);
  }

  // The designed tab order.
  QWidget* const tabOrder[] = {RadioButton2, RadioButton3, RadioButton1, Edit1,
                               Edit2,        CheckBox1,    Button1,      RadioButton4};
  for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
    setTabOrder(tabOrder[i], tabOrder[i + 1]);
  }

  move(kDesignedLeft, kDesignedTop);
  FormResize();
}

QRadioButton* TEncoderForm::RadioFor(EncoderCode code) const {
  switch (code) {
    case EncoderCode::Binary: return RadioButton1;
    case EncoderCode::Gray: return RadioButton2;
    case EncoderCode::GrayExcess: return RadioButton3;
    case EncoderCode::Bcd360: return RadioButton4;
  }
  return RadioButton2;
}

EncoderCode TEncoderForm::CheckedCode() const {
  if (RadioButton1->isChecked()) return EncoderCode::Binary;
  if (RadioButton3->isChecked()) return EncoderCode::GrayExcess;
  if (RadioButton4->isChecked()) return EncoderCode::Bcd360;
  return EncoderCode::Gray;
}

void TEncoderForm::OpenFor(EncoderAxis axis) {
  const EncoderDialogFill fill = FillEncoderDialog(axis, station_);
  GroupBox1->setTitle(QString::fromLatin1(fill.GroupCaption));
  // An axis without a code leaves the radio buttons as they were.
  if (fill.CheckedCode) RadioFor(*fill.CheckedCode)->setChecked(true);
  CheckBox1->setChecked(fill.Reverse);
  Edit1->setText(Qs(fill.PulsesText));
  Edit2->setText(Qs(fill.ExcessText));
  Edit2->setEnabled(fill.ExcessEnabled);
  Label2->setEnabled(fill.ExcessEnabled);
  // A dialog that is not open comes up at its designed place each time; an open one
  // is filled anew where the user has put it.
  if (!isVisible()) move(kDesignedLeft, kDesignedTop);
  show();
  raise();
  activateWindow();
}

void TEncoderForm::Edit1Exit() { Edit1->setText(Qs(PulsesFieldAfterExit(Edit1->text().toStdString()))); }

void TEncoderForm::Edit2Exit() { Edit2->setText(Qs(ExcessFieldAfterExit(Edit2->text().toStdString()))); }

bool TEncoderForm::EditKeyPress(QKeyEvent* event) {
  // Only typed characters are filtered. Keys that type nothing (arrows, Home, End,
  // Delete) edit the field as usual, and Tab moves on through the dialog.
  const int key = event->key();
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete) return false;
  const QString text = event->text();
  if (text.isEmpty()) return false;
  const char32_t typed = text.toUcs4().value(0);
  return !EncoderFieldKeyAccepted(typed);
}

void TEncoderForm::RadioButtonClick() {
  const EncoderCodeChoice choice = ChooseEncoderCode(CheckedCode());
  Edit2->setEnabled(choice.ExcessEnabled);
  Label2->setEnabled(choice.ExcessEnabled);
  if (choice.ExcessText) Edit2->setText(Qs(*choice.ExcessText));
}

void TEncoderForm::Button1Click() {
  // A click with the mouse moves the focus to the button first, which runs the
  // exit check of the field that had it; a click by keyboard or by program does
  // not, so both checks run here. They leave a checked field as it is.
  Edit1Exit();
  Edit2Exit();
  const EncoderDialogValues values{CheckedCode(), CheckBox1->isChecked(),
                                   Edit1->text().toStdString(), Edit2->text().toStdString()};
  ApplyEncoderDialog(GroupBox1->title().toStdString(), values, station_);
}

void TEncoderForm::FormResize() {
  if (holdingSize_) return;
  holdingSize_ = true;
  ui::HoldOuterSize(*this, QSize(kOuterWidth, kOuterHeight));
  holdingSize_ = false;
}

bool TEncoderForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 || watched == Edit2) {
    if (event->type() == QEvent::KeyPress && EditKeyPress(static_cast<QKeyEvent*>(event))) {
      return true;  // the character is dropped
    }
    if (event->type() == QEvent::FocusOut) {
      // Only a move to another control of the dialog leaves the field; switching
      // to another window or opening the field's context menu does not.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        if (watched == Edit1) Edit1Exit();
        else Edit2Exit();
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TEncoderForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TEncoderForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The frame is known once the window is shown; the outer size includes it.
  FormResize();
}

void TEncoderForm::keyPressEvent(QKeyEvent* event) {
  // The dialog has no Cancel button: Esc does not close it, only the close box does.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zabs
