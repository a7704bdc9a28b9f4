// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/WrapSide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zabs {
namespace {

Mechanics Travel(double stop, double overlap) {
  Mechanics m;
  m.AzStop = stop;
  m.AzOverlap = overlap;
  return m;
}

// The single-turn encoder's reading of a travel azimuth.
double ReadingOf(double travelAz) { return NormalizeSkyAz(travelAz); }

// Drives the tracker from `from` to `to` along the travel in steps of `step` degrees
// per tick; the travel azimuth it holds at the end.
double Drive(WrapTracker& tracker, double from, double to, double step) {
  const int ticks = static_cast<int>(std::ceil(std::abs(to - from) / step));
  for (int i = 1; i <= ticks; ++i) {
    const double t = i == ticks ? to : from + (to > from ? step : -step) * i;
    tracker.Update(ReadingOf(t));
  }
  return tracker.TravelAz().value_or(NAN);
}

TEST(WrapTracker, FollowsTheTravelThroughTheWrapBothWaysAtSpeed) {
  struct Case {
    double stop, overlap, from, to, step;
  };
  const Case cases[] = {
      {0, 90, 300, 440, 7},                              // up through north into the overlap
      {0, 90, 440, 5, 9.5},                              // back down the whole travel
      {180, 0, 190, 530, 12},                            // south stop: through north
      {180, 0, 530, 185, 30}, {180, 180, 185, 535, 45},  // into the upper overlap
      {0, 0, 359, 1, 3},  // across the stop's reading: an overrun, kept as it is
  };
  for (const Case& c : cases) {
    WrapTracker tracker(Travel(c.stop, c.overlap));
    tracker.Start(ReadingOf(c.from), WrapRecord{c.from, ReadingOf(c.from)});
    ASSERT_EQ(tracker.State(), WrapState::Known);
    EXPECT_NEAR(Drive(tracker, c.from, c.to, c.step), c.to, 1e-9)
        << "stop " << c.stop << " from " << c.from << " to " << c.to;
  }
}

// A long run of odd steps leaves the travel azimuth a whole number of turns from
// the reading, as the state file demands of a record it accepts.
TEST(WrapTracker, NoRoundingAddsUpOverALongRun) {
  WrapTracker tracker(Travel(0, 180));
  tracker.Start(100.1, WrapRecord{460.1, 100.1});
  std::mt19937 random(7);
  std::uniform_real_distribution<double> step(-9.7, 9.7);
  double travel = 460.1;
  for (int i = 0; i < 200000; ++i) {
    const double next = travel + step(random);
    if (next < 0 || next > 540) continue;
    travel = next;
    tracker.Update(ReadingOf(travel));
  }
  const double turns = (*tracker.TravelAz() - tracker.Reading()) / 360;
  EXPECT_EQ(turns, std::round(turns));
  EXPECT_NEAR(*tracker.TravelAz(), travel, 1e-6);
}

TEST(WrapTracker, RestartFromTheRecord) {
  struct Case {
    const char* name;
    double stop, overlap;
    std::optional<WrapRecord> saved;
    double reading;
    WrapState state;
    double travelAz;  // when Known
  };
  const Case cases[] = {
      {"not moved, upper overlap", 0, 90, WrapRecord{370, 10}, 10, WrapState::Known, 370},
      {"not moved, lower overlap", 0, 90, WrapRecord{10, 10}, 10, WrapState::Known, 10},
      {"moved within the tolerance", 0, 90, WrapRecord{370, 10}, 11.5, WrapState::Known, 371.5},
      {"moved within the tolerance through north", 0, 90, WrapRecord{360.5, 0.5}, 359.5, WrapState::Known,
       359.5},
      {"moved within the overlap", 0, 90, WrapRecord{370, 10}, 40, WrapState::Unknown, 0},
      {"moved out of the overlap", 0, 90, WrapRecord{370, 10}, 200, WrapState::Known, 200},
      {"moved into the overlap", 0, 90, WrapRecord{200, 200}, 60, WrapState::Unknown, 0},
      {"no record, overlap", 0, 90, std::nullopt, 60, WrapState::Unknown, 0},
      {"no record, one branch", 0, 90, std::nullopt, 160, WrapState::Known, 160},
      {"no record, south stop", 180, 0, std::nullopt, 90, WrapState::Known, 450},
      {"no overlap: the stop's reading starts the scale", 0, 0, std::nullopt, 0, WrapState::Known, 0},
      {"overran the stop, not moved", 0, 0, WrapRecord{-0.5, 359.5}, 359.5, WrapState::Known, -0.5},
      {"record far outside the travel", 0, 90, WrapRecord{730, 10}, 10, WrapState::Unknown, 0},
  };
  for (const Case& c : cases) {
    WrapTracker tracker(Travel(c.stop, c.overlap));
    tracker.Start(c.reading, c.saved);
    EXPECT_EQ(tracker.State(), c.state) << c.name;
    if (c.state == WrapState::Known) {
      EXPECT_NEAR(tracker.TravelAz().value_or(NAN), c.travelAz, 1e-9) << c.name;
    } else {
      EXPECT_FALSE(tracker.TravelAz().has_value()) << c.name;
    }
  }
}

TEST(WrapTracker, UnknownUntilConfirmedOrOutOfTheOverlap) {
  WrapTracker tracker(Travel(0, 90));
  tracker.Start(30, std::nullopt);
  EXPECT_EQ(tracker.Candidates(), (std::vector<double>{30, 390}));
  EXPECT_FALSE(tracker.RecordDue());
  EXPECT_FALSE(tracker.Confirm(750));  // no branch there
  EXPECT_EQ(tracker.State(), WrapState::Unknown);
  EXPECT_TRUE(tracker.Confirm(392));  // the operator's choice, to the branch of the reading
  EXPECT_EQ(tracker.TravelAz(), 390);
  EXPECT_EQ(tracker.RecordDue(), (WrapRecord{390, 30}));

  WrapTracker leaving(Travel(0, 90));
  leaving.Start(80, std::nullopt);
  leaving.Update(88);
  EXPECT_EQ(leaving.State(), WrapState::Unknown);
  leaving.Update(95);  // one branch from here
  EXPECT_EQ(leaving.TravelAz(), 95);
}

TEST(WrapTracker, RecordsWhenTheSideChangesOrItMovesInTheOverlap) {
  WrapTracker tracker(Travel(0, 90), 2);
  tracker.Start(200, WrapRecord{200, 200});
  std::vector<WrapRecord> written;
  auto tick = [&](double reading) {
    tracker.Update(reading);
    if (auto record = tracker.RecordDue()) {
      written.push_back(*record);
      tracker.Recorded(*record);
    }
  };
  for (double r : {210.0, 250.0, 300.0, 350.0}) tick(r);  // the middle: nothing
  EXPECT_TRUE(written.empty());
  tick(359.5);  // the upper end (within the tolerance of the overlap)
  tick(359.8);  // less than half the tolerance further
  tick(1);      // 361: one degree on
  tick(1.5);
  tick(40);
  tick(40);  // standing
  EXPECT_EQ(written, (std::vector<WrapRecord>{{359.5, 359.5}, {361, 1}, {400, 40}}));
}

// Kill-and-restart: random positions along the travel, each run killed after its
// last tick and restarted from what the file held. Wherever the reading did not move
// while the program was down the side is right; wherever it moved into the ambiguous
// zone the side is Unknown, never a guess.
TEST(WrapTracker, KillAndRestartNeverGuessesTheSide) {
  std::mt19937 random(20261216);
  const Mechanics mechanics = Travel(0, 90);
  std::uniform_real_distribution<double> anywhere(0, 450);
  std::uniform_real_distribution<double> stepSize(0.2, 8);
  std::optional<WrapRecord> file = WrapRecord{100, 100};
  double travel = 100;
  int moved = 0;
  int unknown = 0;
  for (int run = 0; run < 100; ++run) {
    // The program runs, drives somewhere and is killed.
    WrapTracker tracker(mechanics);
    tracker.Start(ReadingOf(travel), file);
    ASSERT_EQ(tracker.State(), WrapState::Known) << run;
    const double target = anywhere(random);
    const double step = stepSize(random);
    while (std::abs(target - travel) > 1e-9) {
      travel = std::abs(target - travel) <= step ? target : travel + (target > travel ? step : -step);
      tracker.Update(ReadingOf(travel));
      if (auto record = tracker.RecordDue()) {
        file = *record;
        tracker.Recorded(*record);
      }
    }
    ASSERT_NEAR(*tracker.TravelAz(), travel, 1e-9) << run;

    // Restarted as it stands: the side is right.
    WrapTracker still(mechanics);
    still.Start(ReadingOf(travel), file);
    ASSERT_EQ(still.State(), WrapState::Known) << run << " at " << travel;
    EXPECT_NEAR(*still.TravelAz(), travel, 1e-9) << run;

    // Every third run the antenna is turned by hand while the program is down.
    if (run % 3 == 0) {
      ++moved;
      const double before = travel;
      // A full turn by hand that ends where the record was taken cannot be told from
      // standing still; such a position is drawn again.
      auto unseen = [&](double t) {
        const double readingMoved = AzDifference(file->Reading, ReadingOf(t));
        return std::abs(readingMoved) <= 2 && std::abs(file->TravelAz + readingMoved - t) > 1;
      };
      do travel = anywhere(random);
      while (unseen(travel));
      WrapTracker after(mechanics);
      after.Start(ReadingOf(travel), file);
      if (mechanics.Ambiguous(ReadingOf(travel)) &&
          std::abs(AzDifference(file->Reading, ReadingOf(travel))) > 2) {
        EXPECT_EQ(after.State(), WrapState::Unknown) << run << ": " << before << " -> " << travel;
        ++unknown;
        ASSERT_TRUE(after.Confirm(travel));
      } else {
        ASSERT_EQ(after.State(), WrapState::Known) << run << ": " << before << " -> " << travel;
        EXPECT_NEAR(*after.TravelAz(), travel, 1e-9) << run << ": " << before << " -> " << travel;
      }
      file = after.RecordDue().value_or(*file);
    }
  }
  EXPECT_GT(moved, 30);
  EXPECT_GT(unknown, 5);  // the table reaches the ambiguous zone
}

}  // namespace
}  // namespace zabs
