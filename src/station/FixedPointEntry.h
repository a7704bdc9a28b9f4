// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed-point window's rules: a place on the Earth given by a name (at most 10
// characters), a longitude (degrees, WEST positive, -180..360) and a latitude
// (degrees, north positive, -90..90), and an elevation (degrees, -90..90, empty =
// 0: the horizon, where a directional antenna aimed at a place on the Earth looks;
// higher for a mountain-top beacon or aircraft scatter). Each field is checked when
// it is left; "Go" uses the place only while both coordinates and the elevation
// were accepted. The accepted values are kept for the life of the program, also
// through a later rejection (then unused).

#include <optional>
#include <string>
#include <string_view>

#include "astro/Ephemeris.h"

namespace zabs {

inline constexpr std::size_t kFixedPointNameLength = 10;
inline constexpr const char* kFixedPointDefaultName = "FixPoint";

class FixedPointEntry {
 public:
  // The name field's text after an edit: its first 10 characters.
  static std::string NameAfterEdit(std::string_view text);
  // ... after the field was left: "FixPoint" for an empty one.
  static std::string NameAfterExit(std::string_view text);

  // A coordinate field was left: true when its text is a number in range (the
  // value is taken); false otherwise (the field is to be cleared and the place is
  // not used until a new value is accepted).
  bool TakeLongitude(std::string_view text);
  bool TakeLatitude(std::string_view text);
  // The elevation field was left: an empty field is the horizon (0).
  bool TakeElevation(std::string_view text);

  bool CanGo() const { return longitudeAccepted_ && latitudeAccepted_ && elevationAccepted_; }
  double Longitude() const { return longitude_; }
  double Latitude() const { return latitude_; }
  double Elevation() const { return elevation_; }

  // Bearing and distance from the station, while both coordinates are accepted.
  std::optional<FixedPlace> From(double stationLongitude, double stationLatitude) const;
  // "Dist. = 523 km" (tenths below 100 km); empty without a place.
  static std::string DistanceText(const std::optional<FixedPlace>& place);

 private:
  double longitude_ = 0;
  double latitude_ = 0;
  bool longitudeAccepted_ = false;
  bool latitudeAccepted_ = false;
  double elevation_ = 0;
  bool elevationAccepted_ = true;
};

}  // namespace zabs
