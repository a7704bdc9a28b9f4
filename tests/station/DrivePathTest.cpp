// SPDX-License-Identifier: GPL-3.0-or-later
// The drive path end to end: the real station core on the simulated rotator, its
// timers run as the programs run them, the true motor lines recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "net/RotctlProtocol.h"
#include "station/NetworkRotator.h"
#include "support/MoonSession.h"
#include "support/SimCore.h"

namespace zabs {
namespace {

using test::SimCore;

// JN56TR (46.729 N, 11.625 E), 2026-01-02 19:00 UTC: the Moon climbs from 43 to 48
// degrees elevation and turns from azimuth 94 to 99 in the half hour. Offsets on
// both axes, 1-minute rows, every guard off.
const char* const kMoonStation =
    "[Zentavor ABS]\nAZ-Puls/360=32768\nEL-Puls/360=1024\nAZ-Code=Gray\nEL-Code=Gray\n"
    "AZ-Offset=-1.50\nEL-Offset=0.75\nAZ-Precision=0.50\nEL-Precision=0.50\n"
    "QTH-Lat.=46.729\nQTH-Lon.=-11.625\nInterval=60\n"
    "[Motion]\nStallSeconds=0\nReversalMs=0\nHysteresisDegrees=0\nAzMin=-360\nAzMax=720\n"
    "ElMin=-90\nElMax=180\n";
constexpr double kMoonStartUtc = 46024.791666666664;

struct Change {
  std::int64_t micros;
  int data;
};

std::vector<Change> ReadChanges(const std::string& path) {
  std::vector<Change> changes;
  std::ifstream in(path, std::ios::binary);
  Change c{};
  while (in >> c.micros >> c.data) changes.push_back(c);
  return changes;
}

// Thirty minutes of the Moon with every guard off give the recorded motor lines,
// change for change and microsecond for microsecond: the drive path's rules alone,
// as the poll tick applies them. ZABS_RECORD_MOON=<file> writes the record anew
// instead (for a change of the rules that is meant).
TEST(DrivePath, RecordedMoonSessionWithTheGuardsOffIsUnchanged) {
  SimCore s(kMoonStation, 90, 40, kMoonStartUtc);
  s.RunFor(1);
  s.core->ChooseMoon(1296);
  s.core->StartTracking();
  s.RunFor(30 * 60);
  if (const char* record = std::getenv("ZABS_RECORD_MOON")) {
    std::ofstream out(record, std::ios::binary);
    for (const auto& c : s.rotator.changes) out << c.micros << ' ' << static_cast<int>(c.data) << '\n';
    GTEST_SKIP() << "recorded into " << record;
  }
  const std::vector<Change> want = ReadChanges(std::string(ZABS_TEST_DATA) + "/moon-session-guards-off.txt");
  ASSERT_GT(want.size(), 20u) << "the record is missing";
  ASSERT_EQ(s.rotator.changes.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(s.rotator.changes[i].data, want[i].data) << "change " << i;
    EXPECT_EQ(s.rotator.changes[i].micros, want[i].micros) << "change " << i;
  }
}

// --- the guards on the real core ---------------------------------------------------

constexpr std::uint8_t kDirectionLines =
    DriveBit::AzRight | DriveBit::AzLeft | DriveBit::ElUp | DriveBit::ElDown;
constexpr double kTickSeconds = 0.235;  // 35 ms read cycle + 200 ms until the next
constexpr double kNoon = 46000.5;       // 2025-12-09 12:00:00 UTC

// A station with 15-bit and 10-bit Gray encoders, a half-degree tolerance, the park
// position at 100/10 and the Moon's JN56TR, with `motion` as its [Motion] lines (the
// defaults: a 5 s watchdog for half a degree).
std::string Station(const std::string& motion = "", const std::string& azTolerance = "0.50") {
  return "[Zentavor ABS]\nAZ-Puls/360=32768\nEL-Puls/360=1024\nAZ-Code=Gray\nEL-Code=Gray\n"
         "AZ-Precision=" +
         azTolerance +
         "\nEL-Precision=0.50\nAZ-Parkposition=100\nEL-Parkposition=10\n"
         "QTH-Lat.=46.729\nQTH-Lon.=-11.625\nInterval=30\n[Motion]\n" +
         motion;
}

SimulatorFaults Fault(const std::function<void(SimulatorFaults&)>& set) {
  SimulatorFaults f;
  set(f);
  return f;
}

SimulatorFaults StuckAz(double at) {
  return Fault([at](SimulatorFaults& f) { f.AzStuckAt = at; });
}

struct FaultCase {
  const char* name;
  SimulatorFaults faults;
  double az, el;                            // where the antenna stands
  std::function<void(StationCore&)> start;  // switches a motor line on
  const char* status;
  bool tracking;
};

TEST(DrivePath, EachFaultStopsTheMotorsWithinStallSecondsAndOneTick) {
  const FaultCase cases[] = {
      {"stuck azimuth encoder, tracking", StuckAz(180), 180, 20,
       [](StationCore& c) { c.NetworkTarget(200, 20); }, "Status = AZ motor stalled!", true},
      {"stuck elevation encoder, tracking", Fault([](SimulatorFaults& f) { f.ElStuckAt = 45; }), 180, 45,
       [](StationCore& c) { c.NetworkTarget(180, 50); }, "Status = EL motor stalled!", true},
      {"reversed azimuth motor, tracking", Fault([](SimulatorFaults& f) { f.AzReversed = true; }), 180, 20,
       [](StationCore& c) { c.NetworkTarget(200, 20); }, "Status = AZ moves the wrong way!", true},
      {"reversed elevation motor, tracking", Fault([](SimulatorFaults& f) { f.ElReversed = true; }), 180, 45,
       [](StationCore& c) { c.NetworkTarget(180, 60); }, "Status = EL moves the wrong way!", true},
      {"stuck azimuth encoder, key held", StuckAz(180), 180, 20,
       [](StationCore& c) { c.KeyDown(kKeyR, false, false); }, "Status = AZ motor stalled!", false},
      {"reversed elevation motor, button held", Fault([](SimulatorFaults& f) { f.ElReversed = true; }), 180,
       45, [](StationCore& c) { c.ButtonDown(Direction::ElDown); }, "Status = EL moves the wrong way!",
       false},
      {"azimuth against its end stop, key held", SimulatorFaults{}, 0, 20,
       [](StationCore& c) { c.KeyDown(kKeyL, false, false); }, "Status = AZ motor stalled!", false},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimCore s(Station("AzMin=-10\n"), c.az, c.el, kNoon);  // an end stop the soft limits do not know of
    s.rotator.sim.SetFaults(c.faults);
    s.RunFor(1);
    c.start(*s.core);
    const double started = s.Seconds();
    s.RunFor(20);
    const double on = s.OnSeconds(kDirectionLines, started);
    EXPECT_LE(on, 5 + kTickSeconds + 1e-9);
    EXPECT_GT(on, 5 - kTickSeconds);
    EXPECT_EQ(s.core->View().Status, c.status);
    EXPECT_TRUE(s.core->MotionLatched());
    EXPECT_FALSE(s.core->State().TrackingActive);  // tracking stops ...
    if (c.tracking) {
      EXPECT_NE(s.core->View().Target.Az, kAzPlaceholder);  // ... and the target stays for the labels
      EXPECT_EQ(s.core->View().Bold, Indicators{});
    }
    EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);
  }
}

// The hazards of a jammed motor: whatever the sources do, the motor runs at most
// StallSeconds plus one tick in a minute (a stuck azimuth encoder: the antenna turns,
// the reading does not).
TEST(DrivePath, NoSourceKeepsAJammedMotorRunning) {
  struct Case {
    const char* name;
    double az;
    std::function<void(SimCore&)> run;  // one minute
  };
  const Case cases[] = {
      {"the Moon tracked unattended, a table row every 30 s", 90,
       [](SimCore& s) {
         s.core->TrackWhenUp(TargetKind::Moon, 1296);
         s.RunFor(60);
       }},
      {"a client alternating P 35 / P 25 every 3 s", 30,
       [](SimCore& s) {
         for (int i = 0; i < 20; ++i) {
           s.core->NetworkTarget(i % 2 ? 25 : 35, 10);
           s.RunFor(3);
         }
       }},
      {"two clients wanting different places", 30,
       [](SimCore& s) {
         for (int i = 0; i < 60; ++i) {
           s.core->NetworkTarget(40, 10);
           s.RunFor(0.4);
           s.core->NetworkTarget(20, 10);
           s.RunFor(0.6);
         }
       }},
      {"K every 5.6 s", 180,
       [](SimCore& s) {
         for (int i = 0; i < 11; ++i) {
           s.core->NetworkPark();
           s.RunFor(5.6);
         }
         s.RunFor(60 - 11 * 5.6);
       }},
      {"a key held with the window system's auto-repeat", 30,
       [](SimCore& s) {
         s.core->KeyDown(kKeyR, false, false);
         for (int i = 0; i < 360; ++i) {  // 12 s of repeated presses
           s.RunFor(0.033);
           s.core->KeyDown(kKeyR, false, false);
         }
         s.RunFor(60 - 360 * 0.033);
       }},
      {"park, stop and park again", 180,
       [](SimCore& s) {
         for (int i = 0; i < 12; ++i) {
           s.core->ParkAntenna();
           s.RunFor(4);
           s.core->StopTracking();
           s.RunFor(1);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimCore s(Station(), c.az, 10, kMoonStartUtc);
    s.rotator.sim.SetFaults(StuckAz(c.az));
    s.RunFor(1);
    const double from = s.Seconds();
    c.run(s);
    EXPECT_LE(s.OnSeconds(kDirectionLines, from), 5 + kTickSeconds + 1e-9);
    EXPECT_TRUE(s.core->MotionLatched());
  }
}

struct ReleaseCase {
  const char* name;
  std::function<void(SimCore&)> act;
  bool moves;
};

TEST(DrivePath, OnlyAnOperatorsActReleasesTheWatchdog) {
  const ReleaseCase cases[] = {
      {"Start tracking", [](SimCore& s) { s.core->StartTracking(); }, true},
      {"a direction key pressed anew", [](SimCore& s) { s.core->KeyDown(kKeyL, false, false); }, true},
      {"a direction button pressed anew", [](SimCore& s) { s.core->ButtonDown(Direction::ElUp); }, true},
      {"a network client's R",
       [](SimCore& s) {
         EXPECT_EQ(s.core->NetworkReset(), 0);
         s.core->NetworkTarget(170, 20);
       },
       true},
      {"a network client's S, then P",
       [](SimCore& s) {
         s.core->NetworkStop();
         EXPECT_EQ(s.core->NetworkTarget(170, 20), 0);
       },
       true},
      {"waiting", [](SimCore& s) { s.RunFor(30); }, false},
      {"park", [](SimCore& s) { s.core->ParkAntenna(); }, false},
      {"a client's P", [](SimCore& s) { EXPECT_EQ(s.core->NetworkTarget(170, 20), -RotErr::Io); }, false},
      {"a client's K", [](SimCore& s) { EXPECT_EQ(s.core->NetworkPark(), -RotErr::Io); }, false},
      {"a client's M",
       [](SimCore& s) { EXPECT_EQ(s.core->NetworkMove(Direction::AzLeft, false), -RotErr::Io); }, false},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimCore s(Station(), 180, 20, kNoon);
    s.rotator.sim.SetFaults(StuckAz(180));
    s.RunFor(1);
    s.core->NetworkTarget(200, 20);
    s.RunFor(6);
    ASSERT_TRUE(s.core->MotionLatched());
    c.act(s);
    s.RunFor(0.5);
    EXPECT_EQ((s.rotator.sim.DataRegister(1) & kDirectionLines) != 0, c.moves);
    EXPECT_EQ(s.core->MotionLatched(), !c.moves);
  }
}

// Park and stop from a client as fast as it can send them: the direction lines
// switch at most once per tick, and the reversal delay holds for every source.
TEST(DrivePath, AParkAndStopFloodSwitchesTheRelaysAtMostOncePerTick) {
  for (const char* reversal : {"ReversalMs=0\n", "ReversalMs=2000\n"}) {
    SCOPED_TRACE(reversal);
    SimCore s(Station(reversal), 180, 20, kNoon);
    s.RunFor(1);
    const double from = s.Seconds();
    for (int i = 0; i < 200; ++i) {  // 10 s, 1,000 pairs between any two ticks
      for (int k = 0; k < 1000; ++k) {
        s.core->NetworkPark();
        s.core->NetworkStop();
      }
      s.core->NetworkPark();
      s.RunFor(0.05);
    }
    const double ticks = (s.Seconds() - from) / kTickSeconds + 1;
    for (const std::uint8_t line : {DriveBit::AzLeft, DriveBit::ElDown}) {
      EXPECT_LE(s.SwitchesOn(line, from), ticks);
      EXPECT_GT(s.SwitchesOn(line, from), 0);
    }
  }
}

TEST(DrivePath, LinesComeOnInTheTickAndGoOffAtOnce) {
  SimCore s(Station(), 180, 20, kNoon);
  s.RunFor(1);
  s.core->ButtonDown(Direction::AzRight);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);  // not yet
  s.RunFor(kTickSeconds);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), DriveBit::AzRight);
  s.core->ButtonUp(Direction::AzRight);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);  // at once
  s.core->ParkAntenna();
  EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);
  s.RunFor(kTickSeconds);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), DriveBit::AzLeft | DriveBit::ElDown | DriveBit::AzFast);
  s.core->StopTracking();
  EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);
  // Suspended and resumed: whatever the port had, the next tick decides afresh.
  s.core->ButtonDown(Direction::ElUp);
  s.RunFor(kTickSeconds);
  s.rotator.EmergencyStop();
  s.core->LinesWereSwitchedOff();
  EXPECT_EQ(s.core->DriveOutput(), 0);
  s.RunFor(kTickSeconds);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), DriveBit::ElUp);  // the button is still held
}

