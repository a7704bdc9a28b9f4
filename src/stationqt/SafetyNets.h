// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-level safety nets of both programs (the window program and the
// headless station):
// - a termination signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT, and every other signal
//   whose default action would end the process: SIGUSR1, SIGUSR2, SIGALRM,
//   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGSTKFLT, SIGPWR, the real-time signals)
//   ends the program the normal way, through its shut-down, on the event loop, even
//   while a modal box is open; a second one, should the first hang, switches the
//   motor lines off and ends the process at once;
// - SIGPIPE and SIGXFSZ are ignored: the write that met a closed socket or the file
//   size limit fails with an error its caller reports;
// - a stop signal (SIGTSTP, Ctrl+Z; SIGTTIN, SIGTTOU) switches every motor line off
//   before the process stops; after SIGCONT the lines stay off until the station
//   decides afresh (SafetyTargets::Resumed);
// - a crash signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP), or
//   std::terminate, switches the motor lines off before the process dies;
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
  // Switched off by a crash signal, a stop signal, a second termination signal and
  // exit(). Must outlive the targets (ClearSafetyTargets before it goes).
  PortBus* Bus = nullptr;
  // Called on the event loop's thread when a termination signal has come: the
  // shut-down without any modal box, then the end of the event loop. Needs an
  // application object.
  std::function<void(int signal)> EndBySignal;
  // Called within an exit() that skips the shut-down: lines off, settings saved,
  // no toolkit call that needs the display.
  std::function<void()> AbruptExit;
  // Called on the event loop's thread after the program was continued from a stop
  // signal (or a stop signal did not stop it): every motor line was switched off
  // for the stop, so the station must forget the word it last wrote and decide
  // afresh at its next poll tick. Needs an application object.
  std::function<void()> Resumed{};
};
void SetSafetyTargets(SafetyTargets targets);
// Back to no targets; a termination signal then waits again.
void ClearSafetyTargets();

}  // namespace zabs
