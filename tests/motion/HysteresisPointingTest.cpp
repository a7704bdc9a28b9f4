// SPDX-License-Identifier: GPL-3.0-or-later
// The pointing rule: the plain decisions without hysteresis, the resting band and
// the fast line's edge with it.

#include "motion/HysteresisPointing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zabs {
namespace {

struct PointCase {
  const char* name;
  double azTarget, azOffset, azPrecision, azActual;
  double elTarget, elOffset, elPrecision, elActual;
  bool pointed;
  std::uint16_t word;
};

// Without hysteresis every decision is the plain rule's, whatever the memory holds:
// each case decided fresh, after a decision that left both axes resting, and after
// one that left them far and fast.
TEST(HysteresisPointing, WithoutHysteresisTheDecisionsAreThePlainRules) {
  const PointCase cases[] = {
      {"elevation target exactly at the limit", 100, 0, 1, 0, -5.0, 0, 1, 0, false, 0},
      {"elevation -4.9 above the antenna: down", 0, 0, 1, 0, -4.9, 0, 1, 0, true, 4},
      {"on the lower edge of the band", 100, 2, 1, 101, 10, 0, 1, 10, true, 0},
      {"on the upper edge of the band", 100, 2, 1, 103, 10, 0, 1, 10, true, 0},
      {"far right: right and fast", 100, 0, 1, 85, 10, 0, 1, 10, true, 17},
      {"359 from 1: right through the circle", 359, 0, 1, 1, 10, 0, 1, 10, true, 17},
      {"left slow", 100, 0, 1, 105, 10, 0, 1, 10, true, 2},
      {"up fast", 0, 0, 1, 0, 60, 0, 1, 10, true, 40},
      {"offset moves the target", 100, -3, 1, 100, 20, 2, 0.5, 20, true, 2 + 8},
      {"fast inside a wide band", 100, 0, 15, 88, 10, 0, 1, 10, true, 16},
      {"exactly 10 away is not fast", 100, 0, 1, 90, 10, 0, 1, 10, true, 1},
      {"negative tolerance never drives both ways", 100, 0, -1, 100, 10, 0, -1, 10, true, 0},
      {"negative tolerance still points", 100, 0, -1, 90, 10, 0, -1, 20, true, 1 + 4},
      {"tolerance not a number: no line", 100, 0, std::numeric_limits<double>::quiet_NaN(), 90, 10, 0, 1, 10,
       true, 0},
  };
  for (const auto& c : cases) {
    StationState st;
    st.AzTarget = c.azTarget;
    st.AzOffset = c.azOffset;
    st.AzPrecision = c.azPrecision;
    st.AzActual = c.azActual;
    st.ElTarget = c.elTarget;
    st.ElOffset = c.elOffset;
    st.ElPrecision = c.elPrecision;
    st.ElActual = c.elActual;
    StationState resting = st;
    resting.AzActual = resting.AzTarget + resting.AzOffset;
    resting.ElTarget = 30;
    resting.ElActual = 30 + resting.ElOffset;
    StationState far = st;
    far.AzActual = st.AzActual + 50;
    far.ElTarget = 30;
    far.ElActual = 80;
    const StationState* const befores[] = {nullptr, &resting, &far};
    for (const StationState* before : befores) {
      HysteresisPointing rule;
      if (before) rule.Decide(*before);
      const HysteresisPointing::Decision d = rule.Decide(st);
      EXPECT_EQ(d.Pointed, c.pointed) << c.name;
      EXPECT_EQ(d.Word, c.word) << c.name;
      EXPECT_EQ(HysteresisPointing::Want(d).Bold, c.pointed ? IndicatorsFor(c.word) : Indicators{}) << c.name;
    }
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
      {98.6, DriveBit::AzRight},  // the first decision is the plain one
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
  const std::vector<std::uint16_t> plain = {1, 1, 0, 1, 1, 1, 1, 0, 2, 2, 2, 0};
  EXPECT_EQ(Walk(0, walk), plain);
}

TEST(HysteresisPointing, HysteresisAtTheFastEdge) {
  // Target 100, tolerance 1, hysteresis 0.5: the fast line goes off at 10 degrees and
  // on again only beyond 10.5.
  constexpr std::uint16_t R = DriveBit::AzRight, L = DriveBit::AzLeft, F = DriveBit::AzFast;
  const std::vector<EdgeCase> walk = {
      {89.8, R | F},   // 10.2 away: the plain first decision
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
  EXPECT_EQ(step.Decide(st).Word, DriveBit::AzRight);  // the plain decision again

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
