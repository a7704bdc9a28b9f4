// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-level safety nets of both programs (the window program and the
// headless station):
// - a termination signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) ends the program the
//   normal way, through its shut-down, on the event loop, even while a modal box is
//   open; a second one, should the first hang, switches the motor lines off and ends
//   the process at once;
// - a crash signal, or std::terminate, switches the motor lines off before the
//   process dies;
// - an exit() that skips the shut-down (a library giving up, as Qt's X11 connection
//   does when the display goes away) still switches the lines off and saves.

#include <functional>

namespace zabs {

class PortBus;

// Installs the signal handlers, the exit handler and the terminate handler. Called
// first thing in main(), before anything could switch a motor line on, so that no
// signal finds the default action in place; a termination signal that comes before
// SetSafetyTargets names a way to end waits for it. Idempotent.
void InstallSafetyNets();

// What the safety nets act on. Each may be empty (not there yet, or no more).
struct SafetyTargets {
  // Switched off by a crash signal, a second termination signal and exit(). Must
  // outlive the targets (ClearSafetyTargets before it goes).
  PortBus* Bus = nullptr;
  // Called on the event loop's thread when a termination signal has come: the
  // shut-down without any modal box, then the end of the event loop. Needs an
  // application object.
  std::function<void(int signal)> EndBySignal;
  // Called within an exit() that skips the shut-down: lines off, settings saved,
  // no toolkit call that needs the display.
  std::function<void()> AbruptExit;
};
void SetSafetyTargets(SafetyTargets targets);
// Back to no targets; a termination signal then waits again.
void ClearSafetyTargets();

}  // namespace zabs
