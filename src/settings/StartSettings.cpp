// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/StartSettings.h"

#include "settings/Settings.h"

namespace zabs {

StartSettings ReadStartSettings(const std::string& directory) {
  return ReadStartSettingsFile(SettingsFilePath(directory));
}

StartSettings ReadStartSettingsFile(const std::string& path) {
  const IniFile file = IniFile::Load(path);
  StartSettings start;
  start.Interface = LoadPortInterfaceSettings(file);
  StationState scratch;
  const StationLoadResult loaded = LoadStationSettings(file, scratch);
  start.LptPort = loaded.LptChosen ? scratch.LptPort : 1;
  start.ReadProblem = loaded.ReadProblem;
  return start;
}

}  // namespace zabs
