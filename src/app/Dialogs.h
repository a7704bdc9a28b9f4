// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal boxes of the program behind replaceable hooks, so that window tests can
// answer them without a modal loop.

#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

namespace zabs::ui {

// The standard input box: caption, prompt, default text. OK returns the typed
// text; Cancel, Esc or closing the box returns the default text.
using InputBoxHook =
    std::function<QString(const QString& caption, const QString& prompt, const QString& defaultText)>;
// A message box: warning ("Warning" title, one OK button) or the toolkit's error
// report for an unexpected failure.
enum class MessageKind { Warning, Error, Information };
using MessageBoxHook = std::function<void(MessageKind kind, const QString& text)>;
// A question with Yes and No: true for Yes.
using QuestionBoxHook = std::function<bool(const QString& caption, const QString& text)>;

QString InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText);
void WarningBox(QWidget* parent, const QString& text);
void ErrorBox(QWidget* parent, const QString& text);
void InformationBox(QWidget* parent, const QString& text);
// Asks `text` under `caption`; true when the user answers Yes (No is the default).
bool QuestionBox(QWidget* parent, const QString& caption, const QString& text);

// The text for the error box of a failure caught in a handler (FailureMessage: a
// settings file that cannot be written comes with the system's reason).
QString FailureText(const std::exception& failure);

// Install hooks (an empty function restores the real boxes).
void SetInputBoxHook(InputBoxHook hook);
void SetMessageBoxHook(MessageBoxHook hook);
void SetQuestionBoxHook(QuestionBoxHook hook);

}  // namespace zabs::ui
