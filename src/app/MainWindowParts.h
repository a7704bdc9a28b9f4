// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small pieces the main window's files share: its client area's size and colours, and
// the label and command helpers.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <exception>
#include <string>

#include "app/Dialogs.h"

namespace zabs::mainwindow {

inline constexpr int kClientWidth = 346;
inline constexpr int kClientHeight = 186;
inline const QColor kNavy(0, 0, 128);
inline const QColor kMaroon(128, 0, 0);

inline QString Qs(const std::string& s) { return QString::fromStdString(s); }

inline void SetText(QLabel* label, const std::string& text) {
  const QString q = Qs(text);
  if (label->text() != q) label->setText(q);
}

inline void SetColor(QLabel* label, const QColor& color) {
  if (label->palette().color(QPalette::WindowText) == color) return;
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
}

inline void SetBold(QWidget* w, bool bold) {
  QFont f = w->font();
  if (f.bold() == bold) return;
  f.setBold(bold);
  w->setFont(f);
}

// Runs a command's handler; an unexpected failure is shown in the toolkit's error
// box and ends only that command.
template <typename F>
auto Guarded(QWidget* window, F handler) {
  return [window, handler] {
    try {
      handler();
    } catch (const std::exception& e) {
      ui::ErrorBox(window, ui::FailureText(e));
    }
  };
}

}  // namespace zabs::mainwindow
