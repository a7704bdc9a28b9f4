// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A position from a six-character Maidenhead locator: the centre of the locator's
// sub-square (1/12 degree wide, 1/24 degree high). Latitude is north positive;
// longitude is WEST positive in the range 0 to 360 (11.625 degrees east becomes
// 348.375), as the rest of the program holds it. The entry of the station's own
// locator (its prompt and texts) is settings/Locator.h.
//
// Texts are UTF-8; lengths and cuts count characters (code points), not bytes, so a
// non-ASCII character counts as one character with the code 0.

#include <optional>
#include <string_view>
#include <vector>

namespace zabs {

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

// A DX station's grid as EME exchanges give it: six characters (the sub-square's
// centre, as LocatorToPosition) or four (the centre of the 2 x 1 degree square).
// Proper upper-case Maidenhead characters are expected; nothing for other lengths.
std::optional<LocatorPosition> GridCentre(std::string_view locator);

// One character of UTF-8 text: its code and the byte offset just after it.
struct LocatorCharacter {
  char32_t Code;
  std::size_t End;
};

// Splits UTF-8 text into characters. A byte that does not start a well-formed
// sequence counts as one character of its own (with a code above 127, so 0 for
// LocatorCharCode).
std::vector<LocatorCharacter> SplitLocatorCharacters(std::string_view text);

}  // namespace zabs
