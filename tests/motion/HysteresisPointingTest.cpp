// SPDX-License-Identifier: GPL-3.0-or-later
// The pointing step with hysteresis: the design's decisions without hysteresis, the
// resting band and the fast line's edge with it.

#include "motion/HysteresisPointing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace zabs {
namespace {

// Without hysteresis every decision is the design's, whatever came before: random
// walks of target and readings on a quarter-degree grid (so the band's edges and the
// 10 degree edge are met exactly), odd tolerances included.
TEST(HysteresisPointing, WithoutHysteresisEveryDecisionIsTheDesigns) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> quarter(-80, 80);
  std::uniform_int_distribution<int> pick(0, 9);
  const double odd[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 15.0};
  HysteresisPointing step;
  StationState st;
  for (int i = 0; i < 20000; ++i) {
    if (i % 500 == 0) {
      st = StationState{};
      st.AzTarget = 180;
      st.ElTarget = 30;
      st.AzActual = 170;
      st.ElActual = 25;
      st.AzPrecision = pick(rng) < 8 ? 1.0 : odd[pick(rng) % 4];
      st.ElPrecision = pick(rng) < 8 ? 0.5 : odd[pick(rng) % 4];
      st.AzOffset = quarter(rng) * 0.05;
    }
    // Mostly small moves, sometimes jumps of up to 20 degrees.
    const double scale = pick(rng) == 0 ? 0.25 : 0.0125;
    st.AzActual += quarter(rng) * scale;
    st.ElActual += quarter(rng) * scale;
    if (pick(rng) == 0) st.AzTarget += quarter(rng) * 0.25;
    if (pick(rng) == 0) st.ElTarget = quarter(rng) * 0.25;

    StationState design = st;
    Indicators designInd{true, false, true, false, true, false};
    Indicators ind = designInd;
    int designWrites = 0;
    int writes = 0;
    const bool designPointed = PointingStep(design, designInd, [&] { ++designWrites; });
    const bool pointed = step.Step(st, ind, [&] { ++writes; });
    ASSERT_EQ(pointed, designPointed) << "decision " << i;
    ASSERT_EQ(st.DriveWord, design.DriveWord) << "decision " << i;
    ASSERT_EQ(ind, designInd) << "decision " << i;
    ASSERT_EQ(writes, designWrites);
  }
}

// One axis moved through a series of readings; the lines of that axis after each.
struct EdgeCase {
  double actual;
  std::uint16_t azLines;  // AzRight / AzLeft / AzFast
};

// The azimuth lines of each decision of a walk towards target 100, tolerance 1.
std::vector<std::uint16_t> Walk(double hysteresis, const std::vector<EdgeCase>& walk) {
  HysteresisPointing step(hysteresis);
  StationState st;
  st.AzTarget = 100;
  st.AzPrecision = 1;
  st.ElTarget = st.ElActual = 30;
  std::vector<std::uint16_t> lines;
  for (const EdgeCase& c : walk) {
    st.AzActual = c.actual;
    lines.push_back(step.Decide(st).Word & (DriveBit::AzRight | DriveBit::AzLeft | DriveBit::AzFast));
  }
  return lines;
}

std::vector<std::uint16_t> Expected(const std::vector<EdgeCase>& walk) {
  std::vector<std::uint16_t> lines;
  for (const EdgeCase& c : walk) lines.push_back(c.azLines);
  return lines;
}

TEST(HysteresisPointing, HysteresisAtTheToleranceEdge) {
  // Target 100, tolerance 1, hysteresis 0.5: driven into the band (99), then resting
  // until more than 1.5 away (98.5 / 101.5), on either side.
  const std::vector<EdgeCase> walk = {
      {98.6, DriveBit::AzRight},  // the first decision is the design's
      {98.9, DriveBit::AzRight},  // still outside the band
      {99.0, 0},                  // on the band's edge: inside (strict comparison)
      {98.7, 0},                  // resting: within 1.5
      {98.5, 0},                  // exactly 1.5: still resting
      {98.4, DriveBit::AzRight},  // beyond: driven again
      {98.8, DriveBit::AzRight},  // and into the band, not just back to 1.5
      {99.3, 0},
      {101.4, 0},  // resting across the band to the other side
      {101.6, DriveBit::AzLeft},
      {101.2, DriveBit::AzLeft},
      {100.9, 0},
  };
  EXPECT_EQ(Walk(0.5, walk), Expected(walk));
  // The same walk without hysteresis switches at the band's edge every time.
  const std::vector<std::uint16_t> design = {1, 1, 0, 1, 1, 1, 1, 0, 2, 2, 2, 0};
  EXPECT_EQ(Walk(0, walk), design);
}

TEST(HysteresisPointing, HysteresisAtTheFastEdge) {
  // Target 100, tolerance 1, hysteresis 0.5: the fast line goes off at 10 degrees and
  // on again only beyond 10.5.
  constexpr std::uint16_t R = DriveBit::AzRight, L = DriveBit::AzLeft, F = DriveBit::AzFast;
  const std::vector<EdgeCase> walk = {
      {89.8, R | F},   // 10.2 away: the design's first decision
      {90.0, R},       // exactly 10: off
      {89.6, R},       // 10.4: stays off
      {89.5, R},       // 10.5: stays off
      {89.4, R | F},   // 10.6: on again
      {89.8, R | F},   // 10.2: stays on
      {110.2, L | F},  // 10.2 on the other side: still on
  };
  EXPECT_EQ(Walk(0.5, walk), Expected(walk));
}

TEST(HysteresisPointing, ResetAndTheElevationLimitForgetTheRestingAxes) {
  HysteresisPointing step(2.0);
  StationState st;
  st.AzTarget = 100;
  st.AzPrecision = 1;
  st.ElTarget = st.ElActual = 30;
  st.AzActual = 99.5;
  EXPECT_EQ(step.Decide(st).Word, 0);  // in the band: resting
  st.AzActual = 98.5;
  EXPECT_EQ(step.Decide(st).Word, 0);  // within 1 + 2
  step.Reset();
  EXPECT_EQ(step.Decide(st).Word, DriveBit::AzRight);  // the design's decision again

  st.AzActual = 99.5;
  step.Decide(st);
  st.ElTarget = -5;  // at the elevation limit nothing is pointed ...
  const HysteresisPointing::Decision below = step.Decide(st);
  EXPECT_FALSE(below.Pointed);
  EXPECT_EQ(below.Word, 0);
  st.ElTarget = 30;  // ... and afterwards the axis is pointed precisely again
  st.AzActual = 98.5;
  EXPECT_EQ(step.Decide(st).Word, DriveBit::AzRight);
}

TEST(HysteresisPointing, HysteresisThatIsNoNumberCountsAsNone) {
  for (double h : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(HysteresisPointing(h).Hysteresis(), 0.0);
  }
}

}  // namespace
}  // namespace zabs
