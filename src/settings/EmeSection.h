// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Section "EME" of the settings file: the DX station the Moon's day is planned with,
// and the lowest elevation at which both stations count the Moon as usable.
//
//   [EME]
//   DxLocator=IO91WM   the DX station's Maidenhead locator, six characters or the
//                      four of a grid square (IO91: its centre), any case;
//                      missing or empty: no DX station
//   MinElevation=5     degrees, -5 to 85; missing: 5
//
// A value that cannot be used takes the default and is reported as a problem that
// names the key, as in the [Astronomy] section. The Config menu's "DX Locator"
// prompt judges its entry with AcceptDxLocatorEntry and saves with SaveEmeSettings.
// The values themselves (EmeSettings, DxPosition) are astro/EmeSettings.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "astro/EmeSettings.h"
#include "astro/LocatorPosition.h"
#include "settings/IniFile.h"

namespace zabs {

inline constexpr const char* kEmeSection = "EME";

// The DX locator prompt's box.
inline constexpr const char* kDxLocatorCaption = "DX Locator";
inline constexpr const char* kDxLocatorPrompt = "DX station's locator (6 or 4 characters, empty: none)";

struct EmeLoad {
  EmeSettings Settings;
  // One sentence per unusable value, e.g. "[EME] MinElevation=\"90\": degrees from -5 to 85".
  std::vector<std::string> Problems;
};

EmeLoad LoadEmeSettings(const IniFile& file);
EmeLoad LoadEmeSettings(const std::string& path);

// Writes DxLocator and MinElevation into the "EME" section of the file at `path` in
// one replacement, leaving every other line as it is. Throws IniWriteError when the
// file cannot be written.
void SaveEmeSettings(const std::string& path, const EmeSettings& settings);

// A DX locator as typed: blanks around it are dropped and letters turned to upper
// case; it must then be a proper six- or four-character Maidenhead locator: field
// letters A to R, square digits 0 to 9, sub-square letters A to X. Gives the
// locator in upper case, or nothing.
std::optional<std::string> NormaliseDxLocator(std::string_view text);

struct DxLocatorOutcome {
  bool Accepted = false;
  // For an accepted entry: the locator to keep (upper case, or empty for "no DX
  // station"), and the DX station's position when there is one.
  std::string Locator;
  std::optional<LocatorPosition> Position;
};

// The DX locator prompt's entry: an empty (or blank) text removes the DX station, a
// proper locator (NormaliseDxLocator) sets it; anything else is refused (the caller
// shows "InputError!" and keeps the old one).
DxLocatorOutcome AcceptDxLocatorEntry(std::string_view typed);

}  // namespace zabs
