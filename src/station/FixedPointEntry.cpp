// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/FixedPointEntry.h"

#include "common/NumberText.h"
#include "link/WinOrbitLink.h"

namespace zabs {

namespace {

bool Take(std::string_view text, double lowest, double highest, double& value, bool& accepted) {
  const auto number = ParseNumberInRange(text, lowest, highest);
  accepted = number.has_value();
  if (number) value = *number;
  return accepted;
}

}  // namespace

std::string FixedPointEntry::NameAfterEdit(std::string_view text) {
  return CutCharacters(text, kFixedPointNameLength);
}

std::string FixedPointEntry::NameAfterExit(std::string_view text) {
  return text.empty() ? std::string(kFixedPointDefaultName) : std::string(text);
}

bool FixedPointEntry::TakeLongitude(std::string_view text) {
  return Take(text, -180, 360, longitude_, longitudeAccepted_);
}

bool FixedPointEntry::TakeLatitude(std::string_view text) {
  return Take(text, -90, 90, latitude_, latitudeAccepted_);
}

}  // namespace zabs
