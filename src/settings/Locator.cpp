// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Locator.h"

#include <vector>

#include "common/NumberText.h"

namespace zabs {

namespace {

constexpr std::size_t kLocatorTextLength = 7;
constexpr std::size_t kLocatorLength = 6;

struct Character {
  char32_t code;
  std::size_t end;  // byte offset just after the character
};

// Splits UTF-8 text into characters. A byte that does not start a well-formed
// sequence counts as one character of its own (with a code above 127, so 0 here).
std::vector<Character> SplitCharacters(std::string_view text) {
  std::vector<Character> chars;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t code = lead;
    if (lead >= 0xC2 && lead <= 0xF4) {
      const std::size_t want = lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
      bool ok = i + want <= text.size();
      char32_t value = lead & (lead < 0xE0 ? 0x1Fu : (lead < 0xF0 ? 0x0Fu : 0x07u));
      for (std::size_t k = 1; ok && k < want; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        ok = (next & 0xC0) == 0x80;
        value = (value << 6) | (next & 0x3Fu);
      }
      if (ok) {
        length = want;
        code = value;
      }
    }
    i += length;
    chars.push_back({code, i});
  }
  return chars;
}

}  // namespace

unsigned LocatorCharCode(char32_t c) { return (c >= U'0' && c <= U'Z') ? static_cast<unsigned>(c) : 0u; }

std::optional<LocatorPosition> LocatorToPosition(std::string_view locator) {
  const std::vector<Character> chars = SplitCharacters(locator);
  if (chars.size() != kLocatorLength) return std::nullopt;
  double k[kLocatorLength];
  for (std::size_t i = 0; i < kLocatorLength; ++i) k[i] = LocatorCharCode(chars[i].code);
  // The constants fold the codes of "A" (65) and "0" (48), the half sub-square and
  // the offsets of 180 and 90 degrees into one number each.
  double east = 20.0 * k[0] + 2.0 * k[2] + k[4] / 12.0 - 1581.375;
  if (east < 0) east += 360.0;
  LocatorPosition position;
  position.Latitude = 10.0 * k[1] + k[3] + k[5] / 24.0 - 790.6875;
  position.Longitude = 360.0 - east;
  return position;
}

LocatorOutcome ApplyLocatorEntry(std::string_view typed, std::string& locatorText, StationState& state) {
  LocatorOutcome outcome;
  const std::vector<Character> chars = SplitCharacters(typed);
  const std::size_t kept =
      chars.size() > kLocatorTextLength ? chars[kLocatorTextLength - 1].end : typed.size();
  locatorText = std::string(typed.substr(0, kept));
  if (chars.size() != kLocatorLength) return outcome;

  for (char& c : locatorText) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const auto position = LocatorToPosition(locatorText);
  if (!position) return outcome;  // cannot happen: six characters were checked above
  state.QthLatitude = position->Latitude;
  state.QthLongitude = position->Longitude;
  outcome.Accepted = true;
  outcome.LatitudeLabelText = FormatFixed(position->Latitude, 4);
  outcome.LongitudeLabelText = FormatFixed(position->Longitude, 4);
  return outcome;
}

}  // namespace zabs