// A client sees the soft limits in its own frame: "\dump_state" reports them, "P"
// beyond them is refused, and a "P" on their edge is driven (the guard agrees).
TEST(DrivePath, ClientsSeeTheSoftLimitsInTheirFrameAndTheGuardAgrees) {
  // Offsets 2 and -1 (given with the tolerance's line).
  SimCore s(Station("AzMin=20\nAzMax=300\nElMin=0\nElMax=80\n", "0.50\nAZ-Offset=2.00\nEL-Offset=-1.00"), 180,
            20, kNoon);
  s.RunFor(1);
  NetworkRotator rotator(*s.core);
  RotctlSession session(rotator, rotator.Limits());
  std::string reply;
  session.Feed("\\dump_state\n", reply);
  EXPECT_NE(reply.find("min_az=18.000000\nmax_az=298.000000\nmin_el=1.000000\nmax_el=81.000000\n"),
            std::string::npos)
      << reply;
  struct Case {
    const char* command;
    const char* reply;
    bool driven;
  };
  const Case cases[] = {
      {"P 298 81\n", "RPRT 0\n", true},      // 300 / 80 in the antenna's frame: on the limits
      {"P 298.5 40\n", "RPRT -1\n", false},  // beyond them
      {"P 17.9 40\n", "RPRT -1\n", false},  {"P 100 81.5\n", "RPRT -1\n", false},
      {"P 100 0.5\n", "RPRT -1\n", false},  {"P 18 1\n", "RPRT 0\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    s.core->NetworkStop();
    s.RunFor(1);
    reply.clear();
    session.Feed(c.command, reply);
    EXPECT_EQ(reply, c.reply);
    s.RunFor(kTickSeconds * 2);
    if (c.driven) {
      EXPECT_NE(s.rotator.sim.DataRegister(1) & kDirectionLines, 0);
      EXPECT_NE(s.core->View().Status, "Status = Target outside limits!");
    }
  }
}

// A client's M: manual lines through the guards, on in the tick, off when the client
// stops or goes.
TEST(DrivePath, AClientsMoveRunsUntilItStopsOrGoes) {
  SimCore s(Station(), 180, 20, kNoon);
  s.RunFor(1);
  NetworkRotator rotator(*s.core);
  EXPECT_EQ(rotator.Move(RotMove::Cw, 80), 0);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);
  s.RunFor(kTickSeconds);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), DriveBit::AzRight | DriveBit::AzFast);
  EXPECT_EQ(rotator.Move(RotMove::Up, 20), 0);  // a new move replaces it: right goes off at once
  EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);
  s.RunFor(kTickSeconds);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), DriveBit::ElUp);
  rotator.EndMove();  // the client has gone
  EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);
  s.RunFor(1);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);
}

