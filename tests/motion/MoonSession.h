// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Thirty minutes of EME tracking of the Moon on the simulated rotator, as the station
// runs it: a new Moon row every 60 s becomes the target, the poll tick points at it.
// Shared by the tests and the benchmark that report how often the relays switch.

#include <cmath>

#include "SimStation.h"
#include "astro/Ephemeris.h"

namespace zabs::test {

// JN56TR (46.729 N, 11.625 E), 2026-01-02 19:00 UTC: the Moon climbs from 43 to 48
// degrees elevation and turns from azimuth 94 to 99 in the half hour.
inline constexpr double kMoonLatitude = 46.729;
inline constexpr double kMoonLongitude = -11.625;  // west positive
inline constexpr double kMoonStartUtc = 46024.791666666664;
inline constexpr double kMoonSessionSeconds = 30 * 60;

struct MoonSessionResult {
  int relaySwitches = 0;    // lines switched on or off (RelaySwitches)
  int reversals = 0;        // a direction line on right after the opposite one
  double worstAzError = 0;  // degrees, true antenna against target + offset, after the
  double worstElError = 0;  // first minute
  bool latched = false;
};

inline MoonSessionResult RunMoonSession(const MotionSettings& motion, const SimulatorFaults& faults,
                                        double azPrecision, double elPrecision,
                                        Rules rules = Rules::Guarded) {
  TrackResult moon;
  MoonEphemeris(1296, kMoonStartUtc, 1, kMoonLongitude, kMoonLatitude, 0, moon);
  SimStation station(motion, moon.Azimuth, moon.Elevation, rules, kMoonStartUtc);
  station.sim.SetFaults(faults);
  station.st.AzPrecision = azPrecision;
  station.st.ElPrecision = elPrecision;
  station.StartTracking(moon.Azimuth, moon.Elevation);
  MoonSessionResult result;
  double nextRow = station.Seconds();
  const double end = station.Seconds() + kMoonSessionSeconds;
  while (station.Seconds() < end) {
    if (station.Seconds() >= nextRow) {
      MoonEphemeris(1296, station.Utc(), 1, kMoonLongitude, kMoonLatitude, moon.MoonCentreDistance, moon);
      station.st.AzTarget = moon.Azimuth;
      station.st.ElTarget = moon.Elevation;
      nextRow += 60;
    }
    station.Tick();
    if (station.Seconds() > 60) {
      result.worstAzError =
          std::max(result.worstAzError, std::fabs(station.sim.TrueAzimuth() - station.st.AzTarget));
      result.worstElError =
          std::max(result.worstElError, std::fabs(station.sim.TrueElevation() - station.st.ElTarget));
    }
  }
  result.relaySwitches = RelaySwitches(station.written);
  std::uint16_t previous = 0;
  for (std::uint16_t word : station.written) {
    const bool az = ((previous & DriveBit::AzRight) && (word & DriveBit::AzLeft)) ||
                    ((previous & DriveBit::AzLeft) && (word & DriveBit::AzRight));
    const bool el = ((previous & DriveBit::ElUp) && (word & DriveBit::ElDown)) ||
                    ((previous & DriveBit::ElDown) && (word & DriveBit::ElUp));
    result.reversals += (az ? 1 : 0) + (el ? 1 : 0);
    previous = word;
  }
  result.latched = !station.latches.empty();
  return result;
}

}  // namespace zabs::test
