// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tolerance the pointing rule uses for each axis. An encoder reads in whole
// steps (360 / pulses per 360 degrees; whole degrees for a BCD encoder), so a
// target between two readings is never nearer than half a step to either. A band
// narrower than that has no reading inside it: the axis swings between the two
// readings for ever, both relays chattering. Where the set tolerance is below half
// an encoder step, pointing uses half a step for that axis, and the status line,
// the configuration table and the prompt say so.

#include <string>

#include "rotor/StationState.h"

namespace zabs {

// Half a reading step of an encoder, degrees: 180 / pulses for a counting code,
// 0.5 for a BCD encoder (whole degrees); 0 where no step is known (pulses not a
// positive number).
double HalfEncoderStep(AxisCode code, double pulsesPer360);

struct AxisTolerance {
  double Set = 0;        // the tolerance's absolute value (a negative one from the file counts as positive)
  double Used = 0;       // what pointing uses: Set, or half a step where that is wider
  bool Widened = false;  // Used is half a step, Set being below it
};

// The tolerance of one axis from its setting and its encoder.
AxisTolerance EffectiveTolerance(double precision, AxisCode code, double pulsesPer360);

struct PointingTolerances {
  AxisTolerance Az;
  AxisTolerance El;
  bool AnyWidened() const { return Az.Widened || El.Widened; }
};

// Both axes of the station record.
PointingTolerances EffectiveTolerances(const StationState& station);

// "0.5°": degrees with up to three significant digits, "." always.
std::string ToleranceDegreesText(double degrees);

// The status line while tracking when an axis uses half a step: one axis
// "Status = EL tol. < half step: 0.5°", both "Status = AZ+EL tol. < half step";
// empty when neither does. Each such text holds kToleranceStatusMark.
std::string ToleranceStatusText(const PointingTolerances& tolerances);
inline constexpr const char* kToleranceStatusMark = " tol. < half step";

// The message after a prompt accepted a tolerance below half a step of its axis,
// e.g. "EL tolerance 0.2° is below half an encoder step (360 pulses per 360°):
// pointing uses 0.5°."; empty when the tolerance is not below it.
std::string ToleranceNoticeText(bool azimuth, const AxisTolerance& tolerance, AxisCode code,
                                double pulsesPer360);

}  // namespace zabs
