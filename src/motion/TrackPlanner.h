// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole-track planning: given a target's track (sky azimuth and elevation every
// interval from now) and the rotator's mechanics, choose for every sample the travel
// position (the azimuth branch, and with an over-the-top mount normal or flipped) so
// that the whole part of the track above the mask is followed without crossing the
// stop, and say when to preposition, when the target rises and sets and when an unwind
// (a move from one branch to another) is planned. Plain C++, no clock: the caller
// computes the track and carries the plan out.
//
// The plan, by a search over every sample's candidate positions, minimises in order:
//   1. the number of unwinds after acquisition (0 whenever one branch holds the whole
//      track; otherwise one per crossing that no branch avoids);
//   2. the harm of the unwinds: one made while the target is below the mask (between
//      two passes) costs nothing; one made while it is up costs its elevation, so it
//      falls at the lowest elevation the overlap leaves room for;
//   3. the travel along the track (so a pass through the zenith is flipped over the
//      top rather than followed by a 180 degree azimuth slew);
//   4. the slew from the present travel position to the track's first position.
// A sample counts as up when its elevation is at least the mask's at its azimuth and
// not below 0 (the bottom of the elevation travel); a sample with a non-finite or
// impossible direction counts as down.

#include <functional>
#include <vector>

namespace zabs {

// The rotator's travel as the planner needs it. AzStop: the travel azimuth of the
// stop (travel runs from AzStop to AzStop + 360 + AzOverlap); an AzStop that is not
// a number counts as 0, an AzOverlap below 0 or not a number as 0. Flip: the elevation travels 0..180 over
// the top (travel elevation e above 90 looks at sky elevation 180 − e, sky azimuth travel az + 180).
// MaskElevation: the lowest useful sky elevation at a sky azimuth; none means 0.
struct PlannerMechanics {
  double AzStop = 0;
  double AzOverlap = 0;
  bool Flip = false;
  std::function<double(double skyAz)> MaskElevation;
};

struct TrackSample {
  double Utc = 0;  // days since 1899-12-30 00:00, increasing
  double Az = 0;   // sky azimuth, degrees from north
  double El = 0;   // sky elevation, degrees
};

struct TravelPosition {
  double Az = 0;  // on the unwrapped travel scale
  double El = 0;  // 0..90, or 0..180 with flip
};

struct PlannedSample {
  double Utc = 0;
  bool Up = false;        // above the mask: the antenna follows the target
  bool Flipped = false;   // over the top (travel elevation above 90)
  TravelPosition Travel;  // where the antenna is sent; while down, where it waits
};

enum class PlanEventKind { Preposition, Rise, Set, Unwind };

struct PlanEvent {
  PlanEventKind Kind = PlanEventKind::Preposition;
  double Utc = 0;
  int Sample = 0;  // index of the sample the event belongs to
  TravelPosition From;
  TravelPosition To;
};

struct TrackPlan {
  std::vector<PlannedSample> Samples;  // one per track sample
  std::vector<PlanEvent> Events;       // in time order
  int Unwinds = 0;                     // Unwind events (all after acquisition)
  bool Acquired = false;               // the target is up at some sample
};

// The travel azimuth range [AzStop, AzStop + 360 + max(AzOverlap, 0)].
double TravelAzMin(const PlannerMechanics& mechanics);
double TravelAzMax(const PlannerMechanics& mechanics);

// The plan for `track` starting from the antenna's `present` travel position.
// Events: one Preposition at the first sample (from `present` to the first up
// position; none when the target is never up), a Rise where the target comes above
// the mask after being below it, a Set at the first sample below it after being up,
// an Unwind at the sample where the branch changes (for a change between two passes,
// at the first sample below the mask, where the antenna moves on to the next rise
// point). Before the first rise the antenna waits at the rise point; after a set it
// waits where it is or moves on to the next rise point.
TrackPlan PlanTrack(const std::vector<TrackSample>& track, TravelPosition present,
                    const PlannerMechanics& mechanics);

// The two simple rules the planner is measured against. Both follow only the samples
// above the mask with sky elevation (never flipped) and hold the position otherwise:
//   ShortestWayPlan   each sample the branch nearest the previous position (the first
//                     one nearest `present`), anywhere in the travel range;
//   NoOverlapPlan     the same, using only the first 360 degrees from the stop.
// Their Unwinds are counted as in PlanFigures; they carry no events.
TrackPlan ShortestWayPlan(const std::vector<TrackSample>& track, TravelPosition present,
                          const PlannerMechanics& mechanics);
TrackPlan NoOverlapPlan(const std::vector<TrackSample>& track, TravelPosition present,
                        const PlannerMechanics& mechanics);

// Counted from a plan's samples: unwinds (between two consecutive up samples the
// travel azimuth moves more than 180 degrees, the long way round, or more than 90
// while the flip changes, a flip anywhere but over the top) and commanded
// positions outside the travel range (azimuth outside TravelAzMin..TravelAzMax,
// elevation outside 0..90, or 0..180 with flip).
struct PlanFigures {
  int Unwinds = 0;
  int BeyondRange = 0;
};
PlanFigures CountPlanFigures(const TrackPlan& plan, const PlannerMechanics& mechanics);

// The fewest unwinds any plan needs for the up samples of `track`: the track split,
// from its start, into the longest pieces that each fit one branch (one azimuth
// offset, normal or flipped) as followed by the shortest step between samples, less
// one. 0 when one branch holds the whole track (or it is never up). Flips over the
// top inside a piece are not looked for, so a plan may do better on a pass through
// the zenith.
int FewestUnwinds(const std::vector<TrackSample>& track, const PlannerMechanics& mechanics);

}  // namespace zabs
