// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/DriveControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace zabs {
namespace {

// A station with manual control whose data register writes are recorded.
class ManualFixture : public ::testing::Test {
 protected:
  ManualControl control{st, ind, [this] { port.push_back(static_cast<std::uint8_t>(st.DriveWord)); }};
  std::uint8_t Data() const { return port.empty() ? 0 : port.back(); }
  StationState st;
  Indicators ind;
  std::vector<std::uint8_t> port;
};

TEST_F(ManualFixture, MouseOnDirectionButtons) {
  control.ButtonDown(Direction::ElUp);
  EXPECT_EQ(Data(), 8);
  EXPECT_TRUE(ind.ElUp);
  control.ButtonUp(Direction::ElUp);
  EXPECT_EQ(Data(), 0);
  EXPECT_FALSE(ind.ElUp);
  EXPECT_EQ(port, (std::vector<std::uint8_t>{8, 0}));
}

TEST_F(ManualFixture, ButtonDownIsRefusedWhileTheOppositeRuns) {
  control.ButtonDown(Direction::AzRight);
  control.ButtonDown(Direction::AzLeft);
  EXPECT_EQ(st.DriveWord, 1);
  EXPECT_TRUE(ind.AzRight);
  EXPECT_FALSE(ind.AzLeft);
  // Releasing a button that is not active changes nothing either.
  control.ButtonUp(Direction::AzLeft);
  EXPECT_EQ(port.size(), 1u);
}

TEST_F(ManualFixture, MouseIsIgnoredWhileTracking) {
  st.TrackingActive = true;
  st.DriveWord = 5;
  ind = IndicatorsFor(5);
  for (Direction d : {Direction::AzLeft, Direction::AzRight, Direction::ElUp, Direction::ElDown}) {
    control.ButtonDown(d);
    control.ButtonUp(d);
  }
  EXPECT_EQ(st.DriveWord, 5);
  EXPECT_EQ(ind, IndicatorsFor(5));
  EXPECT_TRUE(port.empty());
}

TEST_F(ManualFixture, ShiftThenLeftRunsFastUntilShiftIsReleased) {
  control.KeyDown(kKeyL, true, false);  // Shift held, then L
  EXPECT_EQ(Data(), 18);
  EXPECT_TRUE(ind.AzLeft);
  EXPECT_TRUE(ind.AzFast);
  control.KeyDown(kKeyL, true, false);  // auto-repeat: no change, no write
  EXPECT_EQ(port.size(), 2u);
  control.KeyUp(kKeyL, true, false);  // L released, Shift still held
  EXPECT_EQ(Data(), 16);
  EXPECT_FALSE(ind.AzLeft);
  EXPECT_TRUE(ind.AzFast);
  control.KeyUp(0x10, false, false);  // Shift released
  EXPECT_EQ(Data(), 0);
  EXPECT_EQ(ind, Indicators{});
}

TEST_F(ManualFixture, KeyCombinations) {
  struct Case {
    const char* name;
    std::vector<std::tuple<bool, int, bool, bool>> events;  // down?, key, shift, ctrl
    std::uint8_t expected;
  };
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
    st = StationState{};
    ind = Indicators{};
    control.AzFastKeyHeld = control.ElFastKeyHeld = false;
    port.clear();
    for (const auto& [down, key, shift, ctrl] : c.events) {
      if (down) {
        control.KeyDown(key, shift, ctrl);
      } else {
        control.KeyUp(key, shift, ctrl);
      }
    }
    EXPECT_EQ(Data(), c.expected) << c.name;
    EXPECT_EQ(ind, IndicatorsFor(c.expected)) << c.name;
  }
}

TEST_F(ManualFixture, KeysActWhileTrackingUntilTheNextStep) {
  st.TrackingActive = true;
  st.AzTarget = st.AzActual = 100;
  st.ElTarget = st.ElActual = 10;
  control.KeyDown(kKeyL, false, false);
  EXPECT_EQ(st.DriveWord, 2);
  PointingStep(st, ind, [] {});
  EXPECT_EQ(st.DriveWord, 0);
  EXPECT_FALSE(ind.AzLeft);
}

