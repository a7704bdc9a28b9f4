// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/HysteresisPointing.h"

#include <cmath>

#include "motion/PointingTolerance.h"
#include "rotor/Frames.h"

namespace zabs {

void HysteresisPointing::SetHysteresis(double degrees) { hysteresis_ = degrees > 0 ? degrees : 0; }

void HysteresisPointing::Reset() {
  az_ = AxisMemory{};
  el_ = AxisMemory{};
}

HysteresisPointing::AxisLines HysteresisPointing::DecideAxis(AxisMemory& memory, double t, double precision,
                                                             double actual) const {
  // The plain comparisons with the band and the fast threshold widened while the
  // axis rests. With hysteresis 0 the widening adds exactly 0.
  const double p = std::fabs(precision) + (memory.settled ? hysteresis_ : 0.0);
  const double fastFrom = kFastThreshold + (memory.fast ? 0.0 : hysteresis_);
  AxisLines lines{t - p > actual, t + p<actual, std::fabs(actual - t)> fastFrom};
  memory.settled = !lines.increase && !lines.decrease;
  memory.fast = lines.fast;
  return lines;
}

HysteresisPointing::Decision HysteresisPointing::Decide(const StationState& st) {
  if (!(st.ElTarget > kElevationLimit)) {
    Reset();
    return {false, 0};
  }
  const AzEl target = TargetInAntennaFrame(st);
  // A tolerance below half an encoder step has no reading inside its band: half a
  // step is used instead.
  const PointingTolerances tolerance = EffectiveTolerances(st);
  const AxisLines az = DecideAxis(az_, target.Az, tolerance.Az.Used, st.AzActual);
  const AxisLines el = DecideAxis(el_, target.El, tolerance.El.Used, st.ElActual);
  const auto word = static_cast<std::uint16_t>(
      (az.increase ? DriveBit::AzRight : 0) | (az.decrease ? DriveBit::AzLeft : 0) |
      (el.decrease ? DriveBit::ElDown : 0) | (el.increase ? DriveBit::ElUp : 0) |
      (az.fast ? DriveBit::AzFast : 0) | (el.fast ? DriveBit::ElFast : 0));
  return {true, word};
}

}  // namespace zabs
