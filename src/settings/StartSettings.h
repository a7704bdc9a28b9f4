// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program start needs from the settings file before the main window
// exists: how to reach the parallel port and which port the station uses.

#include <string>

#include "port/PortFactory.h"

namespace zabs {

struct StartSettings {
  PortInterfaceSettings Interface;
  int LptPort = 1;
  // Empty, or why an existing settings file could not be read.
  std::string ReadProblem;
};

// Reads the settings file in `directory` (a missing file gives the defaults).
StartSettings ReadStartSettings(const std::string& directory);
// The same from the settings file at `path`.
StartSettings ReadStartSettingsFile(const std::string& path);

}  // namespace zabs