struct PointCase {
  const char* name;
  double azTarget, azOffset, azPrecision, azActual;
  double elTarget, elOffset, elPrecision, elActual;
  bool pointed;
  std::uint16_t word;
};

TEST(PointingStep, Examples) {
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
      {"negative tolerance never drives both ways", 100, 0, -1, 100, 10, 0, -1, 10, true, 0},
      {"negative tolerance still points", 100, 0, -1, 90, 10, 0, -1, 20, true, 1 + 4},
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
    st.DriveWord = 63;
    Indicators ind = IndicatorsFor(63);
    int writes = 0;
    EXPECT_EQ(PointingStep(st, ind, [&] { ++writes; }), c.pointed) << c.name;
    EXPECT_EQ(st.DriveWord, c.word) << c.name;
    EXPECT_EQ(ind, IndicatorsFor(c.word)) << c.name;
    EXPECT_EQ(writes, 1) << c.name;
    EXPECT_FALSE((st.DriveWord & DriveBit::AzRight) && (st.DriveWord & DriveBit::AzLeft)) << c.name;
    EXPECT_FALSE((st.DriveWord & DriveBit::ElUp) && (st.DriveWord & DriveBit::ElDown)) << c.name;
  }
}

TEST(ParkDrive, PlainComparisonWithoutOffsetsOrFastLines) {
  struct Case {
    const char* name;
    double azActual, elActual;
    std::uint16_t word;
  };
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
    st.AzOffset = 30;  // not applied by the first drive
    st.AzActual = c.azActual;
    st.ElActual = c.elActual;
    Indicators ind;
    int writes = 0;
    ParkDrive(st, ind, [&] { ++writes; });
    EXPECT_EQ(st.DriveWord, c.word) << c.name;
    EXPECT_EQ(st.TargetKind, TargetKind::ParkPosition);
    EXPECT_TRUE(st.TrackingActive);
    EXPECT_DOUBLE_EQ(st.AzTarget, 180);
    EXPECT_DOUBLE_EQ(st.ElTarget, 45);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(ind.AzRight, (c.word & 1) != 0) << c.name;
    EXPECT_EQ(ind.ElUp, (c.word & 8) != 0) << c.name;
  }
}

TEST(StartTrackingDrive, PlainComparisonAndIndicatorsFollowTheWord) {
  struct Case {
    const char* name;
    double azActual, azTarget, elActual, elTarget;
    std::uint16_t word;
  };
  const Case cases[] = {
      {"below and left of the target: right and up", 10, 20, 0, 30, 1 + 8},
      {"beyond the target: left and down", 30, 20, 40, 30, 2 + 4},
      {"exactly on target: nothing on", 20, 20, 30, 30, 0},
      {"far away: still no fast line", 0, 300, 0, 80, 1 + 8},
  };
  for (const auto& c : cases) {
    StationState st;
    st.AzOffset = 50;  // not applied by the first drive
    st.AzActual = c.azActual;
    st.AzTarget = c.azTarget;
    st.ElActual = c.elActual;
    st.ElTarget = c.elTarget;
    // Indicators left bold by manual control are put right, fast ones are kept.
    Indicators ind{true, true, true, true, true, false};
    int writes = 0;
    StartTrackingDrive(st, ind, [&] { ++writes; });
    EXPECT_EQ(st.DriveWord, c.word) << c.name;
    EXPECT_EQ(writes, 1) << c.name;
    EXPECT_EQ(ind.AzRight, (c.word & 1) != 0) << c.name;
    EXPECT_EQ(ind.AzLeft, (c.word & 2) != 0) << c.name;
    EXPECT_EQ(ind.ElDown, (c.word & 4) != 0) << c.name;
    EXPECT_EQ(ind.ElUp, (c.word & 8) != 0) << c.name;
    EXPECT_TRUE(ind.AzFast) << c.name;
  }
}

}  // namespace
}  // namespace zabs
