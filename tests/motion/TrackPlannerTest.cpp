// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-track planning on made-up tracks: the branch and flip chosen, where the one
// unwind falls, the mask, and the two simple rules it is measured against.

#include "motion/TrackPlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace zabs {
namespace {

constexpr double kT0 = 46388.0;

// One sample a minute for t = −before .. minutes + after: the azimuth az0 + rate·t,
// the elevation peak·sin(π t / minutes) (below 0 outside 0..minutes).
std::vector<TrackSample> Arc(double az0, double rate, double peak, int minutes, int before = 0,
                             int after = 0) {
  std::vector<TrackSample> track;
  for (int t = -before; t <= minutes + after; ++t) {
    double az = std::fmod(az0 + rate * t, 360.0);
    if (az < 0) az += 360.0;
    track.push_back({kT0 + t / 1440.0, az, peak * std::sin(std::numbers::pi * t / minutes)});
  }
  return track;
}

int UnwindSample(const TrackPlan& plan) {
  for (const PlanEvent& e : plan.Events)
    if (e.Kind == PlanEventKind::Unwind) return e.Sample;
  return -1;
}

const PlannedSample& FirstUp(const TrackPlan& plan) {
  for (const PlannedSample& s : plan.Samples)
    if (s.Up) return s;
  return plan.Samples.front();
}

const PlannedSample& LastUp(const TrackPlan& plan) {
  for (auto it = plan.Samples.rbegin(); it != plan.Samples.rend(); ++it)
    if (it->Up) return *it;
  return plan.Samples.back();
}

TEST(TrackPlanner, ChoosesTheBranchThatHoldsTheTrack) {
  const PlannerMechanics northStop{0, 0, false, {}};
  const PlannerMechanics north450{0, 90, false, {}};
  const PlannerMechanics southStop{180, 0, false, {}};
  const PlannerMechanics overlap30{0, 30, false, {}};
  const PlannerMechanics flip{0, 0, true, {}};
  // Clockwise through north 270 -> 30, the elevation falling as it passes the stop.
  const std::vector<TrackSample> throughNorth = Arc(270, 1, 40, 120);
  // Southern hemisphere Moon: east, north at its highest, west (60 -> 300 counter-clockwise).
  const std::vector<TrackSample> southernMoon = Arc(60, -1, 50, 120);
  // 240 -> 120 clockwise: 240 degrees, more than 390 of travel holds.
  const std::vector<TrackSample> highOverNorth = Arc(240, 1, 60, 240);
  // 300 -> 180 clockwise, the elevation rising as it passes north.
  const std::vector<TrackSample> risingOverNorth = Arc(300, 1, 60, 240);
  struct Case {
    const char* name;
    PlannerMechanics mechanics;
    const std::vector<TrackSample>& track;
    double presentAz;
    int unwinds;
    int unwindSample;  // −1: none
    double firstAz;
    double lastAz;
    bool flipped;  // at the first up sample
    int shortestWayUnwinds;
    int noOverlapUnwinds;
  };
  const Case cases[] = {
      {"north stop, through north: one unwind where it leaves the stop", northStop, throughNorth, 180, 1, 91,
       270, 30, false, 1, 1},
      {"450 degrees, through north: the overlap holds it", north450, throughNorth, 180, 0, -1, 270, 390,
       false, 0, 1},
      {"south stop, through north", southStop, throughNorth, 360, 0, -1, 270, 390, false, 0, 0},
      {"flip, through north: over the top on the south side", flip, throughNorth, 180, 0, -1, 90, 210, true,
       1, 1},
      {"southern Moon, north stop: the unwind just after its highest", northStop, southernMoon, 180, 1, 61,
       60, 300, false, 1, 1},
      {"southern Moon, 450 degrees: the far branch though the near one is closer", north450, southernMoon, 0,
       0, -1, 420, 300, false, 1, 1},
      {"southern Moon, south stop", southStop, southernMoon, 360, 0, -1, 420, 300, false, 0, 0},
      {"in the overlap: the branch nearest the antenna (low)", north450, Arc(10, 1, 30, 50), 0, 0, -1, 10, 60,
       false, 0, 0},
      {"in the overlap: the branch nearest the antenna (high)", north450, Arc(10, 1, 30, 50), 400, 0, -1, 370,
       420, false, 0, 0},
      {"no branch holds it: the unwind at the lowest elevation, late", overlap30, highOverNorth, 180, 1, 151,
       240, 120, false, 1, 1},
      {"no branch holds it: the unwind at the lowest elevation, early", overlap30, risingOverNorth, 180, 1,
       60, 300, 180, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TrackPlan plan = PlanTrack(c.track, {c.presentAz, 0}, c.mechanics);
    ASSERT_TRUE(plan.Acquired);
    EXPECT_EQ(plan.Unwinds, c.unwinds);
    EXPECT_EQ(UnwindSample(plan), c.unwindSample);
    EXPECT_NEAR(FirstUp(plan).Travel.Az, c.firstAz, 1e-9);
    EXPECT_NEAR(LastUp(plan).Travel.Az, c.lastAz, 1e-9);
    EXPECT_EQ(FirstUp(plan).Flipped, c.flipped);
    const PlanFigures figures = CountPlanFigures(plan, c.mechanics);
    EXPECT_EQ(figures.Unwinds, plan.Unwinds);
    EXPECT_EQ(figures.BeyondRange, 0);
    EXPECT_EQ(FewestUnwinds(c.track, c.mechanics), c.unwinds);
    const TrackPlan shortest = ShortestWayPlan(c.track, {c.presentAz, 0}, c.mechanics);
    const TrackPlan noOverlap = NoOverlapPlan(c.track, {c.presentAz, 0}, c.mechanics);
    EXPECT_EQ(shortest.Unwinds, c.shortestWayUnwinds);
    EXPECT_EQ(noOverlap.Unwinds, c.noOverlapUnwinds);
    EXPECT_EQ(CountPlanFigures(shortest, c.mechanics).BeyondRange, 0);
    EXPECT_EQ(CountPlanFigures(noOverlap, c.mechanics).BeyondRange, 0);
  }
}

// Up the east side to the zenith and down the west side.
std::vector<TrackSample> ThroughTheZenith() {
  std::vector<TrackSample> track;
  for (int t = 0; t <= 120; ++t)
    track.push_back({kT0 + t / 1440.0, t < 60 ? 90.0 : 270.0, 90 * std::sin(std::numbers::pi * t / 120)});
  return track;
}

TEST(TrackPlanner, PassesTheZenithOverTheTopInsteadOfSlewing) {
  const std::vector<TrackSample> track = ThroughTheZenith();
  const TrackPlan flipped = PlanTrack(track, {180, 0}, {0, 0, true, {}});
  EXPECT_EQ(flipped.Unwinds, 0);
  EXPECT_FALSE(FirstUp(flipped).Flipped);
  EXPECT_TRUE(LastUp(flipped).Flipped);
  double previousEl = -1;
  for (const PlannedSample& s : flipped.Samples) {
    EXPECT_NEAR(s.Travel.Az, 90, 1e-9);  // the azimuth stays, the elevation goes over
    EXPECT_GT(s.Travel.El, previousEl);
    previousEl = s.Travel.El;
  }
  EXPECT_NEAR(LastUp(flipped).Travel.El, 180, 1e-9);

  // Without flip the azimuth turns half round at the top.
  const TrackPlan plain = PlanTrack(track, {180, 0}, {0, 0, false, {}});
  EXPECT_EQ(plain.Unwinds, 0);
  EXPECT_NEAR(FirstUp(plain).Travel.Az, 90, 1e-9);
  EXPECT_NEAR(LastUp(plain).Travel.Az, 270, 1e-9);
}

TEST(TrackPlanner, UnwindsBelowTheMaskAndWaitsAtTheNextRisePoint) {
  // 270 -> 30 through north as above, hidden behind a 50 degree mask from 350 to 10.
  PlannerMechanics m{0, 0, false, [](double az) { return az >= 350 || az <= 10 ? 50.0 : 0.0; }};
  const std::vector<TrackSample> track = Arc(270, 1, 40, 120, 5, 3);
  const TrackPlan plan = PlanTrack(track, {0, 0}, m);
  struct Expected {
    PlanEventKind kind;
    int sample;
    double fromAz;
    double toAz;
  };
  const Expected expected[] = {
      {PlanEventKind::Preposition, 0, 0, 270}, {PlanEventKind::Rise, 5, 270, 270},
      {PlanEventKind::Set, 85, 349, 349},      {PlanEventKind::Unwind, 85, 349, 11},
      {PlanEventKind::Rise, 106, 11, 11},      {PlanEventKind::Set, 126, 30, 30},
  };
  ASSERT_EQ(plan.Events.size(), std::size(expected));
  for (std::size_t i = 0; i < plan.Events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plan.Events[i].Kind, expected[i].kind);
    EXPECT_EQ(plan.Events[i].Sample, expected[i].sample);
    EXPECT_DOUBLE_EQ(plan.Events[i].Utc, track[expected[i].sample].Utc);
    EXPECT_NEAR(plan.Events[i].From.Az, expected[i].fromAz, 1e-9);
    EXPECT_NEAR(plan.Events[i].To.Az, expected[i].toAz, 1e-9);
  }
  EXPECT_EQ(plan.Unwinds, 1);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(plan.Samples[i].Travel.Az, 270, 1e-9);  // waits at the rise point
  for (int i = 85; i < 106; ++i) {
    EXPECT_FALSE(plan.Samples[i].Up);
    EXPECT_NEAR(plan.Samples[i].Travel.Az, 11, 1e-9);  // moved on during the gap
  }
  EXPECT_NEAR(plan.Samples.back().Travel.Az, 30, 1e-9);  // holds after the set
}

TEST(TrackPlanner, TracksThatNeverRiseAndSamplesThatCannotBeFollowed) {
  const PlannerMechanics m{0, 0, false, {}};
  std::vector<TrackSample> below = Arc(0, 1, 30, 60);
  for (TrackSample& s : below) s.El -= 40;
  const TrackPlan never = PlanTrack(below, {123, 4}, m);
  EXPECT_FALSE(never.Acquired);
  EXPECT_TRUE(never.Events.empty());
  EXPECT_EQ(never.Samples.size(), 61u);
  EXPECT_EQ(CountPlanFigures(never, m).BeyondRange, 0);
  EXPECT_TRUE(PlanTrack({}, {0, 0}, m).Samples.empty());

  // Non-finite or impossible directions count as down; the antenna waits for the next
  // good sample without an unwind.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::vector<TrackSample> track = Arc(100, 1, 30, 60);
  track[20].Az = kNaN;
  track[21].El = std::numeric_limits<double>::infinity();
  track[22].El = 95;
  const TrackPlan plan = PlanTrack(track, {0, 0}, m);
  EXPECT_EQ(plan.Unwinds, 0);
  EXPECT_FALSE(plan.Samples[20].Up);
  EXPECT_FALSE(plan.Samples[22].Up);
  EXPECT_TRUE(plan.Samples[23].Up);
  EXPECT_EQ(CountPlanFigures(plan, m).BeyondRange, 0);

  // Mechanics that are not numbers or far out of any real travel still give a plan
  // inside the travel, and in bounded time.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const PlannerMechanics odd[] = {{kNaN, kNaN, false, {}},
                                  {kInf, 0, true, {}},
                                  {0, kInf, false, {}},
                                  {0, 1e12, true, {}},
                                  {1e300, 90, false, {}}};
  for (const PlannerMechanics& o : odd) {
    const TrackPlan p = PlanTrack(Arc(100, 1, 30, 60), {0, 0}, o);
    EXPECT_EQ(CountPlanFigures(p, o).BeyondRange, 0);
    EXPECT_EQ(CountPlanFigures(NoOverlapPlan(Arc(100, 1, 30, 60), {0, 0}, o), o).BeyondRange, 0);
  }

  // A negative overlap counts as none; a present position that is not a number
  // still gives a plan.
  const PlannerMechanics negative{0, -40, false, {}};
  EXPECT_DOUBLE_EQ(TravelAzMax(negative), 360);
  const TrackPlan fromNowhere = PlanTrack(Arc(100, 1, 30, 60), {kNaN, kNaN}, negative);
  EXPECT_NEAR(FirstUp(fromNowhere).Travel.Az, 100, 1e-9);
}

}  // namespace
}  // namespace zabs
