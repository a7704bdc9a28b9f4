// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SkyViewPresenter.h"

#include <cstdio>
#include <exception>

#include "app/Dialogs.h"
#include "settings/Settings.h"

namespace zabs {

// Listens to the station core and, after a poll tick, rebuilds the sky view's state and passes it
// to the window if that is visible. Open makes the window when there is none and refreshes it
// before showing it. Refresh and SavePlace use the window unchecked, so their callers ensure that
// it exists. The core must outlive this object, whose destructor unregisters it.
SkyViewPresenter::SkyViewPresenter(StationCore& core, QWidget* windowParent)
    : QObject(windowParent), core_(core), windowParent_(windowParent) {
  core_.AddListener(this);
}

SkyViewPresenter::~SkyViewPresenter() { core_.RemoveListener(this); }

void SkyViewPresenter::Open() {
  if (!window_) {
    window_ = new ui::SkyViewWindow(windowParent_);
    window_->RestoreGeometry(core_.SkyViewPlace());
    // Failures are caught here because an exception must not escape through Qt's signal delivery.
    connect(window_, &ui::SkyViewWindow::Closed, this, [this] {
      try {
        SavePlace();
      } catch (const std::exception& e) {
        ui::ErrorBox(windowParent_, ui::FailureText(e));
      }
    });
  }
  Refresh();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void SkyViewPresenter::SaveIfOpen() {
  if (!window_ || !window_->isVisible()) return;
  try {
    SavePlace();
  } catch (const std::exception& e) {
    // The station's own save follows at once and reports a file that cannot be
    // written; this one is only said on the terminal.
    std::fprintf(stderr, "zentavor-abs: %s\n", FailureMessage(e).c_str());
  }
}

void SkyViewPresenter::PollTickDone() {
  if (window_ && window_->isVisible()) Refresh();
}

void SkyViewPresenter::Refresh() { window_->SetState(model_.Update(core_.SkyInput(), core_.CurrentUtc())); }

void SkyViewPresenter::SavePlace() { core_.SaveSkyViewPlace(window_->CurrentGeometry()); }

}  // namespace zabs