// The simulated rotator at its start position (0/0) with noisy encoders, some
// readings a hair below zero: no reading beyond the encoder's turn, and no elevation
// wrapped round to the top of the circle, reaches a client's "p", the labels or the
// guard; a parked antenna is held without a false stall.
TEST(DrivePath, NoisyReadingsAtTheStartPositionStayReadings) {
  for (const double noise : {0.2, 1.0}) {
    SCOPED_TRACE(noise);
    SimCore s(Station(), 0, 0, kNoon);
    SimulatorFaults faults;
    faults.EncoderNoiseDegrees = noise;
    s.rotator.sim.SetFaults(faults);
    NetworkRotator rotator(*s.core);
    for (int i = 0; i < 400; ++i) {
      s.RunFor(kTickSeconds);
      const RotatorPosition p = rotator.GetPosition();
      ASSERT_GE(p.Az, 0);
      ASSERT_LT(p.Az, 360);
      ASSERT_GE(p.El, -noise - 1.0);
      ASSERT_LE(p.El, i <= 20 ? noise + 1.0 : 5 + noise + 1.0);
      ASSERT_EQ(s.core->View().AntennaEl.find("35"), std::string::npos) << s.core->View().AntennaEl;
      if (i == 20) s.core->NetworkTarget(10, 5);
    }
    EXPECT_FALSE(s.core->MotionLatched()) << s.core->View().Status;
    EXPECT_NEAR(s.rotator.sim.TrueElevation(), 5, 1 + noise);
    EXPECT_NEAR(s.rotator.sim.TrueAzimuth(), 10, 1 + noise);
  }
}

