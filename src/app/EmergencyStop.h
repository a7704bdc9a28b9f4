// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emergency stop key: Esc, and the Space bar when no text field has the focus,
// stop tracking, parking and manual drive at once (StationCore::EmergencyStop) in
// every window of the program: the main window, its windows and dialogs, the
// message and input boxes, and any window added later, without a line of its own.
//
// It is one event filter on the application, made once over the station core by
// InstallEmergencyStop (CreateWindows does it) and removed with its owner. Esc
// still does what it did in the window (a dialog closes); a Space that stops is
// taken, so it does not also press a button; a Space typed into a text field is a
// space, not a stop.

#include <QObject>

namespace zabs {

class StationCore;

namespace ui {

class EmergencyStopKeys : public QObject {
  Q_OBJECT
 public:
  EmergencyStopKeys(StationCore& core, QObject* owner);
  ~EmergencyStopKeys() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StationCore& core_;
};

// Esc and Space stop the station in every window of the application from now on,
// for as long as `owner` lives (the main window).
void InstallEmergencyStop(StationCore& core, QObject* owner);

// A widget where Space types a character: a line edit, an editable text area or
// combo box, a spin box (or a part of one).
bool TypesText(const QWidget* widget);

}  // namespace ui
}  // namespace zabs
