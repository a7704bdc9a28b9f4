// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The port test window (Config > "Port test..."): after every poll tick the five
// lines of each select group, the encoder words and the readings as the main window
// shows them; and a button for each of the six motor lines that holds that one line
// on while it is pressed. The buttons go to the station core (PortTestLineDown /
// PortTestLineUp), never to the port: the guards decide, and the status line the
// window shows says why a held line stays off. The content is PortTestView
// (station/PortTest.h); the window only renders it.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "station/PortTest.h"
#include "station/StationCore.h"

namespace zabs {

class PortTestWindow : public QWidget, public StationListener {
  Q_OBJECT

 public:
  explicit PortTestWindow(StationCore& core, QWidget* parent = nullptr);
  ~PortTestWindow() override;

  static constexpr const char* kCaption = "Port test";

  // Shows the window (non-modal) and brings it to the front.
  void Open();

  // StationListener
  void PollTickDone() override;
  void ViewChanged() override;

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void Render();

  StationCore& core_;
  std::array<QLabel*, kPortTestGroups.size()> captions_{};
  std::array<std::array<QLabel*, 5>, kPortTestGroups.size()> bits_{};
  QLabel* azWord_ = nullptr;
  QLabel* elWord_ = nullptr;
  QLabel* az_ = nullptr;
  QLabel* el_ = nullptr;
  std::array<QPushButton*, kPortTestLines.size()> lines_{};
  QLabel* lineText_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace zabs
