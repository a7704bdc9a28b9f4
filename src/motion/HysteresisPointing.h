// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pointing step with hysteresis: the design's pointing step (PointingStep in
// rotor/DriveControl.h) plus a memory per axis, so that an axis that has come into
// its tolerance band rests there until the target is more than tolerance +
// hysteresis away, and a fast line that went off at 10 degrees comes on again only
// beyond 10 + hysteresis. The relays then no longer chatter at the band's edge when
// the reading jitters or the target creeps.
//
// With hysteresis 0 every decision equals PointingStep's, bit for bit, whatever
// the memory holds. The first decision after construction or Reset() is always the
// design's (an axis counts as not yet in its band, a fast line as on).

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

  // Forgets what the axes did: the next decision is the design's. Call it when a
  // new pointing begins (start tracking, park).
  void Reset();

  // The lines the station's target, offsets, tolerances and readings call for, and
  // the memory brought up to this decision. Changes nothing in the station.
  Decision Decide(const StationState& station);

  // PointingStep's contract with this step's decision: assigns DriveWord, writes,
  // sets the indicators to match; returns Pointed.
  bool Step(StationState& station, Indicators& indicators, const DriveWrite& write);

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
  AxisLines DecideAxis(AxisMemory& memory, double target, double offset, double precision,
                       double actual) const;

  double hysteresis_ = 0;
  AxisMemory az_;
  AxisMemory el_;
};

}  // namespace zabs
