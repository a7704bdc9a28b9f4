// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MotionDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Dialogs.h"
#include "settings/Prompts.h"

namespace zabs {

MotionDialog::MotionDialog(StationCore& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("MotionDialog"));
  setWindowTitle(QString::fromLatin1(kMotionDialogCaption));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setModal(false);

  auto* form = new QFormLayout;
  for (std::size_t i = 0; i < kMotionFieldCount; ++i) {
    const MotionField& field = kMotionFields[i];
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(field.Key) + QStringLiteral("Field"));
    // The range in words, and the settings file's key for those who edit the file.
    edit->setToolTip(QString::fromStdString(MotionValueRange(field.Key)) + QStringLiteral(" [Motion] ") +
                     QString::fromLatin1(field.Key));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0-9,30-39,50-59")));
    form->addRow(QString::fromUtf8(field.Caption), edit);
    fields_[i] = edit;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("MotionButtons"));
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MotionDialog::Open() {
  const MotionTexts texts = MotionFieldTexts(core_.Motion());
  for (std::size_t i = 0; i < kMotionFieldCount; ++i) fields_[i]->setText(QString::fromStdString(texts[i]));
  show();
  raise();
  activateWindow();
  fields_[0]->setFocus(Qt::OtherFocusReason);
}

void MotionDialog::Accept() {
  MotionTexts typed;
  for (std::size_t i = 0; i < kMotionFieldCount; ++i) typed[i] = fields_[i]->text().toStdString();
  MotionEntryOutcome outcome;
  try {
    outcome = core_.ApplyMotion(typed);
  } catch (const std::exception& e) {
    // Taken, but the settings file could not be written.
    ui::ErrorBox(this, ui::FailureText(e));
    accept();
    return;
  }
  if (!outcome.Accepted) {
    ui::WarningBox(this, QString::fromLatin1(kInputErrorText));
    QLineEdit* bad = fields_[outcome.FirstBadField];
    bad->setFocus(Qt::OtherFocusReason);
    bad->selectAll();
    return;
  }
  accept();
}

}  // namespace zabs
