// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Thirty minutes of EME tracking of the Moon on the simulated rotator, run by the
// real station core: a new Moon row every 60 s becomes the target, the poll tick
// points at it. Shared by the tests and the benchmark that report how often the
// relays switch.

#include <algorithm>
#include <cmath>
#include <string>

#include "common/NumberText.h"
#include "support/SimCore.h"

namespace zabs::test {

// JN56TR (46.729 N, 11.625 E), 2026-01-02 19:00 UTC: the Moon climbs from 43 to 48
// degrees elevation and turns from azimuth 94 to 99 in the half hour.
inline constexpr double kMoonSessionStartUtc = 46024.791666666664;
inline constexpr double kMoonSessionSeconds = 30 * 60;

struct MoonSessionResult {
  int relaySwitches = 0;    // lines switched on or off
  int reversals = 0;        // a direction line on right after the opposite one
  double worstAzError = 0;  // degrees, true antenna against the target, after the
  double worstElError = 0;  // first minute
  bool latched = false;
};

// `motion`: the [Motion] section's lines; `tolerance`: both axes, degrees.
inline MoonSessionResult RunMoonSession(const std::string& motion, const SimulatorFaults& faults,
                                        double tolerance) {
  const std::string t = FormatFixed(tolerance, 2);
  SimCore s(
      "[Zentavor ABS]\nAZ-Puls/360=32768\nEL-Puls/360=1024\nAZ-Code=Gray\nEL-Code=Gray\n"
      "AZ-Precision=" +
          t + "\nEL-Precision=" + t + "\nQTH-Lat.=46.729\nQTH-Lon.=-11.625\nInterval=60\n[Motion]\n" + motion,
      94, 43, kMoonSessionStartUtc);
  s.rotator.sim.SetFaults(faults);
  s.core->ChooseMoon(1296);
  s.core->StartTracking();
  MoonSessionResult result;
  while (s.Seconds() < kMoonSessionSeconds) {
    s.RunFor(1);
    if (s.Seconds() > 60) {
      const StationState& st = s.core->State();
      result.worstAzError =
          std::max(result.worstAzError, std::fabs(s.rotator.sim.TrueAzimuth() - st.AzTarget));
      result.worstElError =
          std::max(result.worstElError, std::fabs(s.rotator.sim.TrueElevation() - st.ElTarget));
    }
  }
  std::uint8_t previous = 0;
  for (const auto& c : s.rotator.changes) {
    result.relaySwitches += __builtin_popcount(static_cast<unsigned>((c.data ^ previous) & 0xFF));
    const bool az = ((previous & DriveBit::AzRight) && (c.data & DriveBit::AzLeft)) ||
                    ((previous & DriveBit::AzLeft) && (c.data & DriveBit::AzRight));
    const bool el = ((previous & DriveBit::ElUp) && (c.data & DriveBit::ElDown)) ||
                    ((previous & DriveBit::ElDown) && (c.data & DriveBit::ElUp));
    result.reversals += (az ? 1 : 0) + (el ? 1 : 0);
    previous = c.data;
  }
  result.latched = s.core->MotionLatched();
  return result;
}

}  // namespace zabs::test
