// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sky view window: a modeless window that draws the state it is given
// (sky/SkyViewState.h) and nothing else. Its owner makes the state once per poll
// tick (SkyViewModel::Update) and hands it over with SetState; the window repaints
// only when the state differs from the one it shows, at most once per hand-over.
// Its place and size are kept in the settings file's [Sky View] section by the
// owner: RestoreGeometry when it is first shown, CurrentGeometry to save.

#include <QWidget>

#include "settings/SkyViewSection.h"
#include "sky/SkyViewState.h"

namespace zabs::ui {

class SkyViewWindow : public QWidget {
  Q_OBJECT

 public:
  explicit SkyViewWindow(QWidget* parent = nullptr);

  static constexpr const char* kTitle = "Sky view";

  // Shows `state` from the next paint on. Returns false, and schedules no paint, when
  // it equals the state shown.
  bool SetState(const SkyViewState& state);
  const SkyViewState& State() const { return state_; }

  // Puts the window at `geometry` (outer top-left, inside size), kept reachable on
  // the screens there are now (FitOnScreens).
  void RestoreGeometry(const SkyViewGeometry& geometry);
  // The place and size to remember.
  SkyViewGeometry CurrentGeometry() const;

  // Paint events handled so far.
  int PaintCount() const { return paints_; }

 signals:
  // The user closed the window: its owner stops making states and saves the place.
  void Closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  SkyViewState state_;
  int paints_ = 0;
};

}  // namespace zabs::ui
