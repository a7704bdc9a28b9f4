// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a station without a window says about itself: the lines of its start (the
// station's place, the port, the encoders, the limits, where the antenna points)
// and, while it tracks, one line each UTC minute comparing the target with the
// antenna. Plain texts, numbers through common/NumberText.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "motion/MotionSettings.h"
#include "rotor/StationState.h"

namespace zabs {

// The six-character Maidenhead locator (upper case, "JO62QM") of the sub-square
// holding a place: latitude north positive, longitude WEST positive in any turn
// (346.5833 and -13.4167 are the same place). The poles and the date line fall in
// the last field, square and sub-square.
std::string LocatorOfPlace(double latitude, double longitudeWest);

// "52.5208 N, 13.4167 E": the place as a reader expects it, four decimals.
std::string PlaceText(double latitude, double longitudeWest);

// What the headless station logs at its start while the station is not set (see
// settings/StationPresence.h): "WARNING: station not set: ..." with the place used
// and where to set it.
std::string StationNotSetWarning(const std::string& path, double latitude, double longitudeWest);

// The lines the station logs at its start, in this order: "Station: ...",
// "Port: ...", "AZ encoder: ...", "EL encoder: ...", "Soft limits: ...",
// "Pointing: ..." (tolerances, offsets, park). `driver` names the port's backend
// ("simulated rotator", "ppdev", ...).
std::vector<std::string> StartUpLines(const StationState& station, const MotionSettings& motion, int lpt,
                                      std::string_view driver);

// "Antenna points at AZ 123.00, EL 45.00": the reading less the offsets.
std::string AntennaLine(const StationState& station);

// Both axes within their tolerance of the target (the pointing rule's plain band,
// without hysteresis).
bool OnTarget(const StationState& station);

// The name of a target label ("Object = Sun" gives "Sun"); another text as it is.
std::string TargetNameOfLabel(std::string_view label);

// "Sun: target AZ 123.45, EL 12.34; antenna AZ 122.00, EL 12.00; error AZ +1.45,
// EL +0.34; not on target". The error is the target less where the antenna points,
// both in the sky's frame.
std::string TrackingMinuteLine(std::string_view targetName, const StationState& station);

// When a tracking line is due: once each UTC minute while tracking, the first at
// the first whole minute after tracking began (a line the moment tracking begins
// would say nothing the log's "Tracking on" does not).
class MinuteLines {
 public:
  // After each poll tick. `utc`: days since 1899-12-30.
  bool Due(double utc, bool tracking);

 private:
  std::optional<std::int64_t> minute_;  // the UTC minute last seen while tracking
};

}  // namespace zabs
