// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The QTH locator entry: the station's position from a six-character Maidenhead
// locator, set to the centre of the locator's sub-square (1/12 degree wide, 1/24
// degree high). Latitude is north positive; longitude is WEST positive in the range
// 0 to 360 (11.625 degrees east becomes 348.375), as the rest of the program holds it.
//
// Texts are UTF-8; lengths and cuts count characters (code points), not bytes, so a
// non-ASCII character counts as one character with the code 0.

#include <optional>
#include <string>
#include <string_view>

#include "rotor/StationState.h"

namespace zabs {

inline constexpr const char* kLocatorCaption = "Input QTH-Locator";
inline constexpr const char* kLocatorPrompt = "";

// The character's ASCII code when it lies from "0" to "Z" (48 to 90: the digits,
// ":;<=>?@" and the upper-case letters), else 0.
unsigned LocatorCharCode(char32_t c);

struct LocatorPosition {
  double Latitude;   // degrees, north positive
  double Longitude;  // degrees, west positive, 0..360 for proper locators
};

// The centre of the sub-square of six characters as given (no case folding; each
// character outside "0".."Z" counts as 0, no check of the Maidenhead ranges):
//   east E = 20·k1 + 2·k3 + k5/12 − 1581.375, plus 360 when below 0;
//   latitude = 10·k2 + k4 + k6/24 − 790.6875;  longitude = 360 − E.
// Nothing when the text is not exactly six characters long.
std::optional<LocatorPosition> LocatorToPosition(std::string_view locator);

struct LocatorOutcome {
  bool Accepted = false;
  // For an accepted entry, the texts for the table window's latitude label
  // and longitude rows, set only while it is open.
  std::string LatitudeLabelText;
  std::string LongitudeLabelText;
};

// The whole entry after the input box closed (Cancel returns the default,
// `locatorText`): the returned text is cut to 7 characters and kept in `locatorText`
// as the next default whatever it holds. Unless it is exactly 6 characters long the
// entry is refused (the caller shows "InputError!"); else its letters a to z are
// turned to upper case in `locatorText` and QthLatitude and QthLongitude are set.
// The table window's snapshot is not touched.
LocatorOutcome ApplyLocatorEntry(std::string_view typed, std::string& locatorText, StationState& state);

}  // namespace zabs
