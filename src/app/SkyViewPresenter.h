// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the sky view window (Track > Sky view) fed: while it is open, the state for
// the station as the poll tick left it is made once per poll tick and handed to the
// window, which repaints only when it changed. The window is created the first time
// it is asked for, at the place the settings file remembers; its place and size are
// saved when the user closes it and when the program ends with it open.

#include <QObject>
#include <QPointer>

#include "app/SkyViewWindow.h"
#include "sky/SkyViewModel.h"
#include "station/StationCore.h"

namespace zabs {

class SkyViewPresenter : public QObject, public StationListener {
  Q_OBJECT

 public:
  // `windowParent` owns the window once it is made.
  SkyViewPresenter(StationCore& core, QWidget* windowParent);
  ~SkyViewPresenter() override;

  // Shows the window (made and placed the first time), brought to the front.
  void Open();
  // Saves the place and size when the window is open (the program is ending).
  void SaveIfOpen();

  // The window, once made (tests).
  ui::SkyViewWindow* Window() const { return window_; }

  void PollTickDone() override;

 private:
  void Refresh();
  void SavePlace();

  StationCore& core_;
  QWidget* windowParent_;
  QPointer<ui::SkyViewWindow> window_;
  SkyViewModel model_;
};

}  // namespace zabs
