// SPDX-License-Identifier: GPL-3.0-or-later
#include "astro/LocatorPosition.h"

namespace zabs {

namespace {

constexpr std::size_t kLocatorLength = 6;

}  // namespace

std::vector<LocatorCharacter> SplitLocatorCharacters(std::string_view text) {
  std::vector<LocatorCharacter> chars;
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

unsigned LocatorCharCode(char32_t c) { return (c >= U'0' && c <= U'Z') ? static_cast<unsigned>(c) : 0u; }

std::optional<LocatorPosition> LocatorToPosition(std::string_view locator) {
  const std::vector<LocatorCharacter> chars = SplitLocatorCharacters(locator);
  if (chars.size() != kLocatorLength) return std::nullopt;
  double k[kLocatorLength];
  for (std::size_t i = 0; i < kLocatorLength; ++i) k[i] = LocatorCharCode(chars[i].Code);
  // The constants fold the codes of "A" (65) and "0" (48), the half sub-square and
  // the offsets of 180 and 90 degrees into one number each.
  double east = 20.0 * k[0] + 2.0 * k[2] + k[4] / 12.0 - 1581.375;
  if (east < 0) east += 360.0;
  LocatorPosition position;
  position.Latitude = 10.0 * k[1] + k[3] + k[5] / 24.0 - 790.6875;
  position.Longitude = 360.0 - east;
  return position;
}

std::optional<LocatorPosition> GridCentre(std::string_view locator) {
  if (locator.size() != 4) return LocatorToPosition(locator);
  const double field = locator[0] - 'A', fieldNorth = locator[1] - 'A';
  const double square = locator[2] - '0', squareNorth = locator[3] - '0';
  double east = 20.0 * field + 2.0 * square + 1.0 - 180.0;
  if (east < 0) east += 360.0;
  LocatorPosition position;
  position.Latitude = 10.0 * fieldNorth + squareNorth + 0.5 - 90.0;
  position.Longitude = 360.0 - east;
  return position;
}

}  // namespace zabs
