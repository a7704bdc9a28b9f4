// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed-point window: a place on the Earth (name, longitude positive to the
// west, latitude positive to the north). Each coordinate is checked when its field
// is left, by the station core's rules; "Go" makes the place's direction the target.

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "station/StationCore.h"

namespace zabs {

class FixedPointWindow : public QWidget, public StationListener {
  Q_OBJECT

 public:
  explicit FixedPointWindow(StationCore& core, QWidget* parent = nullptr);
  ~FixedPointWindow() override;

  static constexpr int kDefaultLeft = 259;
  static constexpr int kDefaultTop = 177;

  // Shows the window at its default place.
  void ShowAtDefaultPlace();

  // StationListener
  void WindowRequested(WindowRequest request) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void NameLeft();
  // The checks run when a field is left; they answer whether the value was taken.
  bool LongitudeLeft();
  bool LatitudeLeft();
  bool Refused(QLineEdit* field);
  void Go();

  StationCore& core_;
  QLineEdit* name_ = nullptr;       // at most 10 characters
  QLineEdit* longitude_ = nullptr;  // degrees, + = west
  QLineEdit* latitude_ = nullptr;   // degrees, + = north
  QPushButton* go_ = nullptr;
  bool checking_ = false;  // a rejection's message box is open
};

}  // namespace zabs