// A session of every kind of drive: keys, buttons, tracking a creeping target with
// a key pressed in between, a jump (fast lines), a target below the elevation limit,
// stop, park.
void Session(SimCore& s) {
  StationCore& c = *s.core;
  c.KeyDown(kKeyR, false, false);
  s.RunFor(2);
  c.KeyDown(0x10, true, false);  // shift: fast
  s.RunFor(1);
  c.KeyUp(kKeyR, true, false);
  c.KeyUp(0x10, false, false);
  s.RunFor(1);
  c.ButtonDown(Direction::ElUp);
  s.RunFor(1.5);
  c.ButtonUp(Direction::ElUp);
  double az = 195.3, el = 27.2;
  c.NetworkTarget(az, el);
  for (int i = 0; i < 300; ++i) {
    az += 0.01;
    el += 0.005;
    c.NetworkTarget(az, el);
    s.RunFor(kTickSeconds);
  }
  c.KeyDown(kKeyL, false, false);
  s.RunFor(kTickSeconds);
  c.KeyUp(kKeyL, false, false);
  c.NetworkTarget(150, el);
  s.RunFor(20);
  c.NetworkTarget(150, -6);
  s.RunFor(2);
  c.NetworkTarget(150, 10);
  s.RunFor(20);
  c.StopTracking();
  c.ParkAntenna();
  s.RunFor(40);
  c.StopTracking();
  s.RunFor(1);
}

