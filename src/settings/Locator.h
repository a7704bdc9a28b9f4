// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The QTH locator entry: the station's position from a six-character Maidenhead
// locator, set to the centre of the locator's sub-square (the maths and the
// character codes are astro/LocatorPosition.h).
//
// Texts are UTF-8; lengths and cuts count characters (code points), not bytes, so a
// non-ASCII character counts as one character with the code 0.

#include <string>
#include <string_view>

#include "astro/LocatorPosition.h"
#include "rotor/StationState.h"

namespace zabs {

inline constexpr const char* kLocatorCaption = "Input QTH-Locator";
inline constexpr const char* kLocatorPrompt = "";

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
