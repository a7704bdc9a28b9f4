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

bool FixedPointEntry::TakeElevation(std::string_view text) {
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    elevation_ = 0;
    elevationAccepted_ = true;
    return true;
  }
  return Take(text, -90, 90, elevation_, elevationAccepted_);
}

std::optional<FixedPlace> FixedPointEntry::From(double stationLongitude, double stationLatitude) const {
  if (!longitudeAccepted_ || !latitudeAccepted_) return std::nullopt;
  return FixedPlaceFromStation(longitude_, latitude_, stationLongitude, stationLatitude);
}

std::string FixedPointEntry::DistanceText(const std::optional<FixedPlace>& place) {
  if (!place) return {};
  const double km = place->DistanceKm;
  return "Dist. = " + FormatFixed(km, km < 100 ? 1 : 0) + " km";
}

}  // namespace zabs
