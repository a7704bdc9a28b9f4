// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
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
}  // namespace

void SetInputBoxHook(InputBoxHook hook) { InputHook() = std::move(hook); }
void SetMessageBoxHook(MessageBoxHook hook) { MessageHook() = std::move(hook); }

QString InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText) {
  if (InputHook()) return InputHook()(caption, prompt, defaultText);
  bool ok = false;
  const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, defaultText, &ok);
  return ok ? text : defaultText;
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

}  // namespace zabs::ui
