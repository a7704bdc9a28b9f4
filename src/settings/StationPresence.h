// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the station has been set: a settings file holding the station's place.
// Until then the window program says so in its caption, next to what the port is.

#include <string>
#include <string_view>

#include "settings/IniFile.h"

namespace zabs {

// The station counts as set when the settings file exists, could be read and holds
// both keys of the station's place, "QTH-Lat." and "QTH-Lon.", in its
// "Zentavor ABS" section (every save of the station writes them), and they are not
// the default place (which a save at exit writes too, and the example file holds).
// A missing file, an unreadable one, one with neither or only one of them, or the
// default place: not set.
bool StationIsSet(const IniFile& file);
// Whether a place (longitude west positive, either range) is the default place.
bool IsDefaultPlace(double latitude, double longitudeWest);
bool StationIsSet(const std::string& path);

// Why a settings file named by the user cannot be used, or empty when it exists and
// can be read: "No settings file <path>" or the read problem ("Unable to read ...").
std::string SettingsFileUnusable(const std::string& path);

// The words of the caption note for a station not set.
inline constexpr const char* kStationNotSetWords = "station not set";

// The caption note with the station's state added: unchanged for a station that is
// set; otherwise "  [station not set]" for an empty note, and the words added inside
// a note's brackets ("  [simulated rotator]" gives "  [simulated rotator, station not
// set]"). A note without closing bracket gets the words in brackets after it.
std::string CaptionNoteWithStation(std::string_view note, bool stationSet);

}  // namespace zabs