TEST(DrivePath, OnAHealthyRotatorTheDefaultGuardsChangeNothing) {
  SimCore off(Station("StallSeconds=0\nAzMin=-360\nAzMax=720\nElMin=-90\nElMax=180\n"), 180, 20, kNoon);
  Session(off);
  SimCore defaults(Station(), 180, 20, kNoon);
  Session(defaults);
  ASSERT_GT(off.rotator.changes.size(), 30u);
  ASSERT_EQ(defaults.rotator.changes.size(), off.rotator.changes.size());
  for (std::size_t i = 0; i < off.rotator.changes.size(); ++i) {
    EXPECT_EQ(defaults.rotator.changes[i].micros, off.rotator.changes[i].micros) << i;
    EXPECT_EQ(defaults.rotator.changes[i].data, off.rotator.changes[i].data) << i;
  }
  EXPECT_EQ(defaults.rotator.sim.TrueAzimuth(), off.rotator.sim.TrueAzimuth());
  EXPECT_EQ(defaults.rotator.sim.TrueElevation(), off.rotator.sim.TrueElevation());
}

TEST(DrivePath, SoftLimitsByHandAndInTracking) {
  SimCore s(Station("AzMax=200\n"), 195, 20, kNoon);
  s.RunFor(1);
  // Fast to the right by hand: the line goes off at the limit, one tick's travel on.
  s.core->KeyDown(kKeyR, true, false);
  s.RunFor(5);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);
  EXPECT_TRUE(s.core->View().Bold.AzRight);  // the key is still held
  EXPECT_EQ(s.core->View().Status, "Status = AZ limit reached!");
  EXPECT_GE(s.rotator.sim.TrueAzimuth(), 200);
  EXPECT_LE(s.rotator.sim.TrueAzimuth(), 200 + SimulatedRotator::kAzFast * kTickSeconds);
  EXPECT_FALSE(s.core->MotionLatched());  // a limit is no fault
  s.core->KeyUp(kKeyR, true, false);
  s.core->KeyUp(0x10, false, false);
  s.core->KeyDown(kKeyL, false, false);  // away from it: free
  s.RunFor(kTickSeconds);
  EXPECT_EQ(s.rotator.sim.DataRegister(1), DriveBit::AzLeft);
  s.core->KeyUp(kKeyL, false, false);

  // A target beyond the limit is not driven at all.
  const double az = s.rotator.sim.TrueAzimuth();
  s.core->NetworkTarget(201, 30);
  s.RunFor(3);
  EXPECT_EQ(s.core->View().Status, "Status = Target outside limits!");
  EXPECT_EQ(s.rotator.sim.DataRegister(1), 0);
  EXPECT_EQ(s.rotator.sim.TrueAzimuth(), az);
  EXPECT_TRUE(s.core->State().TrackingActive);
  s.core->NetworkTarget(190, 20);  // one within them is
  s.RunFor(kTickSeconds);
  EXPECT_EQ(s.rotator.sim.DataRegister(1) & DriveBit::AzLeft, DriveBit::AzLeft);
}

