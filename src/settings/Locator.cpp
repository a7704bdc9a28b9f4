// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Locator.h"

#include <vector>

#include "common/NumberText.h"

namespace zabs {

namespace {

constexpr std::size_t kLocatorTextLength = 7;
constexpr std::size_t kLocatorLength = 6;

}  // namespace

LocatorOutcome ApplyLocatorEntry(std::string_view typed, std::string& locatorText, StationState& state) {
  LocatorOutcome outcome;
  const std::vector<LocatorCharacter> chars = SplitLocatorCharacters(typed);
  const std::size_t kept =
      chars.size() > kLocatorTextLength ? chars[kLocatorTextLength - 1].End : typed.size();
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
