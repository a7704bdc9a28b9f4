// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/StationPresence.h"

#include "settings/Settings.h"

namespace zabs {

bool StationIsSet(const IniFile& file) {
  if (!file.Existed() || !file.ReadProblem().empty()) return false;
  const auto latitude = file.ReadString(kStationSection, "QTH-Lat.");
  const auto longitude = file.ReadString(kStationSection, "QTH-Lon.");
  if (!latitude || !longitude) return false;
  // The default place written out (by a save, or the example file) is still no
  // station: a forgotten edit would track the Moon for somebody else's sky.
  return !IsDefaultPlace(ParseSettingNumber(*latitude), ParseSettingNumber(*longitude));
}

bool IsDefaultPlace(double latitude, double longitudeWest) {
  return latitude == kDefaultQthLatitude &&
         (longitudeWest == kDefaultQthLongitude || longitudeWest == kDefaultQthLongitude + 360.0);
}

bool StationIsSet(const std::string& path) { return StationIsSet(IniFile::Load(path)); }

std::string SettingsFileUnusable(const std::string& path) {
  const IniFile file = IniFile::Load(path);
  if (!file.ReadProblem().empty()) return file.ReadProblem();
  if (!file.Existed()) return "No settings file " + path;
  return std::string();
}

std::string CaptionNoteWithStation(std::string_view note, bool stationSet) {
  if (stationSet) return std::string(note);
  if (note.empty()) return std::string("  [") + kStationNotSetWords + "]";
  if (note.back() == ']') {
    return std::string(note.substr(0, note.size() - 1)) + ", " + kStationNotSetWords + "]";
  }
  return std::string(note) + " [" + kStationNotSetWords + "]";
}

}  // namespace zabs