TEST(DrivePath, QuietScheduleMovesTrackingOnlyInItsSeconds) {
  SimCore s(Station("MoveSeconds=50-59\n"), 180, 20, kNoon + 40.0 / 86400);
  double az = 180;
  s.core->NetworkTarget(az, 20);
  int windowsWithMotion = 0;
  bool movedThisWindow = false;
  for (int tick = 0; tick < 800; ++tick) {  // about three minutes
    az += 0.02;                             // a target creeping 5 degrees a minute
    s.core->NetworkTarget(az, 20);
    s.RunFor(kTickSeconds);
    const int second = SecondOfMinute(s.Utc());
    const bool moving = (s.rotator.sim.DataRegister(1) & kDirectionLines) != 0;
    if (moving) {
      EXPECT_TRUE(second >= 50 || second == 0) << "tick " << tick;
    }
    if (moving && !movedThisWindow) ++windowsWithMotion;
    movedThisWindow = second >= 50 && (movedThisWindow || moving);
  }
  EXPECT_EQ(windowsWithMotion, 3);
  EXPECT_FALSE(s.core->MotionLatched());
}

TEST(DrivePath, ReversalDelayWithACoastingAntenna) {
  for (const std::int32_t delayMs : {0, 1000}) {
    SCOPED_TRACE(delayMs);
    SimCore s(Station("ReversalMs=" + IntegerText(delayMs) + "\n", "0.10"), 185, 20, kNoon);
    s.rotator.sim.SetFaults(Fault([](SimulatorFaults& f) { f.CoastDegrees = 0.6; }));
    s.core->NetworkTarget(200, 20);  // a tolerance narrower than the coasting: the antenna hunts
    s.RunFor(90);
    // Each direction line switched on, against the last time its opposite went off.
    int reversals = 0;
    double shortest = 1e9;
    const std::uint8_t lines[][2] = {{DriveBit::AzRight, DriveBit::AzLeft},
                                     {DriveBit::AzLeft, DriveBit::AzRight}};
    for (const auto& pair : lines) {
      double oppositeOff = -1;
      std::uint8_t previous = 0;
      for (const auto& c : s.rotator.changes) {
        const double at = static_cast<double>(c.micros) / 1e6;
        if ((previous & pair[1]) && !(c.data & pair[1])) oppositeOff = at;
        if (!(previous & pair[0]) && (c.data & pair[0]) && oppositeOff >= 0) {
          ++reversals;
          shortest = std::min(shortest, at - oppositeOff);
        }
        previous = c.data;
      }
    }
    EXPECT_GT(reversals, 2);
    if (delayMs == 0) {
      EXPECT_LT(shortest, 0.3);
    } else {
      EXPECT_GE(shortest, delayMs / 1000.0);
    }
    // Coasting the wrong way after a reversal is no fault for the watchdog.
    EXPECT_FALSE(s.core->MotionLatched()) << s.core->View().Status;
  }
}

