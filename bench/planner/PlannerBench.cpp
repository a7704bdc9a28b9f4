// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-track planner against the two simple rules on the corpus of real days
// (Moon, Sun, Cassiopeia A; latitudes −35, +50, +70; four rotators): unwinds after
// acquisition and positions commanded beyond the travel, as counters that do not
// depend on the machine; and the time to plan one day of the Moon.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "motion/TrackPlanner.h"
#include "support/PlannerCorpus.h"

namespace {

using zabs::PlannerMechanics;
using zabs::TrackPlan;
using zabs::TrackSample;
using zabs::TravelPosition;
using Rule =
    std::function<TrackPlan(const std::vector<TrackSample>&, TravelPosition, const PlannerMechanics&)>;

const std::vector<zabs::test::CorpusCase>& Corpus() {
  static const std::vector<zabs::test::CorpusCase> corpus = zabs::test::PlannerCorpus();
  return corpus;
}

// Plans every case of the corpus with `rule`, for the rotator `rotator` (−1: all).
void CountRule(benchmark::State& state, const Rule& rule) {
  const int rotator = static_cast<int>(state.range(0));
  const std::vector<zabs::test::CorpusRotator>& rotators = zabs::test::CorpusRotators();
  double unwinds = 0, beyond = 0, tracks = 0, unwoundTracks = 0, needed = 0;
  for (auto _ : state) {
    unwinds = beyond = tracks = unwoundTracks = needed = 0;
    const std::vector<zabs::test::CorpusCase>& corpus = Corpus();
    for (std::size_t i = 0; i < corpus.size(); ++i) {
      if (rotator >= 0 && static_cast<int>(i % rotators.size()) != rotator) continue;
      const zabs::test::CorpusCase& c = corpus[i];
      const TrackPlan plan = rule(c.Track, c.Present, c.Mechanics);
      const zabs::PlanFigures f = zabs::CountPlanFigures(plan, c.Mechanics);
      if (!plan.Acquired) continue;
      ++tracks;
      unwinds += f.Unwinds;
      beyond += f.BeyondRange;
      unwoundTracks += f.Unwinds > 0;
      needed += zabs::FewestUnwinds(c.Track, c.Mechanics);
    }
  }
  state.counters["tracks"] = tracks;
  state.counters["unwinds"] = unwinds;
  state.counters["tracks_unwound"] = unwoundTracks;
  state.counters["unwinds_needed"] = needed;
  state.counters["beyond_range"] = beyond;
}

void BM_Planner(benchmark::State& state) { CountRule(state, zabs::PlanTrack); }
void BM_ShortestWay(benchmark::State& state) { CountRule(state, zabs::ShortestWayPlan); }
void BM_NoOverlap(benchmark::State& state) { CountRule(state, zabs::NoOverlapPlan); }

// range(0): the rotator (0 north stop, 1 south stop, 2 450 north stop, 3 flip; −1 all).
#define ZABS_CORPUS_RULE(fn) \
  BENCHMARK(fn)->ArgName("rotator")->DenseRange(-1, 3)->Unit(benchmark::kMillisecond)->Iterations(1)
ZABS_CORPUS_RULE(BM_Planner);
ZABS_CORPUS_RULE(BM_ShortestWay);
ZABS_CORPUS_RULE(BM_NoOverlap);

// One Moon day at latitude +70 that the Moon is up all of (1441 samples), 450 degrees.
std::vector<TrackSample> MoonUpAllDay() {
  for (int day = 0; day < zabs::test::kCorpusDays; ++day) {
    std::vector<TrackSample> track =
        zabs::test::CorpusTrack(zabs::test::CorpusTarget::Moon, zabs::test::kCorpusStartUtc + day, 70);
    bool allUp = track.size() == zabs::test::kCorpusMaxSamples;
    for (const TrackSample& s : track) allUp = allUp && s.El >= 0;
    if (allUp) return track;
  }
  return {};
}

void BM_PlanMoonDay(benchmark::State& state) {
  const std::vector<TrackSample> track = MoonUpAllDay();
  if (track.empty()) state.SkipWithError("no Moon day up all day in the corpus");
  const PlannerMechanics mechanics{0, 90, state.range(0) != 0, {}};
  for (auto _ : state) benchmark::DoNotOptimize(zabs::PlanTrack(track, {180, 0}, mechanics));
  state.counters["samples"] = static_cast<double>(track.size());
}
BENCHMARK(BM_PlanMoonDay)->ArgName("flip")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
