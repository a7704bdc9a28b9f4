// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the sky view window draws, as plain values: the window renders this
// and nothing else, and repaints only when it differs from the state it last drew.
// Made by SkyViewModel (SkyViewModel.h) from the station record and the instant.
//
// Directions are in the sky's frame (where the antenna really points, offsets taken
// off), degrees; instants are UTC date-times (days since 1899-12-30 00:00). Every
// text is ready to show (numbers already written through NumberText).

#include <optional>
#include <string>
#include <vector>

#include "rotor/Mechanics.h"
#include "sky/MoonDay.h"
#include "sky/SkyBodies.h"
#include "sky/SkyProjection.h"

namespace zabs {

struct SkyMarker {
  bool Shown = false;
  SkyDirection Direction;
  bool operator==(const SkyMarker&) const = default;
};

// A whole UTC hour on a body's path.
struct SkyHourTick {
  SkyDirection Direction;
  std::string Label;  // the hour, "00" to "23"
  bool operator==(const SkyHourTick&) const = default;
};

struct SkyBodyView {
  SkyBody Body = SkyBody::Moon;
  std::string Name;       // "Moon", "Sun", "Cas A", "Cyg A"
  bool Computed = false;  // false: the model could not compute it; nothing is drawn
  SkyDirection Now;       // at the state's instant; drawn only at or above the horizon
  // The next 12 hours where the body is at or above the horizon: each stretch a line
  // of directions, cut exactly at the horizon where it rises or sets.
  std::vector<std::vector<SkyDirection>> Path;
  std::vector<SkyHourTick> Ticks;  // the whole hours of the path above the horizon
  bool operator==(const SkyBodyView&) const = default;
};

// The antenna's soft limits, in the sky's frame.
// A rotator with mechanics as the sky view draws it: its travel around the chart,
// the horizon mask and the keep-out zones on it, the side the antenna is on and the
// whole-track plan with its unwind.
struct SkyTravelView {
  Mechanics Mech;
  std::optional<double> TravelAz;  // none while the side is unknown
  double Reading = 0;              // the azimuth reading as a sky azimuth
  std::vector<double> Candidates;  // while the side is unknown
  std::string SideText;            // "AZ travel 372.0° (overlap, CW side)"
  std::string PlanText;            // "Unwind at 02:14 UTC", "No unwind planned"
  // The planned track from now on, the stretches above the mask, and where the
  // next unwind is planned.
  std::vector<std::vector<SkyDirection>> PlannedTrack;
  std::optional<SkyDirection> Unwind;
  bool operator==(const SkyTravelView&) const = default;
};

struct SkyLimits {
  double AzMin = 0, AzMax = 360;  // the reachable azimuths run from AzMin through east to AzMax
  double ElMin = 0, ElMax = 90;
  bool operator==(const SkyLimits&) const = default;
};

// The Moon's day under the chart: its elevation from two hours before now to a day
// after it, for the station and the DX station.
struct MoonDayView {
  double From = 0;          // left end of the time axis
  double Now = 0;           // the line at now
  double To = 0;            // right end (now + 24 h)
  double MinElevation = 5;  // the elevation both stations need, degrees
  std::vector<ElevationSample> Ours;
  std::vector<ElevationSample> Dx;  // empty without a DX station
  std::string DxName;               // "DX IO91WM", empty without a DX station
  std::vector<TimeWindow> Common;   // shaded: both at or above MinElevation
  std::vector<std::string> Lines;   // the texts under the plot, one a line
  bool operator==(const MoonDayView&) const = default;
};

struct FigureRow {
  std::string Label;
  std::string Value;
  bool Warning = false;  // drawn to catch the eye (the Sun near the Moon)
  bool operator==(const FigureRow&) const = default;
};

struct SkyViewState {
  double Utc = 0;         // the instant of the bodies, paths and figures (a whole minute)
  std::string TimeText;   // "2026-12-15 18:02 UTC"
  std::string ModelText;  // SkyModelText of the model in force at Utc

  SkyMarker Antenna;                    // the encoder reading less the offsets
  SkyMarker Target;                     // the current target
  std::string TargetName;               // "Moon", "Fixpoint", ...; empty without a target
  bool Tracking = false;                // draws the line from the antenna to the target
  SkyMarker Park;                       // the park position
  double ElevationStop = -5;            // no target is pointed at below this elevation
  std::optional<SkyLimits> Limits;      // nothing: no soft limits set
  std::optional<SkyTravelView> Travel;  // nothing: the straight scale

  std::vector<SkyBodyView> Bodies;  // Moon, Sun, Cas A, Cyg A
  MoonDayView MoonDay;
  std::string FiguresTitle;  // "Moon now"
  std::vector<FigureRow> Figures;

  bool operator==(const SkyViewState&) const = default;
};

}  // namespace zabs
