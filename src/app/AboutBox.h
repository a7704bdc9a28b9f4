// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about box: who made the program, where to reach them, and the stop key.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace zabs {

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);
  static constexpr int kDefaultLeft = 332;
  static constexpr int kDefaultTop = 302;
  // Shows the box at its default place (not centred) and waits for OK.
  void ExecAtDefaultPlace();
};

}  // namespace zabs
