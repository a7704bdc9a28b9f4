// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station's settings file: "ZentavorABS.ini" in the current working directory,
// section "Zentavor ABS", 22 keys. The load fills the settings fields of
// StationState; the save writes them back, all in one replacement of the file,
// leaving every other line of the file (other sections such as "Interface", unknown
// keys, comments) as it was. The "Interface" section that chooses the parallel-port backend lives in
// the same file and is only read here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/NumberText.h"
#include "port/PortFactory.h"
#include "rotor/StationState.h"
#include "settings/IniFile.h"

namespace zabs {

inline constexpr const char* kSettingsFileName = "ZentavorABS.ini";
inline constexpr const char* kStationSection = "Zentavor ABS";
// The default place, where a station without its own stands: the fallbacks of
// "QTH-Lat." and "QTH-Lon." (46.7292 N, 11.625 E). It is no station's real place.
inline constexpr double kDefaultQthLatitude = 46.7292;
inline constexpr double kDefaultQthLongitude = -11.625;
inline constexpr const char* kInterfaceSection = "Interface";

// The process's current working directory as text. When it cannot be told (the
// folder was removed), "." so that the path stays relative to it and a save fails
// with a clear error rather than writing somewhere else.
std::string CurrentDirectoryText();

// `directory` + "/" + "ZentavorABS.ini". The separator is added without looking, so
// "/" gives "//ZentavorABS.ini", which the file system takes as "/ZentavorABS.ini".
std::string SettingsFilePath(const std::string& directory);

// --- reading values ---

// Integer settings are read with ParseIniInteger (common/NumberText.h).

// A number setting from its already cut text: the strict decimal reader. An empty
// text, a text that is not a number in full (such as "12,5") and a number beyond
// the range of a double all give 0, without any report.
double ParseSettingNumber(std::string_view text);

// --- load ---

struct StationLoadResult {
  // True when the "LPT-Port" text was exactly "LPT1" or "LPT2": LptPort was set,
  // and the LPT1/LPT2 check marks and the port component's Lpt follow it. False:
  // LptPort was left as it was, and so should the marks and the component.
  bool LptChosen = false;
  // Empty, or why an existing settings file could not be read (the defaults were
  // then taken, and a save will refuse to replace that file).
  std::string ReadProblem;
  // One sentence per number or whole-number key whose text is not one (it reads as
  // 0, or as the key's default), e.g. "[Zentavor ABS] QTH-Lat.=\"52,52\": not a
  // number with a decimal point; 0 is used".
  std::vector<std::string> Problems;
};

// Sets all 22 settings fields of `state` from the "Zentavor ABS" section of `file`;
// missing keys take their defaults. No value is range-checked; a number key that is
// not a number is listed in Problems.
StationLoadResult LoadStationSettings(const IniFile& file, StationState& state);
// The same, reading the file at `path` first.
StationLoadResult LoadStationSettings(const std::string& path, StationState& state);

// The port backend choice from the "Interface" section: keys "Driver",
// "LPT1-Device" and "LPT2-Device". A missing key or an empty value keeps the
// default of PortInterfaceSettings.
PortInterfaceSettings LoadPortInterfaceSettings(const IniFile& file);

// The interval commands "30 Sec.", "1 Min.", "2 Min" and "5 Min", in menu order,
// and their seconds; a command carries the check mark exactly when TrackInterval
// equals its seconds.
inline constexpr std::array<std::uint16_t, 4> kIntervalCommandSeconds = {30, 60, 120, 300};

// --- save ---

// The 22 keys and their value texts, in the order a save writes them.
std::vector<IniEntry> StationSettingTexts(const StationState& state);

// Writes the 22 keys into the "Zentavor ABS" section of the file at `path` and
// stores the file durably in one replacement: a crash or kill during the save leaves
// the old file or the new one, never a mix. Every other byte of the file stays as
// it was. Throws IniWriteError ("Unable to write to " + path, Reason() the step and
// the system's error) when the file cannot be written; the file is then as it was.
void SaveStationSettings(const std::string& path, const StationState& state);

// The text that reports a failure to the user: for a settings file that could not be
// written, "Unable to write to <path>" and on a second line the step and the
// system's reason in parentheses; for any other failure its what().
std::string FailureMessage(const std::exception& failure);

}  // namespace zabs
