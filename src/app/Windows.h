// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's composition: every window over one station core, created in
// the program's start order and owned by the main window (closing it ends the
// program even while another window is open). The windows talk only through the
// core and through the signals wired here; no window calls another.

#include <memory>

#include "app/MainWindow.h"

namespace zabs {

class StationAssembly;
class StationCore;

std::unique_ptr<MainWindow> CreateWindows(StationCore& core, const MainWindowSetup& setup);

// The main window's setup for an assembled station: the caption note of its backend
// (SetupForBackend; " [simulated rotator]" on a simulator of the caller's too) and
// every start-up problem, one a line, shown once after start.
MainWindowSetup SetupForStation(const StationAssembly& station);

}  // namespace zabs
