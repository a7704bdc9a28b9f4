// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/DriveControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace zabs {
namespace {

// Manual control's wanted lines, and what each handler said of a new press.
class ManualFixture : public ::testing::Test {
 protected:
  ManualControl control;
  DriveWant want;
  std::uint16_t Word() const { return want.Word; }
  // A reference into want, not a copy, so it stays right when a test assigns a whole new
  // DriveWant.
  const Indicators& ind = want.Bold;
};

TEST_F(ManualFixture, MouseOnDirectionButtons) {
  EXPECT_TRUE(control.ButtonDown(want, Direction::ElUp, false));
  // The word adds up one bit per line: right 1, left 2, down 4, up 8, fast azimuth 16, fast
  // elevation 32.
  EXPECT_EQ(Word(), 8);
  EXPECT_TRUE(ind.ElUp);
  control.ButtonUp(want, Direction::ElUp, false);
  EXPECT_EQ(Word(), 0);
  EXPECT_FALSE(ind.ElUp);
}

TEST_F(ManualFixture, ButtonDownIsRefusedWhileTheOppositeRuns) {
  EXPECT_TRUE(control.ButtonDown(want, Direction::AzRight, false));
  EXPECT_FALSE(control.ButtonDown(want, Direction::AzLeft, false));
  EXPECT_FALSE(control.ButtonDown(want, Direction::AzRight, false));  // held: no new press
  EXPECT_EQ(Word(), 1);
  EXPECT_TRUE(ind.AzRight);
  EXPECT_FALSE(ind.AzLeft);
  // Releasing a button that is not active changes nothing either.
  control.ButtonUp(want, Direction::AzLeft, false);
  EXPECT_EQ(Word(), 1);
}

TEST_F(ManualFixture, MouseIsIgnoredWhileTracking) {
  // 5 is right plus down, as if tracking had set them. The loop then tries the running directions
  // and their opposites, and neither a press nor a release may change the word or the indicators.
  want = {5, IndicatorsFor(5)};
  for (Direction d : {Direction::AzLeft, Direction::AzRight, Direction::ElUp, Direction::ElDown}) {
    EXPECT_FALSE(control.ButtonDown(want, d, true));
    control.ButtonUp(want, d, true);
  }
  EXPECT_EQ(want, (DriveWant{5, IndicatorsFor(5)}));
}

TEST_F(ManualFixture, ShiftThenLeftRunsFastUntilShiftIsReleased) {
  EXPECT_TRUE(control.KeyDown(want, kKeyL, true, false));  // Shift held, then L
  // 18 is left (2) plus fast azimuth (16).
  EXPECT_EQ(Word(), 18);
  EXPECT_TRUE(ind.AzLeft);
  EXPECT_TRUE(ind.AzFast);
  EXPECT_FALSE(control.KeyDown(want, kKeyL, true, false));  // auto-repeat: no new press
  EXPECT_EQ(Word(), 18);
  control.KeyUp(want, kKeyL, true, false);  // L released, Shift still held
  // Only the direction line drops. The fast line stays on by itself for as long as Shift is held.
  EXPECT_EQ(Word(), 16);
  EXPECT_FALSE(ind.AzLeft);
  EXPECT_TRUE(ind.AzFast);
  // The modifier flags tell the state after the event, so shift is already false when the Shift
  // key itself comes up.
  control.KeyUp(want, 0x10, false, false);  // Shift released
  EXPECT_EQ(Word(), 0);
  EXPECT_EQ(ind, Indicators{});
}

TEST_F(ManualFixture, KeyCombinations) {
  struct Case {
    const char* name;
    std::vector<std::tuple<bool, int, bool, bool>> events;  // down?, key, shift, ctrl
    std::uint8_t expected;
  };
  // Ctrl adds the fast elevation line and Shift the fast azimuth line: up with Ctrl is 8 + 32 =
  // 40, right with Shift is 1 + 16 = 17. Shift with no direction running gives 0, yet a fast line
  // already on outlives its direction, so the last case ends at 32.
  const std::vector<Case> cases = {
      {"ctrl then up", {{true, kKeyU, false, true}}, 40},
      {"r and u together", {{true, kKeyR, false, false}, {true, kKeyU, false, false}}, 9},
      {"r and u, r released",
       {{true, kKeyR, false, false}, {true, kKeyU, false, false}, {false, kKeyR, false, false}},
       8},
      {"shift alone does nothing", {{true, 0x10, true, false}}, 0},
      {"shift pressed while right runs", {{true, kKeyR, false, false}, {true, 0x10, true, false}}, 17},
      {"left refused while right runs", {{true, kKeyR, false, false}, {true, kKeyL, false, false}}, 1},
      {"down then ctrl, then down released with ctrl held",
       {{true, kKeyD, false, false}, {true, 0x11, false, true}, {false, kKeyD, false, true}},
       32},
  };
  for (const auto& c : cases) {
    // Several cases end with keys still down, so both the wanted lines and the control object
    // start anew for each case.
    want = DriveWant{};
    control = ManualControl{};
    for (const auto& [down, key, shift, ctrl] : c.events) {
      if (down) {
        control.KeyDown(want, key, shift, ctrl);
      } else {
        control.KeyUp(want, key, shift, ctrl);
      }
    }
    EXPECT_EQ(Word(), c.expected) << c.name;
    EXPECT_EQ(ind, IndicatorsFor(c.expected)) << c.name;
  }
}

TEST(ParkWant, PlainComparisonWithoutOffsetsOrFastLines) {
  struct Case {
    const char* name;
    double azActual, elActual;
    std::uint16_t word;
  };
  // The word follows from a bare comparison with the park position 180/45, with no tolerance. From
  // 0/80 azimuth must grow and elevation must fall, so it is 1 + 4. Even 180 degrees away no fast
  // line is set.
  const Case cases[] = {
      {"azimuth there, elevation below: only up", 180, 10, 8},
      {"far left and above: right and down, no fast", 0, 80, 1 + 4},
      {"above in azimuth, exact elevation", 200, 45, 2},
      {"exactly parked", 180, 45, 0},
  };
  for (const auto& c : cases) {
    StationState st;
    st.AzParkPosition = 180;
    st.ElParkPosition = 45;
    st.AzOffset = 30;  // not applied by the first lines
    st.AzActual = c.azActual;
    st.ElActual = c.elActual;
    // The parked case also guards the offset: if the 30 degrees were applied, 180/45 would not
    // give 0.
    const DriveWant want = ParkWant(st, Indicators{});
    EXPECT_EQ(want.Word, c.word) << c.name;
    EXPECT_EQ(want.Bold.AzRight, (c.word & 1) != 0) << c.name;
    EXPECT_EQ(want.Bold.ElUp, (c.word & 8) != 0) << c.name;
  }
}

TEST(StartTrackingWant, PlainComparisonAndIndicatorsFollowTheWord) {
  struct Case {
    const char* name;
    double azActual, azTarget, elActual, elTarget;
    std::uint16_t word;
  };
  // Each axis compares actual with target on its own, and equal values leave both of its lines
  // off. The last case compares 0 with 300 directly and goes right, although the way round through
  // north would be shorter.
  const Case cases[] = {
      {"below and left of the target: right and up", 10, 20, 0, 30, 1 + 8},
      {"beyond the target: left and down", 30, 20, 40, 30, 2 + 4},
      {"exactly on target: nothing on", 20, 20, 30, 30, 0},
      {"far away: still no fast line", 0, 300, 0, 80, 1 + 8},
  };
  for (const auto& c : cases) {
    StationState st;
    st.AzOffset = 50;  // not applied by the first lines
    st.AzActual = c.azActual;
    st.AzTarget = c.azTarget;
    st.ElActual = c.elActual;
    st.ElTarget = c.elTarget;
    // Indicators left bold by manual control are put right, fast ones are kept.
    const DriveWant want = StartTrackingWant(st, Indicators{true, true, true, true, true, false});
    EXPECT_EQ(want.Word, c.word) << c.name;
    EXPECT_EQ(want.Bold.AzRight, (c.word & 1) != 0) << c.name;
    EXPECT_EQ(want.Bold.AzLeft, (c.word & 2) != 0) << c.name;
    EXPECT_EQ(want.Bold.ElDown, (c.word & 4) != 0) << c.name;
    EXPECT_EQ(want.Bold.ElUp, (c.word & 8) != 0) << c.name;
    // No word in the table contains 16, so the bold fast indicator is carried over from the input
    // and not derived from the word.
    EXPECT_TRUE(want.Bold.AzFast) << c.name;
  }
}

}  // namespace
}  // namespace zabs
