// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The configuration table: a read-only view of the port in use and twelve numeric
// settings, from the station core's copy taken when the Config menu last opened, and
// below them the motion guards' settings in force.
// The core fills the texts when the window opens and changes them while it is open
// as the prompts, the locator entry and the port choice take effect.

#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <array>

#include "station/StationCore.h"

namespace zabs {

class ConfigTableWindow : public QWidget, public StationListener {
  Q_OBJECT

 public:
  explicit ConfigTableWindow(StationCore& core, QWidget* parent = nullptr);
  ~ConfigTableWindow() override;

  static constexpr const char* kCaption = "Config Table";
  static constexpr int kOuterWidth = 155;
  static constexpr int kOuterHeight = 483;
  static constexpr int kDefaultLeft = 53;
  static constexpr int kDefaultTop = 143;

  // Shows the window; a window that is not open comes up at its default place,
  // wherever it stood when it was last closed. An open one stays where it is (and
  // is not filled again).
  void ShowAtDefaultPlace();

  // StationListener
  void ViewChanged() override;
  void WindowRequested(WindowRequest request) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();

  StationCore& core_;
  QLabel* port_ = nullptr;
  std::array<QLabel*, kCfgRowCount> values_{};
  std::array<QLabel*, kMotionFieldCount> motion_{};
  bool holdingSize_ = false;
};

}  // namespace zabs
