// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EncoderDialog.h"

#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QShowEvent>

#include "app/Dialogs.h"
#include "app/FormSize.h"
#include "app/GroupPlacement.h"

namespace zabs {

namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

EncoderDialog::EncoderDialog(StationCore& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("EncoderDialog"));
  setWindowTitle(QString::fromLatin1(kCaption));
  // Only the close box in the title bar.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setModal(false);
  setSizeGripEnabled(false);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  setFont(font);

  group_ = new QGroupBox(QStringLiteral("Encoder"), this);
  group_->setObjectName(QStringLiteral("EncoderGroup"));
  group_->setGeometry(0, 0, 153, 145);

  auto radio = [this](const char* caption, QRect place) {
    auto* r = new QRadioButton(QString::fromLatin1(caption), group_);
    r->setObjectName(QString::fromLatin1(caption).remove(QLatin1Char('-')) + QStringLiteral("Radio"));
    r->setGeometry(place);
    connect(r, &QRadioButton::clicked, this, [this] { CodeChosen(); });
    return r;
  };
  // Radio buttons with the same parent form one exclusive group.
  binary_ = radio("Binary", {8, 16, 57, 17});
  gray_ = radio("Gray", {8, 32, 49, 17});
  grayExcess_ = radio("Gray-Excess", {8, 48, 89, 17});
  bcd360_ = radio("BCD360", {88, 16, 62, 17});
  gray_->setChecked(true);

  reverse_ = new QCheckBox(QStringLiteral("Reverse"), group_);
  reverse_->setObjectName(QStringLiteral("ReverseCheckBox"));
  reverse_->setGeometry(8, 72, 65, 17);

  apply_ = new QPushButton(QStringLiteral("apply"), group_);
  apply_->setObjectName(QStringLiteral("ApplyButton"));
  apply_->setGeometry(104, 64, 41, 25);
  apply_->setAutoDefault(false);
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });

  auto* pulsesLabel = new QLabel(QStringLiteral("Puls  / 360 = "), group_);
  pulsesLabel->setObjectName(QStringLiteral("PulsesLabel"));
  // Both captions reach to their fields, so that no font cuts their last letters.
  pulsesLabel->setGeometry(8, 96, 80, 13);
  pulses_ = new QLineEdit(group_);
  pulses_->setGeometry(88, 96, 57, 17);
  excessLabel_ = new QLabel(QStringLiteral("Excess Value = "), group_);
  excessLabel_->setObjectName(QStringLiteral("ExcessLabel"));
  excessLabel_->setGeometry(8, 120, 80, 13);
  excess_ = new QLineEdit(group_);
  excess_->setGeometry(88, 120, 57, 17);
  ui::FitRowsIntoGroup(*group_, 16);
  for (QLineEdit* e : {pulses_, excess_}) {
    e->setObjectName(e == pulses_ ? QStringLiteral("PulsesField") : QStringLiteral("ExcessField"));
    e->installEventFilter(this);
  }

  // The tab order, as it always has been.
  QWidget* const tabOrder[] = {gray_, grayExcess_, binary_, pulses_, excess_, reverse_, apply_, bcd360_};
  for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
    setTabOrder(tabOrder[i], tabOrder[i + 1]);
  }

  move(kDefaultLeft, kDefaultTop);
  HoldSize();
}

QRadioButton* EncoderDialog::RadioFor(EncoderCode code) const {
  switch (code) {
    case EncoderCode::Binary: return binary_;
    case EncoderCode::Gray: return gray_;
    case EncoderCode::GrayExcess: return grayExcess_;
    case EncoderCode::Bcd360: return bcd360_;
  }
  return gray_;
}

EncoderCode EncoderDialog::CheckedCode() const {
  if (binary_->isChecked()) return EncoderCode::Binary;
  if (grayExcess_->isChecked()) return EncoderCode::GrayExcess;
  if (bcd360_->isChecked()) return EncoderCode::Bcd360;
  return EncoderCode::Gray;
}