// The relay figure: 30 minutes of Moon tracking with an encoder that jitters by up to
// 0.2 degree, hysteresis 0.5 against every guard off, at several tolerances.
TEST(DrivePath, HysteresisCutsTheRelaySwitchesOfANoisyEncoder) {
  struct Case {
    double tolerance;
    double maxRatio;
  };
  // Below the jitter and one tick's travel (0.35 degree) the plain rule's relays
  // chatter and reverse; from 0.5 degree on they do not, and hysteresis only halves
  // the few switches left.
  const Case cases[] = {{0.1, 0.1}, {0.25, 0.1}, {0.5, 1.0}, {1.0, 1.0}};
  SimulatorFaults noise;
  noise.EncoderNoiseDegrees = 0.2;
  const std::string allOff = "StallSeconds=0\nAzMin=-360\nAzMax=720\nElMin=-90\nElMax=180\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tolerance);
    const auto off = test::RunMoonSession(allOff, noise, c.tolerance);
    const auto on = test::RunMoonSession("HysteresisDegrees=0.5\n", noise, c.tolerance);  // watchdog on
    std::printf("tolerance %s: relay switches %s with every guard off, %s with hysteresis 0.5\n",
                FormatFixed(c.tolerance, 2).c_str(), IntegerText(off.relaySwitches).c_str(),
                IntegerText(on.relaySwitches).c_str());
    EXPECT_LE(on.relaySwitches, c.maxRatio * off.relaySwitches);
    EXPECT_FALSE(on.latched);
    // The antenna stays within tolerance + hysteresis of the Moon, give or take the
    // jitter and the elevation encoder's step (360/1024 degree).
    const double bound = c.tolerance + 0.5 + noise.EncoderNoiseDegrees + 360.0 / 1024;
    EXPECT_LE(on.worstAzError, bound);
    EXPECT_LE(on.worstElError, bound);
  }
}

// --- the tolerance against the encoder's step, the target between rows --------------

// Half an hour of the Moon (1-minute rows) with a 360-pulse elevation encoder (1
// degree steps) and a 0.2 degree elevation tolerance, the default guards on: no
// reading lies within 0.2 degree of a target between two readings, so the plain band
// would drive the axis from one reading to the other and back every second. With
// half a step as the tolerance the axis settles: its relays switch only as the Moon
// climbs, about once every 6 minutes.
TEST(DrivePath, AToleranceBelowHalfAnEncoderStepDoesNotHunt) {
  SimCore s(
      "[Zentavor ABS]\nAZ-Puls/360=32768\nEL-Puls/360=360\nAZ-Code=Gray\nEL-Code=Gray\n"
      "AZ-Precision=0.50\nEL-Precision=0.20\nQTH-Lat.=46.729\nQTH-Lon.=-11.625\nInterval=60\n[Motion]\n",
      94, 43, test::kMoonSessionStartUtc);
  s.core->ChooseMoon(1296);
  s.core->StartTracking();
  EXPECT_EQ(s.core->View().Status, "Status = EL tol. < half step: 0.5\u00B0");
  s.RunFor(60);  // the first approach
  constexpr std::uint8_t kEl = DriveBit::ElUp | DriveBit::ElDown;
  int worstMinute = 0;
  for (int minute = 1; minute < 30; ++minute) {
    s.RunFor(60);
    worstMinute = std::max(worstMinute, s.SwitchesOn(kEl, minute * 60.0, (minute + 1) * 60.0));
  }
  EXPECT_LE(worstMinute, 2);
  EXPECT_LE(s.SwitchesOn(kEl, 60), 12);
  EXPECT_FALSE(s.core->MotionLatched()) << s.core->View().Status;
  // Settled on the reading nearest the Moon.
  EXPECT_LE(std::fabs(s.core->State().ElActual - s.core->State().ElTarget), 0.5);
}

