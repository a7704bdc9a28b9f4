// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed-point window: a place on the Earth (name, longitude positive to the
// west, latitude positive to the north) and the antenna's elevation toward it (empty:
// the horizon), with the place's distance shown below. Each field is checked when
// it is left, by the station core's rules; "Go" makes the place's bearing and the
// elevation the target.

#include <QLabel>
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
  static constexpr int kClientHeight = 151;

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
  bool ElevationLeft();
  void ShowDistance();
  bool Refused(QLineEdit* field);
  void Go();

  StationCore& core_;
  QLineEdit* name_ = nullptr;       // at most 10 characters
  QLineEdit* longitude_ = nullptr;  // degrees, + = west
  QLineEdit* latitude_ = nullptr;   // degrees, + = north
  QLineEdit* elevation_ = nullptr;  // degrees, empty = 0
  QLabel* distance_ = nullptr;      // "Dist. = 523 km" once both coordinates are taken
  QPushButton* go_ = nullptr;
  bool checking_ = false;  // a rejection's message box is open
};

}  // namespace zabs
