// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pointing rule: the target (turned into the antenna's frame) against the
// reading, axis by axis, inside or outside the tolerance band (strict comparisons,
// no wrap-around at 0/360, the tolerance's absolute value, so that a negative
// tolerance from the settings file can never switch two opposite lines on
// together, and half an encoder step where the tolerance is below it: see
// PointingTolerance.h), fast beyond 10 degrees; plus a memory per axis, so that an
// axis that has come into its band rests there until the target is more than
// tolerance + hysteresis away, and a fast line that went off at 10 degrees comes
// on again only beyond 10 + hysteresis. The relays then no longer chatter at the
// band's edge when the reading jitters or the target creeps.
//
// With hysteresis 0 it is the plain rule: every decision depends on the station
// alone, whatever the memory holds. The first decision after construction or
// Reset() is always the plain one (an axis counts as not yet in its band, a fast
// line as on).

#include <cstdint>

#include "rotor/DriveControl.h"
#include "rotor/StationState.h"

namespace zabs {

class HysteresisPointing {
 public:
  struct Decision {
    // False when the target is at or below the elevation limit (kElevationLimit):
    // then Word is 0 and the caller shows "Status = Elevation < 0°".
    bool Pointed = false;
    std::uint16_t Word = 0;  // DriveBit lines
  };

  // A hysteresis that is negative or not a number counts as 0.
  explicit HysteresisPointing(double hysteresisDegrees = 0) { SetHysteresis(hysteresisDegrees); }

  void SetHysteresis(double degrees);
  double Hysteresis() const { return hysteresis_; }

  // Forgets what the axes did: the next decision is the plain one. Call it when a
  // new pointing begins (start tracking, park).
  void Reset();

  // The lines the station's target, offsets, tolerances and readings call for, and
  // the memory brought up to this decision. Changes nothing in the station.
  Decision Decide(const StationState& station);

  // What the decision wants: its word, and bold captions to match (none when not
  // pointed).
  static DriveWant Want(const Decision& d) {
    return {d.Word, d.Pointed ? IndicatorsFor(d.Word) : Indicators{}};
  }

 private:
  struct AxisMemory {
    bool settled = false;  // came into its band and has not been driven since
    bool fast = true;      // its fast line was on at the last decision
  };
  struct AxisLines {
    bool increase;
    bool decrease;
    bool fast;
  };
  AxisLines DecideAxis(AxisMemory& memory, double target, double precision, double actual) const;

  double hysteresis_ = 0;
  AxisMemory az_;
  AxisMemory el_;
};

}  // namespace zabs
