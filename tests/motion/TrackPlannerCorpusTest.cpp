// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-track planner on real days of the Moon, the Sun and Cassiopeia A from
// three latitudes and four rotators: never beyond the travel, no unwind where one
// branch holds the track, and otherwise no more than the track's crossings need.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "motion/TrackPlanner.h"
#include "support/PlannerCorpus.h"

namespace zabs {
namespace {

// How far a travel position is from looking at the sky direction (0: it does).
double Mismatch(const PlannedSample& p, const TrackSample& s) {
  const double az = p.Flipped ? s.Az + 180 : s.Az;
  const double el = p.Flipped ? 180 - s.El : s.El;
  double d = std::fmod(p.Travel.Az - az, 360.0);
  if (d < 0) d += 360;
  return std::max(std::min(d, 360 - d), std::fabs(p.Travel.El - el));
}

TEST(TrackPlannerCorpus, FollowsEveryDayWithTheFewestUnwinds) {
  const std::vector<test::CorpusCase> corpus = test::PlannerCorpus();
  ASSERT_EQ(corpus.size(), 3u * 3u * test::kCorpusDays * 4u);
  int acquired = 0, wrapFree = 0, oneUnwind = 0, moreUnwinds = 0;
  for (const test::CorpusCase& c : corpus) {
    SCOPED_TRACE(c.Name);
    const TrackPlan plan = PlanTrack(c.Track, c.Present, c.Mechanics);
    const PlanFigures figures = CountPlanFigures(plan, c.Mechanics);
    const int fewest = FewestUnwinds(c.Track, c.Mechanics);
    EXPECT_EQ(figures.BeyondRange, 0);
    EXPECT_EQ(figures.Unwinds, plan.Unwinds);
    EXPECT_EQ(plan.Unwinds, fewest);
    int unwindEvents = 0;
    for (const PlanEvent& e : plan.Events) unwindEvents += e.Kind == PlanEventKind::Unwind;
    EXPECT_EQ(unwindEvents, plan.Unwinds);
    for (std::size_t i = 0; i < c.Track.size(); ++i)
      if (plan.Samples[i].Up) {
        ASSERT_LT(Mismatch(plan.Samples[i], c.Track[i]), 1e-6) << i;
      }
    if (!plan.Acquired) continue;
    ++acquired;
    if (fewest == 0)
      ++wrapFree;
    else if (fewest == 1)
      ++oneUnwind;
    else
      ++moreUnwinds;
  }
  // The corpus keeps its shape: most days fit one branch, some need one unwind, and
  // Cassiopeia A circling north of the zenith needs two with a north stop.
  EXPECT_GT(wrapFree, 0);
  EXPECT_GT(oneUnwind, 0);
  EXPECT_GT(moreUnwinds, 0);
  RecordProperty("acquired", acquired);
  RecordProperty("wrap_free", wrapFree);
  RecordProperty("one_unwind", oneUnwind);
  RecordProperty("more_unwinds", moreUnwinds);
}

}  // namespace
}  // namespace zabs
