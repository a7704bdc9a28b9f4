// SPDX-License-Identifier: GPL-3.0-or-later
// The station core on a rotator with mechanics, end to end on the simulated rotator
// with the same stops, overlap and single-turn encoder: network clients in their own
// frames, the wrap side across a restart, the keep-out zones, and whole-track plans
// carried out with the watchdog on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/NumberText.h"
#include "net/RotctlProtocol.h"
#include "rotor/Frames.h"
#include "settings/WrapSideFile.h"
#include "station/NetworkRotator.h"
#include "support/SimCore.h"

namespace zabs {
namespace {

using test::SimCore;

constexpr std::uint8_t kDirectionLines =
    DriveBit::AzRight | DriveBit::AzLeft | DriveBit::ElUp | DriveBit::ElDown;

// A station with the watchdog on (its defaults) and a fine azimuth encoder.
std::string Station(const std::string& mechanics,
                    const std::string& where = "QTH-Lat.=46.729\nQTH-Lon.=-11.625\n") {
  return "[Zentavor ABS]\nAZ-Puls/360=32768\nEL-Puls/360=1024\nAZ-Code=Gray\nEL-Code=Gray\n"
         "AZ-Precision=0.50\nEL-Precision=0.50\nAZ-Parkposition=100\nEL-Parkposition=10\n" +
         where + "Interval=60\n[Mechanics]\n" + mechanics;
}

constexpr double kNoon = 46000.5;  // 2025-12-09 12:00:00 UTC

// The simulated rotator with the station's mechanics, standing at a travel position
// the operator names as its side (unless `named` is false), before the first tick.
void Place(SimCore& s, const SimulatedMechanics& m, double travelAz, double el, bool named = true) {
  s.rotator.sim.SetMechanics(m);
  s.rotator.sim.SetTruePosition(travelAz, el);
  if (named) s.core->PresetWrapSide(travelAz);
}

// Runs in half-second steps, noting the lowest and highest true travel azimuth.
struct Span {
  double Lo = 1e9;
  double Hi = -1e9;
};
Span RunWatching(SimCore& s, double seconds) {
  Span span;
  for (double t = 0; t < seconds; t += 0.5) {
    s.RunFor(0.5);
    span.Lo = std::min(span.Lo, s.rotator.sim.TrueAzimuth());
    span.Hi = std::max(span.Hi, s.rotator.sim.TrueAzimuth());
  }
  return span;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- network clients in their frames -------------------------------------------

TEST(TravelNetwork, ClientsReachTheTravelInTheirFrames) {
  struct Case {
    const char* name;
    const char* mechanics;
    SimulatedMechanics m;
    double startAz;  // travel
    double az, el;   // the client's "P"
    double wantTravel;
    double pathLo, pathHi;  // where the antenna may pass on its way
    RotctlLimits range;
    double wantP;  // "p"'s azimuth at the end
  };
  const SimulatedMechanics north450{0, 90, false};
  const SimulatedMechanics south{180, 0, false};
  const Case cases[] = {
      {"450 degrees, P 420 on the overlap side",
       "AzOverlap=90\n",
       north450,
       350,
       420,
       30,
       420,
       349,
       421,
       {0, 450, -90, 90},
       420},
      {"450 degrees, P 10 from 400 stays on the overlap side",
       "AzOverlap=90\n",
       north450,
       400,
       10,
       20,
       370,
       369,
       401,
       {0, 450, -90, 90},
       370},
      {"south stop, P -150 the short way",
       "AzStop=180\n",
       south,
       250,
       -150,
       30,
       210,
       209,
       251,
       {-180, 180, -90, 90},
       -150},
      {"south stop, a 0..360 client's P 210",
       "AzStop=180\n",
       south,
       250,
       210,
       30,
       210,
       209,
       251,
       {-180, 180, -90, 90},
       -150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimCore s(Station(c.mechanics), 0, 0, kNoon);
    Place(s, c.m, c.startAz, 20);
    s.RunFor(1);
    ASSERT_EQ(s.core->WrapSideState(), WrapState::Known);
    const TravelLimits limits = s.core->NetworkLimits();
    EXPECT_DOUBLE_EQ(limits.AzMin, c.range.MinAz);
    EXPECT_DOUBLE_EQ(limits.AzMax, c.range.MaxAz);
    // Through the protocol, as Hamlib's client sends it.
    NetworkRotator rotator(*s.core);
    RotctlSession session(rotator, rotator.Limits());
    const std::string p = "P " + FormatFixed(c.az, 1) + " " + FormatFixed(c.el, 1) + "\n";
    std::string reply;
    session.Feed(p, reply);
    EXPECT_EQ(reply, "RPRT 0\n");
    const Span span = RunWatching(s, 120);
    EXPECT_NEAR(s.rotator.sim.TrueAzimuth(), c.wantTravel, 0.6);
    EXPECT_NEAR(s.rotator.sim.TrueElevation(), c.el, 0.6);
    EXPECT_GE(span.Lo, c.pathLo);
    EXPECT_LE(span.Hi, c.pathHi);
    EXPECT_NEAR(s.core->NetworkPosition().Az, c.wantP, 0.6);
    EXPECT_FALSE(s.core->MotionLatched());
  }
}

TEST(TravelNetwork, WithAPointingModelTheClientSeesWhereTheBeamLooks) {
  // The beam looks 3 degrees further round and 2 lower than the encoders say: the
  // antenna is held 3 short and 2 high, and "p" answers the client's own
  // direction, on the overlap side too.
  SimCore s(Station("AzOverlap=90\n[Calibration]\nModelAzZero=3\nModelElZero=-2\n"), 0, 0, kNoon);
  Place(s, SimulatedMechanics{0, 90, false}, 400, 20);
  s.RunFor(1);
  NetworkRotator rotator(*s.core);
  RotctlSession session(rotator, rotator.Limits());
  std::string reply;
  session.Feed("P 420 30\n", reply);
  EXPECT_EQ(reply, "RPRT 0\n");
  RunWatching(s, 120);
  EXPECT_NEAR(s.rotator.sim.TrueAzimuth(), 417, 0.6);
  EXPECT_NEAR(s.rotator.sim.TrueElevation(), 32, 0.6);
  const RotatorPosition p = s.core->NetworkPosition();
  EXPECT_NEAR(p.Az, s.rotator.sim.TrueAzimuth() + 3, 0.02);
  EXPECT_NEAR(p.El, s.rotator.sim.TrueElevation() - 2, 0.36);  // the elevation encoder's step
}

TEST(TravelNetwork, OutsideTheRangeIsRefusedAndTheOverlapSideIsFlagged) {
  SimCore s(Station("AzOverlap=90\n"), 0, 0, kNoon);
  Place(s, SimulatedMechanics{0, 90, false}, 400, 20);
  s.RunFor(1);
  NetworkRotator rotator(*s.core);
  RotctlSession session(rotator, rotator.Limits());
  for (const char* refused : {"P 460 10\n", "P 380 100\n" /* no flip */}) {
    std::string reply;
    session.Feed(refused, reply);
    EXPECT_EQ(reply, "RPRT -1\n") << refused;
  }
  EXPECT_EQ(s.core->NetworkStatus() & (RotStatus::OverlapLeft | RotStatus::OverlapRight),
            RotStatus::OverlapRight);
  EXPECT_EQ(s.core->View().TravelSide, "AZ travel 400.0\u00B0 (overlap, CW side)");
}

// --- the wrap side ----------------------------------------------------------------

TEST(TravelWrapSide, UnknownSideHoldsEveryAutomaticMoveButNotTheOperator) {
  SimCore s(Station("AzOverlap=90\n"), 0, 0, kNoon);
  Place(s, SimulatedMechanics{0, 90, false}, 370, 20, false);  // reads 10: nothing says which side
  s.RunFor(1);
  ASSERT_EQ(s.core->WrapSideState(), WrapState::Unknown);
  EXPECT_EQ(s.core->View().TravelSide, "AZ side unknown: 10.0\u00B0 or 370.0\u00B0");
  EXPECT_EQ(s.core->NetworkTarget(200, 10), -RotErr::Io);
  EXPECT_EQ(s.core->NetworkPark(), -RotErr::Io);
  EXPECT_EQ(s.core->NetworkStatus() & (RotStatus::OverlapLeft | RotStatus::OverlapRight),
            RotStatus::OverlapLeft | RotStatus::OverlapRight);
  s.core->ParkAntenna();
  const double parked = s.Seconds();
  s.RunFor(10);
  EXPECT_EQ(s.OnSeconds(kDirectionLines, parked), 0);
  EXPECT_EQ(s.core->View().Status, "Status = AZ wrap side unknown!");
  // The operator's keys still turn the antenna.
  s.core->StopTracking();
  s.core->ButtonDown(Direction::AzRight);
  s.RunFor(3);
  s.core->ButtonUp(Direction::AzRight);
  s.RunFor(1);
  EXPECT_GT(s.rotator.sim.TrueAzimuth(), 372);
  // The operator's word: the branch of the present reading nearest the one named.
  EXPECT_FALSE(s.core->ConfirmWrapSide(900));
  ASSERT_TRUE(s.core->ConfirmWrapSide(370));
  EXPECT_NEAR(*s.core->TravelAz(), s.rotator.sim.TrueAzimuth(), 0.05);
  s.core->ParkAntenna();  // park azimuth 100: on the travel as it is
  const Span span = RunWatching(s, 90);
  EXPECT_NEAR(s.rotator.sim.TrueAzimuth(), 100, 0.6);
  EXPECT_GE(span.Lo, 99);
  EXPECT_FALSE(s.core->MotionLatched());
}

TEST(TravelWrapSide, ARestartTakesTheRecordedSideOnlyWhenTheAntennaStayed) {
  const SimulatedMechanics m{0, 90, false};
  // The first run: the operator gives the side, the record is written.
  std::string record;
  {
    SimCore s(Station("AzOverlap=90\n"), 0, 0, kNoon);
    Place(s, m, 400, 20);
    s.RunFor(1);
    ASSERT_EQ(s.core->WrapSideState(), WrapState::Known);
    record = ReadAll(s.folder.File("ZentavorABS.wrap"));
    const WrapSideRead read = ReadWrapSide(s.folder.File("ZentavorABS.wrap"));
    ASSERT_TRUE(read.Record) << record;
    ASSERT_NEAR(read.Record->TravelAz, 400, 0.05) << record;
  }
  struct Case {
    const char* name;
    double standsAt;  // travel, where the antenna is at the restart
    bool known;
  };
  const Case cases[] = {
      {"stayed", 400, true},
      {"turned by the wind within the tolerance", 401.5, true},
      {"moved within the overlap", 380, false},
      {"moved to the other branch of the same reading", 40, true},  // nobody could tell: taken as recorded
      {"moved out of the overlap", 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimCore s(Station("AzOverlap=90\n"), 0, 0, kNoon);
    test::WriteBytes(s.folder.File("ZentavorABS.wrap"), record);
    Place(s, m, c.standsAt, 20, false);
    s.RunFor(1);
    EXPECT_EQ(s.core->WrapSideState() == WrapState::Known, c.known);
    if (c.known && c.standsAt != 40) {
      EXPECT_NEAR(*s.core->TravelAz(), c.standsAt, 0.05);
    }
  }
}

// --- keep-out zones ----------------------------------------------------------------

TEST(TravelKeepOut, NoSourceDrivesIntoAZone) {
  const SimulatedMechanics m{0, 90, false};
  const std::string ini = Station("AzOverlap=90\nKeepOut=80-100:0-40\n");
  {
    SCOPED_TRACE("a held button stops at the edge");
    SimCore s(ini, 0, 0, kNoon);
    Place(s, m, 60, 10);
    s.RunFor(1);
    s.core->ButtonDown(Direction::AzRight);
    const Span span = RunWatching(s, 20);
    EXPECT_LT(span.Hi, 80);
    EXPECT_GT(span.Hi, 75);
    EXPECT_EQ(s.core->View().Status, "Status = AZ stopped at keep-out zone!");
    EXPECT_FALSE(s.core->MotionLatched());
  }
  {
    SCOPED_TRACE("a target inside is not driven at all");
    SimCore s(ini, 0, 0, kNoon);
    Place(s, m, 60, 10);
    s.RunFor(1);
    ASSERT_EQ(s.core->NetworkTarget(90, 10), RotErr::Ok);
    const double sent = s.Seconds();
    s.RunFor(5);
    EXPECT_EQ(s.OnSeconds(kDirectionLines, sent), 0);
    EXPECT_EQ(s.core->View().Status, "Status = Target in keep-out zone!");
  }
  {
    SCOPED_TRACE("a target beyond the zone: the antenna stops at its edge");
    SimCore s(ini, 0, 0, kNoon);
    Place(s, m, 60, 10);
    s.RunFor(1);
    ASSERT_EQ(s.core->NetworkTarget(120, 10), RotErr::Ok);
    const Span span = RunWatching(s, 30);
    EXPECT_LT(span.Hi, 80);
  }
}

// --- whole-track plans -------------------------------------------------------------

// The Moon from a station at latitude -35 rises at azimuth 120 and crosses north
// westwards. A rotator with its stop at south follows the pass on one branch; one
// with its stop at north cannot: without overlap it unwinds where the Moon crosses
// north, with 90 degrees of overlap (0..450) as soon as the Moon's azimuth is below
// 90, where the overlap's branch begins. The watchdog is on throughout; the antenna
// never leaves its travel, and the unwinds carried out are the planned ones.
TEST(TravelPlan, TheMoonPassIsFollowedWithThePlannedUnwinds) {
  struct Case {
    const char* name;
    const char* mechanics;
    SimulatedMechanics m;
    int unwinds;
  };
  const Case cases[] = {
      {"south stop", "AzStop=180.5\n", SimulatedMechanics{180.5, 0, false}, 0},
      {"north stop, no overlap", "AzStop=0.5\n", SimulatedMechanics{0.5, 0, false}, 1},
      {"north stop, 90 degrees of overlap", "AzStop=0.5\nAzOverlap=90\n", SimulatedMechanics{0.5, 90, false},
       1},
  };
  // 2027-01-03 00:00 UTC: the Moon is up at latitude -35, 11.6 E, and crosses north.
  const double start = 46390.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimCore s(Station(c.mechanics, "QTH-Lat.=-35\nQTH-Lon.=-11.625\n"), 0, 0, start);
    Place(s, c.m, c.m.AzStop + 180, 10);
    s.RunFor(1);
    s.core->ChooseMoon(1296);
    s.core->StartTracking();
    ASSERT_TRUE(s.core->State().TrackingActive);
    ASSERT_NE(s.core->TravelPlan(), nullptr);
    const std::string announced = s.core->View().TravelPlan;
    // The unwinds the plan makes while the Moon is up (a change of branch between
    // two passes, while it is down, harms nothing).
    int planned = 0;
    for (const PlanEvent& e : s.core->TravelPlan()->Events) {
      if (e.Kind == PlanEventKind::Unwind &&
          s.core->TravelPlan()->Samples[static_cast<std::size_t>(e.Sample)].Up)
        ++planned;
    }
    int unwinds = 0;
    double lo = 1e9, hi = -1e9;
    double lastTarget = std::nan("");
    for (int minute = 0; minute < 12 * 60; ++minute) {
      s.RunFor(60);
      lo = std::min(lo, s.rotator.sim.TrueAzimuth());
      hi = std::max(hi, s.rotator.sim.TrueAzimuth());
      const auto& t = s.core->TravelTarget();
      if (t && s.core->View().Status != "Status = Elevation < 0\u00B0") {
        if (std::fabs(t->Az - lastTarget) > 180) ++unwinds;  // false while lastTarget is NaN
        lastTarget = t->Az;
      } else {
        lastTarget = std::nan("");
      }
      ASSERT_FALSE(s.core->MotionLatched()) << "minute " << minute << ": " << s.core->View().Status;
    }
    EXPECT_EQ(unwinds, planned);
    // Once past, an unwind is no longer announced.
    if (planned > 0) {
      EXPECT_NE(s.core->View().TravelPlan, announced);
    }
    EXPECT_EQ(planned, c.unwinds);
    EXPECT_GE(lo, c.m.AzStop - 0.5);
    EXPECT_LE(hi, c.m.AzStop + 360 + c.m.AzOverlap + 0.5);
    if (planned > 0) {
      const std::string& text = s.core->View().TravelPlan;
      EXPECT_TRUE(text.rfind("Unwind at ", 0) == 0 || text == "No unwind planned") << text;
    }
  }
}

// The corpus on the simulator: stations at latitudes -35, 50 and 70, rotators with a
// stop at north, at south, at north with 90 degrees of overlap, and over the top;
// a day each of the Moon, the Sun and Cassiopeia A, the days spread over the month.
// The plan is carried out as made: its unwinds while the target is up, no more, each
// within a sample of its planned time, as few as each pass needs (0 wherever one
// branch holds the pass); no position commanded beyond the travel, the antenna never
// at a stop, the watchdog (on) never firing.
//
// ZABS_FULL_CORPUS=1 runs every one of the thirty days of each combination (1080 days,
// about a quarter of an hour) and prints the tallies; ZABS_FULL_CORPUS=moon the Moon's.
TEST(TravelPlan, TheCorpusIsCarriedOutOnTheSimulator) {
  const char* full = std::getenv("ZABS_FULL_CORPUS");
  const bool moonOnly = full != nullptr && std::string(full) == "moon";
  struct Rotator {
    const char* name;
    const char* mechanics;
    SimulatedMechanics m;
  };
  const Rotator rotators[] = {{"north stop", "AzStop=0\n", {0, 0, false}},
                              {"south stop", "AzStop=180\n", {180, 0, false}},
                              {"450 north stop", "AzOverlap=90\n", {0, 90, false}},
                              {"flip", "Flip=1\n", {0, 0, true}}};
  struct Target {
    const char* name;
    TargetKind kind;
  };
  const Target targets[] = {
      {"Moon", TargetKind::Moon}, {"Sun", TargetKind::Sun}, {"Cas A", TargetKind::Cassiopeia}};
  const double latitudes[] = {-35, 50, 70};
  int day = 0;
  int passesNeedingAnUnwind = 0;
  int runs = 0, unwindsDone = 0;
  for (const Target& target : targets) {
    if (moonOnly && target.kind != TargetKind::Moon) continue;
    for (double lat : latitudes) {
      for (const Rotator& r : rotators) {
        for (int d = 0; d < (full != nullptr ? 30 : 1); ++d) {
          day = full != nullptr ? d : (day + 7) % 30;
          ++runs;
          const double start = 46388.0 + day;  // 2027-01-01 + day, 00:00 UTC
          SCOPED_TRACE(std::string(target.name) + " lat " + FormatFixed(lat, 0) + " day " + IntegerText(day) +
                       ", " + r.name);
          SimCore s(Station(r.mechanics, "QTH-Lat.=" + FormatFixed(lat, 1) + "\nQTH-Lon.=-11.625\n"), 0, 0,
                    start);
          const double lo = r.m.AzStop, hi = r.m.AzStop + 360 + r.m.AzOverlap;
          Place(s, r.m, (lo + hi) / 2, 0);
          s.RunFor(1);
          if (target.kind == TargetKind::Moon) {
            s.core->ChooseMoon(1296);
          } else {
            s.core->ChooseObject(target.kind);
          }
          s.core->StartTracking();
          ASSERT_TRUE(s.core->State().TrackingActive);
          ASSERT_NE(s.core->TravelPlan(), nullptr);
          const TrackPlan plan = *s.core->TravelPlan();
          const std::vector<TrackSample> track = s.core->TravelTrack();
          // What each pass needs, pass by pass, and what the plan does while up.
          int needed = 0;
          std::vector<TrackSample> pass;
          for (std::size_t i = 0; i <= track.size(); ++i) {
            if (i < track.size() && plan.Samples[i].Up) {
              pass.push_back(track[i]);
            } else if (!pass.empty()) {
              needed += FewestUnwinds(pass, s.core->TravelPlanner());
              pass.clear();
            }
          }
          std::vector<double> plannedAt;
          for (const PlanEvent& e : plan.Events) {
            if (e.Kind == PlanEventKind::Unwind && plan.Samples[static_cast<std::size_t>(e.Sample)].Up) {
              plannedAt.push_back(e.Utc);
            }
          }
          EXPECT_EQ(static_cast<int>(plannedAt.size()), needed);
          passesNeedingAnUnwind += needed;
          // Carried out for 23 hours (the plan reaches a day).
          std::vector<double> doneAt;
          double lastAz = std::nan("");
          double lastEl = std::nan("");
          double trueLo = 1e9, trueHi = -1e9;
          for (int minute = 0; minute < 23 * 60; ++minute) {
            s.RunFor(60);
            trueLo = std::min(trueLo, s.rotator.sim.TrueAzimuth());
            trueHi = std::max(trueHi, s.rotator.sim.TrueAzimuth());
            const auto& t = s.core->TravelTarget();
            ASSERT_TRUE(t.has_value()) << "minute " << minute;
            ASSERT_GE(t->Az, lo - 1e-9) << "minute " << minute;
            ASSERT_LE(t->Az, hi + 1e-9) << "minute " << minute;
            ASSERT_GE(t->El, 0) << "minute " << minute;
            ASSERT_LE(t->El, r.m.Flip ? 180 : 90) << "minute " << minute;
            ASSERT_FALSE(s.core->MotionLatched()) << "minute " << minute << ": " << s.core->View().Status;
            if (s.core->View().Status != "Status = Elevation < 0\u00B0") {
              // The long way round, or from one side of the zenith to the other without
              // passing over the top.
              const bool flipChange = (t->El > 90) != (lastEl > 90) && std::fabs(t->El - lastEl) > 20;
              if (std::fabs(t->Az - lastAz) > 180 || flipChange) doneAt.push_back(s.Utc());
              lastAz = t->Az;
              lastEl = t->El;
            } else {
              lastAz = lastEl = std::nan("");
            }
          }
          EXPECT_GE(trueLo, lo - 0.5);
          EXPECT_LE(trueHi, hi + 0.5);
          std::size_t planned23 = 0;
          for (double at : plannedAt) planned23 += at < start + 23.0 / 24 ? 1 : 0;
          ASSERT_EQ(doneAt.size(), planned23);
          for (std::size_t i = 0; i < doneAt.size(); ++i) EXPECT_NEAR(doneAt[i], plannedAt[i], 3.0 / 1440);
          unwindsDone += static_cast<int>(doneAt.size());
        }
      }
    }
  }
  if (full != nullptr) {
    std::printf(
        "corpus on the simulator: %d days, %d unwinds needed while up, %d carried out, all as planned\n",
        runs, passesNeedingAnUnwind, unwindsDone);
  }
  // The corpus holds passes that no branch holds as well as ones that fit.
  EXPECT_GT(passesNeedingAnUnwind, 0);
}

}  // namespace
}  // namespace zabs