// A 2-minute table on the Moon with a fine azimuth encoder. In the precise model the
// pointing target is the Moon of the present second, so the antenna never falls
// behind by the Moon's motion in a row: the error stays within the tolerance and one
// encoder step (plus one tick of the target's motion) at every second. In the
// classic model the row is the target until the next row (the recorded session
// above holds its motor lines).
TEST(DrivePath, ThePreciseModelPointsAtTheTargetOfThePresentSecond) {
  struct Case {
    const char* model;
    bool followsEachSecond;
  };
  const Case cases[] = {{"precise", true}, {"classic", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    SimCore s(std::string("[Zentavor ABS]\nAZ-Puls/360=32768\nEL-Puls/360=1024\nAZ-Code=Gray\nEL-Code=Gray\n"
                          "AZ-Precision=0.50\nEL-Precision=0.50\nQTH-Lat.=46.729\nQTH-Lon.=-11.625\n"
                          "Interval=120\n[Astronomy]\nModel=") +
                  c.model + "\n",
              94, 43, test::kMoonSessionStartUtc);
    s.core->ChooseMoon(1296);
    s.core->StartTracking();
    AstronomySettings astronomy;
    astronomy.Model = c.followsEachSecond ? AstronomyModel::Precise : AstronomyModel::Classic;
    StationState moon = s.core->State();
    double worstAz = 0, worstEl = 0, rowLagAz = 0;
    s.RunFor(60);  // the first approach
    while (s.Seconds() < 20 * 60) {
      s.RunFor(1);
      TrackResult now;
      ASSERT_TRUE(ComputeTrackTarget(moon, astronomy, s.Utc(), 1, 0, now));
      worstAz = std::max(worstAz, std::fabs(s.rotator.sim.TrueAzimuth() - now.Azimuth));
      worstEl = std::max(worstEl, std::fabs(s.rotator.sim.TrueElevation() - now.Elevation));
      // The rows come at the interval only, whatever the pointing does between them.
      ASSERT_EQ(s.core->View().TableRows.size(), 1 + static_cast<std::size_t>(s.Seconds() / 120));
      const TrackingRow& row = s.core->View().TableRows.front();
      const std::string& cell = row.Cells.Azimut;
      const double rowAz = ParseStrictNumber(cell.substr(cell.find_first_not_of(' '))).value_or(0);
      rowLagAz = std::max(rowLagAz, std::fabs(now.Azimuth - rowAz));
      if (!c.followsEachSecond) {
        // The target is the row's, to the row's two decimals.
        EXPECT_NEAR(s.core->State().AzTarget, rowAz, 0.005);
      }
    }
    // The Moon moves away from the row by a good part of a degree within a row.
    EXPECT_GT(rowLagAz, 0.3);
    if (c.followsEachSecond) {
      const double step = 360.0 / 32768, elStep = 360.0 / 1024, tick = 0.01;
      EXPECT_LE(worstAz, 0.5 + step + tick);
      EXPECT_LE(worstEl, 0.5 + elStep + tick);
    } else {
      EXPECT_GT(worstAz, 0.5 + 360.0 / 32768 + 0.01);  // the lag the precise model removes
    }
    EXPECT_FALSE(s.core->MotionLatched()) << s.core->View().Status;
  }
}

}  // namespace
}  // namespace zabs
