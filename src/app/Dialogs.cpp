// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include "settings/Settings.h"

namespace zabs::ui {
namespace {
InputBoxHook& InputHook() {
  static InputBoxHook hook;
  return hook;
}
MessageBoxHook& MessageHook() {
  static MessageBoxHook hook;
  return hook;
}
QuestionBoxHook& QuestionHook() {
  static QuestionBoxHook hook;
  return hook;
}
}  // namespace

void SetInputBoxHook(InputBoxHook hook) { InputHook() = std::move(hook); }
void SetMessageBoxHook(MessageBoxHook hook) { MessageHook() = std::move(hook); }
void SetQuestionBoxHook(QuestionBoxHook hook) { QuestionHook() = std::move(hook); }

QString InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText) {
  if (InputHook()) return InputHook()(caption, prompt, defaultText);
  // The caption also heads the box's text: a title bar too narrow for it (or a
  // window manager that shortens it) would leave the AZ and EL prompts of the same
  // range looking alike. The box is wide enough for the caption in the title too.
  QInputDialog dialog(parent);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(QStringLiteral("<b>%1</b><br>%2").arg(caption.toHtmlEscaped(), prompt.toHtmlEscaped()));
  dialog.setTextValue(defaultText);
  // The box's layout sets its least size from its contents: the text's width is
  // what makes it wide enough.
  const QFontMetrics metrics(dialog.font());
  if (auto* label = dialog.findChild<QLabel*>()) {
    label->setMinimumWidth(std::max(260, metrics.horizontalAdvance(caption) * 3 / 2 + 100));
  }
  if (dialog.exec() != QDialog::Accepted) return defaultText;
  return dialog.textValue();
}

static void Show(QWidget* parent, MessageKind kind, const QString& text) {
  if (MessageHook()) {
    MessageHook()(kind, text);
    return;
  }
  switch (kind) {
    case MessageKind::Warning:
      QMessageBox::warning(parent, QStringLiteral("Warning"), text, QMessageBox::Ok);
      break;
    case MessageKind::Error:
      QMessageBox::critical(parent, QApplication::applicationName(), text, QMessageBox::Ok);
      break;
    case MessageKind::Information:
      QMessageBox::information(parent, QApplication::applicationName(), text, QMessageBox::Ok);
      break;
  }
}

QString FailureText(const std::exception& failure) { return QString::fromStdString(FailureMessage(failure)); }

void WarningBox(QWidget* parent, const QString& text) { Show(parent, MessageKind::Warning, text); }
void ErrorBox(QWidget* parent, const QString& text) { Show(parent, MessageKind::Error, text); }
void InformationBox(QWidget* parent, const QString& text) { Show(parent, MessageKind::Information, text); }

bool QuestionBox(QWidget* parent, const QString& caption, const QString& text) {
  if (QuestionHook()) return QuestionHook()(caption, text);
  return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

}  // namespace zabs::ui
