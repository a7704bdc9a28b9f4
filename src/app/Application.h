// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's application object: an exception escaping an event handler
// is shown in an error box over the main window instead of ending the program; once
// the main window has closed it goes to standard error, so no box can keep the
// program alive. (The signal and exit handlers are in stationqt/SafetyNets.h.)

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace zabs {

class ZentavorApplication : public QApplication {
  Q_OBJECT
 public:
  ZentavorApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // The window whose child an error box is; while it is not shown, failures go to
  // standard error.
  void SetMainWindow(QWidget* window) { mainWindow_ = window; }

 private:
  // Never throws: a box, or standard error when there is no window or no memory.
  void ReportFailure(const QString& text) noexcept;
  QPointer<QWidget> mainWindow_;
};

}  // namespace zabs
