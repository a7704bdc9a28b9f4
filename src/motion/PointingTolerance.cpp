// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/PointingTolerance.h"

#include <cmath>

#include "common/NumberText.h"

namespace zabs {

double HalfEncoderStep(AxisCode code, double pulsesPer360) {
  if (code == EncoderCode::Bcd360) return 0.5;
  if (!(pulsesPer360 > 0) || !std::isfinite(pulsesPer360)) return 0;
  return 180.0 / pulsesPer360;
}

AxisTolerance EffectiveTolerance(double precision, AxisCode code, double pulsesPer360) {
  AxisTolerance t;
  t.Set = std::fabs(precision);
  t.Used = t.Set;
  const double half = HalfEncoderStep(code, pulsesPer360);
  // A tolerance that is not a number is left to the rule as it stands.
  if (t.Set < half) {
    t.Used = half;
    t.Widened = true;
  }
  return t;
}

PointingTolerances EffectiveTolerances(const StationState& st) {
  return {EffectiveTolerance(st.AzPrecision, st.AzCode, st.AzPulsesPer360),
          EffectiveTolerance(st.ElPrecision, st.ElCode, st.ElPulsesPer360)};
}

std::string ToleranceDegreesText(double degrees) { return FormatGeneral(degrees, 3) + "\u00B0"; }

std::string ToleranceStatusText(const PointingTolerances& t) {
  // The status panel holds about 35 characters.
  if (t.Az.Widened && t.El.Widened) return std::string("Status = AZ+EL") + kToleranceStatusMark;
  if (!t.AnyWidened()) return {};
  const AxisTolerance& axis = t.Az.Widened ? t.Az : t.El;
  return std::string("Status = ") + (t.Az.Widened ? "AZ" : "EL") + kToleranceStatusMark + ": " +
         ToleranceDegreesText(axis.Used);
}

std::string ToleranceNoticeText(bool azimuth, const AxisTolerance& t, AxisCode code, double pulsesPer360) {
  if (!t.Widened) return {};
  const std::string encoder = code == EncoderCode::Bcd360
                                  ? std::string("whole degrees")
                                  : FormatGeneral(pulsesPer360, 10) + " pulses per 360\u00B0";
  return std::string(azimuth ? "AZ" : "EL") + " tolerance " + ToleranceDegreesText(t.Set) +
         " is below half an encoder step (" + encoder + "): pointing uses " + ToleranceDegreesText(t.Used) +
         ".";
}

}  // namespace zabs