void EncoderDialog::OpenFor(EncoderAxis axis) {
  const EncoderDialogFill fill = core_.EncoderFill(axis);
  group_->setTitle(QString::fromLatin1(fill.GroupCaption));
  // An axis without a code leaves the radio buttons as they were.
  if (fill.CheckedCode) RadioFor(*fill.CheckedCode)->setChecked(true);
  reverse_->setChecked(fill.Reverse);
  pulses_->setText(Qs(fill.PulsesText));
  excess_->setText(Qs(fill.ExcessText));
  excess_->setEnabled(fill.ExcessEnabled);
  excessLabel_->setEnabled(fill.ExcessEnabled);
  // A dialog that is not open comes up at its default place each time; an open one
  // is filled anew where the user has put it.
  if (!isVisible()) move(kDefaultLeft, kDefaultTop);
  show();
  raise();
  activateWindow();
}

void EncoderDialog::PulsesLeft() {
  pulses_->setText(Qs(PulsesFieldAfterExit(pulses_->text().toStdString())));
}

void EncoderDialog::ExcessLeft() {
  excess_->setText(Qs(ExcessFieldAfterExit(excess_->text().toStdString())));
}

bool EncoderDialog::DropsKey(QKeyEvent* event) {
  // Only typed characters are filtered. Keys that type nothing (arrows, Home, End,
  // Delete) edit the field as usual, and Tab moves on through the dialog.
  const int key = event->key();
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete) return false;
  const QString text = event->text();
  if (text.isEmpty()) return false;
  const char32_t typed = text.toUcs4().value(0);
  return !EncoderFieldKeyAccepted(typed);
}

void EncoderDialog::CodeChosen() {
  const EncoderCodeChoice choice = ChooseEncoderCode(CheckedCode());
  excess_->setEnabled(choice.ExcessEnabled);
  excessLabel_->setEnabled(choice.ExcessEnabled);
  if (choice.ExcessText) excess_->setText(Qs(*choice.ExcessText));
}

void EncoderDialog::Apply() {
  // A click with the mouse moves the focus to the button first, which runs the
  // exit check of the field that had it; a click by keyboard or by program does
  // not, so both checks run here. They leave a checked field as it is.
  PulsesLeft();
  ExcessLeft();
  const EncoderDialogValues values{CheckedCode(), reverse_->isChecked(), pulses_->text().toStdString(),
                                   excess_->text().toStdString()};
  // What the encoder word cannot hold is refused as every other bad entry is; the
  // axis keeps its encoder.
  if (!core_.EncoderProblem(group_->title().toStdString(), values).empty()) {
    ui::WarningBox(this, QString::fromLatin1(kInputErrorText));
    pulses_->setFocus(Qt::OtherFocusReason);
    return;
  }
  core_.ApplyEncoder(group_->title().toStdString(), values);
}

void EncoderDialog::HoldSize() {
  if (holdingSize_) return;
  holdingSize_ = true;
  ui::HoldOuterSize(*this, QSize(kOuterWidth, kOuterHeight));
  holdingSize_ = false;
}

bool EncoderDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pulses_ || watched == excess_) {
    if (event->type() == QEvent::KeyPress && DropsKey(static_cast<QKeyEvent*>(event))) {
      return true;  // the character is dropped
    }
    if (event->type() == QEvent::FocusOut) {
      // Only a move to another control of the dialog leaves the field; switching
      // to another window or opening the field's context menu does not.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        if (watched == pulses_)
          PulsesLeft();
        else
          ExcessLeft();
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void EncoderDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  HoldSize();
}

void EncoderDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The frame is known once the window is shown; the outer size includes it.
  HoldSize();
}

void EncoderDialog::keyPressEvent(QKeyEvent* event) {
  // The dialog has no Cancel button: Esc does not close it, only the close box does.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zabs
