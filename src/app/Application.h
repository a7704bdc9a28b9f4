#pragma once
// The application object and the process-level safety nets: an exception escaping
// an event handler is shown in the toolkit's error box instead of ending the
// program; SIGINT, SIGTERM and SIGHUP close the main window the normal way (so the
// shut-down sequence runs); a crash signal switches the motor lines off before the
// process dies.

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace zabs {

class PortBus;

class ZentavorApplication : public QApplication {
  Q_OBJECT
 public:
  ZentavorApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Installs the signal handlers. `window` is closed on a termination signal; `bus`
// gets its emergency stop on a crash signal. Call once; `bus` must outlive the
// handlers (RemoveSignalHandlers restores the defaults).
void InstallSignalHandlers(QWidget* window, PortBus* bus);
void RemoveSignalHandlers();

}  // namespace zabs
