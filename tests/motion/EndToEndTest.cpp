// SPDX-License-Identifier: GPL-3.0-or-later
// The guards end to end: the poll tick's logic (read cycle, decoding, pointing step,
// guard) on the simulated rotator with its faults, on a manual clock.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "MoonSession.h"
#include "SimStation.h"
#include "common/NumberText.h"
#include "net/RotctlProtocol.h"

namespace zabs {
namespace {

using test::RelaySwitches;
using test::Rules;
using test::SimStation;

constexpr std::uint8_t kDirectionLines =
    DriveBit::AzRight | DriveBit::AzLeft | DriveBit::ElUp | DriveBit::ElDown;
constexpr double kTickSeconds = 0.235;  // 35 ms read cycle + 200 ms timer
constexpr double kNoon = 46000.5;       // 2025-12-09 12:00:00 UTC

struct FaultCase {
  const char* name;
  SimulatorFaults faults;
  double az, el;                           // where the antenna stands
  std::function<void(SimStation&)> start;  // switches a motor line on
  const char* status;
  bool tracking;
};

SimulatorFaults Fault(const std::function<void(SimulatorFaults&)>& set) {
  SimulatorFaults f;
  set(f);
  return f;
}

TEST(EndToEnd, EachFaultStopsTheMotorsWithinStallSecondsAndOneTick) {
  const FaultCase cases[] = {
      {"stuck azimuth encoder, tracking", Fault([](SimulatorFaults& f) { f.AzStuckAt = 180; }), 180, 20,
       [](SimStation& s) { s.StartTracking(200, 20); }, "Status = AZ motor stalled!", true},
      {"stuck elevation encoder, tracking", Fault([](SimulatorFaults& f) { f.ElStuckAt = 45; }), 180, 45,
       [](SimStation& s) { s.StartTracking(180, 50); }, "Status = EL motor stalled!", true},
      {"reversed azimuth motor, tracking", Fault([](SimulatorFaults& f) { f.AzReversed = true; }), 180, 20,
       [](SimStation& s) { s.StartTracking(200, 20); }, "Status = AZ moves the wrong way!", true},
      {"reversed elevation motor, tracking", Fault([](SimulatorFaults& f) { f.ElReversed = true; }), 180, 45,
       [](SimStation& s) { s.StartTracking(180, 60); }, "Status = EL moves the wrong way!", true},
      {"stuck azimuth encoder, key held", Fault([](SimulatorFaults& f) { f.AzStuckAt = 180; }), 180, 20,
       [](SimStation& s) { s.manual.KeyDown(kKeyR, false, false); }, "Status = AZ motor stalled!", false},
      {"reversed elevation motor, button held", Fault([](SimulatorFaults& f) { f.ElReversed = true; }), 180,
       45, [](SimStation& s) { s.manual.ButtonDown(Direction::ElDown); }, "Status = EL moves the wrong way!",
       false},
      {"azimuth against its end stop, key held", SimulatorFaults{}, 0, 20,
       [](SimStation& s) { s.manual.KeyDown(kKeyL, false, false); }, "Status = AZ motor stalled!", false},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    MotionSettings motion;  // the defaults: a 5 s watchdog for 0.5 degree
    motion.AzMin = -10;     // an end stop the soft limits do not know of
    SimStation s(motion, c.az, c.el);
    s.sim.SetFaults(c.faults);
    s.Tick();
    c.start(s);
    const double on = s.Seconds();
    ASSERT_NE(s.Data() & kDirectionLines, 0);
    double off = -1;
    for (int tick = 0; tick < 100 && off < 0; ++tick) {
      const double before = s.Seconds();
      s.Tick();
      if ((s.Data() & kDirectionLines) == 0) off = before + 0.035;  // the step follows the read cycle
    }
    ASSERT_GT(off, 0) << "the lines never went off";
    EXPECT_LE(off - on, motion.StallSeconds + kTickSeconds + 1e-9);
    EXPECT_GT(off - on, motion.StallSeconds - 1e-9);
    EXPECT_EQ(s.status, c.status);
    ASSERT_EQ(s.latches.size(), 1u);
    EXPECT_TRUE(s.guard.Latched());
    EXPECT_FALSE(s.st.TrackingActive);  // tracking stops ...
    if (c.tracking) {
      EXPECT_NE(s.st.AzTarget, 0);  // ... and the target stays for the labels
      EXPECT_EQ(s.ind, Indicators{});
    }
    // Nothing moves again by itself, even with the key or button still held.
    const double az = s.sim.TrueAzimuth(), el = s.sim.TrueElevation();
    s.Run(20);
    EXPECT_EQ(s.Data(), 0);
    EXPECT_EQ(s.sim.TrueAzimuth(), az);
    EXPECT_EQ(s.sim.TrueElevation(), el);
    EXPECT_EQ(s.latches.size(), 1u);
  }
}

struct ActionCase {
  const char* name;
  std::function<void(SimStation&)> act;
  bool moves;
};

TEST(EndToEnd, TrackingParkingOrADirectionButtonReleasesTheLatch) {
  const ActionCase cases[] = {
      {"start tracking", [](SimStation& s) { s.StartTracking(170, 20); }, true},
      {"park", [](SimStation& s) { s.Park(); }, true},
      {"a direction key", [](SimStation& s) { s.manual.KeyDown(kKeyL, false, false); }, true},
      {"a direction button", [](SimStation& s) { s.manual.ButtonDown(Direction::ElUp); }, true},
      {"waiting", [](SimStation& s) { s.Run(30); }, false},
      {"a new target without start", [](SimStation& s) { s.st.AzTarget = 150; }, false},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimStation s(MotionSettings{}, 180, 20);
    s.st.AzParkPosition = 150;
    s.st.ElParkPosition = 30;
    s.sim.SetFaults(Fault([](SimulatorFaults& f) { f.AzStuckAt = 180; }));
    s.StartTracking(200, 20);
    s.Run(6);
    ASSERT_TRUE(s.guard.Latched());
    c.act(s);
    s.Tick();
    EXPECT_EQ(s.Data() != 0, c.moves);
    EXPECT_EQ(s.guard.Latched(), !c.moves);
  }
}

// A session of every kind of drive: keys, buttons, tracking a creeping target with
// a key pressed in between, a jump (fast lines), a target below the elevation limit,
// stop, park.
void Session(SimStation& s) {
  s.manual.KeyDown(kKeyR, false, false);
  s.Run(2);
  s.manual.KeyDown(0x10, true, false);  // shift: fast
  s.Run(1);
  s.manual.KeyUp(kKeyR, true, false);
  s.manual.KeyUp(0x10, false, false);
  s.Run(1);
  s.manual.ButtonDown(Direction::ElUp);
  s.Run(1.5);
  s.manual.ButtonUp(Direction::ElUp);
  s.StartTracking(195.3, 27.2);
  for (int i = 0; i < 300; ++i) {
    s.st.AzTarget += 0.01;
    s.st.ElTarget += 0.005;
    s.Tick();
  }
  s.manual.KeyDown(kKeyL, false, false);
  s.Tick();
  s.manual.KeyUp(kKeyL, false, false);
  s.st.AzTarget = 150;
  s.Run(20);
  s.st.ElTarget = -6;
  s.Run(2);
  s.st.ElTarget = 10;
  s.Run(20);
  s.StopTracking();
  s.Park();
  s.Run(40);
  s.StopTracking();
  s.Run(1);
}

TEST(EndToEnd, WithEveryGuardOffTheSessionIsTheDesignsBitForBit) {
  struct Case {
    const char* name;
    MotionSettings motion;
  };
  const Case cases[] = {
      {"every guard off", MotionSettings::AllOff()},
      {"the defaults on a rotator without faults", MotionSettings{}},
  };
  SimStation design(MotionSettings::AllOff(), 180, 20, Rules::Design);
  design.st.AzParkPosition = 170;
  design.st.ElParkPosition = 30;
  Session(design);
  ASSERT_GT(design.written.size(), 300u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimStation guarded(c.motion, 180, 20);
    guarded.st.AzParkPosition = 170;
    guarded.st.ElParkPosition = 30;
    Session(guarded);
    EXPECT_EQ(guarded.written, design.written);
    EXPECT_EQ(guarded.writtenAt, design.writtenAt);
    EXPECT_EQ(guarded.status, design.status);
    EXPECT_EQ(guarded.sim.TrueAzimuth(), design.sim.TrueAzimuth());
    EXPECT_EQ(guarded.sim.TrueElevation(), design.sim.TrueElevation());
  }
}

TEST(EndToEnd, SoftLimitsByHandAndInTracking) {
  MotionSettings motion;
  motion.AzMax = 200;
  SimStation s(motion, 195, 20);
  // Fast to the right by hand: the line goes off at the limit, one tick's travel on.
  s.manual.KeyDown(kKeyR, true, false);
  s.Run(5);
  EXPECT_EQ(s.Data(), 0);
  EXPECT_TRUE(s.ind.AzRight);  // the key is still held
  EXPECT_EQ(s.status, "Status = AZ limit reached!");
  EXPECT_GE(s.sim.TrueAzimuth(), 200);
  EXPECT_LE(s.sim.TrueAzimuth(), 200 + SimulatedRotator::kAzFast * kTickSeconds);
  EXPECT_FALSE(s.guard.Latched());  // a limit is no fault
  s.manual.KeyUp(kKeyR, true, false);
  s.manual.KeyUp(0x10, false, false);
  s.manual.KeyDown(kKeyL, false, false);  // away from it: free
  EXPECT_EQ(s.Data(), DriveBit::AzLeft);
  s.manual.KeyUp(kKeyL, false, false);

  // A target beyond the limit (here through the offset) is not driven at all.
  s.st.AzOffset = 3;
  const double az = s.sim.TrueAzimuth();
  s.StartTracking(198, 30);
  s.Run(3);
  EXPECT_EQ(s.status, "Status = Target outside limits!");
  EXPECT_EQ(s.Data(), 0);
  EXPECT_EQ(s.sim.TrueAzimuth(), az);
  EXPECT_TRUE(s.st.TrackingActive);
  s.st.AzTarget = 190;  // one within them is
  s.Tick();
  EXPECT_EQ(s.Data() & DriveBit::AzLeft, DriveBit::AzLeft);
}

// The network control server's rotator as the station core would wire it: "P"
// within the soft limits (in the clients' frame) sets the target, outside them the
// session answers RPRT -1, and while the watchdog has latched "P" is refused with
// RPRT -6 (an I/O error: the rotator does not do what it is told).
class GuardedRotator : public RotatorControl {
 public:
  explicit GuardedRotator(SimStation& s) : s_(s) {}
  RotatorPosition GetPosition() override {
    return {s_.st.AzActual - s_.st.AzOffset, s_.st.ElActual - s_.st.ElOffset};
  }
  int SetPosition(double az, double el) override {
    if (s_.guard.Latched()) return -RotErr::Io;
    s_.st.AzTarget = az;
    s_.st.ElTarget = el;
    s_.st.TargetKind = TargetKind::Network;
    s_.st.TrackingActive = true;
    return RotErr::Ok;
  }
  int Stop() override { return RotErr::Ok; }
  int Park() override { return RotErr::Ok; }
  std::uint32_t Status() override { return StatusFromDriveWord(s_.guard.Output()); }
  std::string Info() override { return "test"; }

 private:
  SimStation& s_;
};

TEST(EndToEnd, NetworkClientsMeetTheSoftLimitsAndTheLatch) {
  MotionSettings motion;
  motion.AzMin = 90;
  motion.AzMax = 270;
  motion.ElMax = 80;
  SimStation s(motion, 180, 20);
  s.st.AzOffset = 2;
  s.sim.SetFaults(Fault([](SimulatorFaults& f) { f.AzStuckAt = 180; }));
  GuardedRotator rotator(s);
  const SoftLimits soft = TargetFrameLimits(motion, s.st.AzOffset, s.st.ElOffset);
  const RotctlLimits defaults;
  RotctlSession session(rotator,
                        {std::max(defaults.MinAz, soft.AzMin), std::min(defaults.MaxAz, soft.AzMax),
                         std::max(defaults.MinEl, soft.ElMin), std::min(defaults.MaxEl, soft.ElMax)});
  struct Case {
    const char* command;
    const char* reply;
  };
  const Case cases[] = {
      {"P 268 10\n", "RPRT 0\n"},                                 // 270 in the antenna's frame: on the limit
      {"P 268.5 10\n", "RPRT -1\n"}, {"P 87 10\n", "RPRT -1\n"},  // 89 in the antenna's frame
      {"P 180 80.5\n", "RPRT -1\n"}, {"P 200 30\n", "RPRT 0\n"},
  };
  for (const Case& c : cases) {
    std::string reply;
    session.Feed(c.command, reply);
    EXPECT_EQ(reply, c.reply) << c.command;
  }
  s.Run(6);  // the stuck encoder latches the watchdog
  ASSERT_TRUE(s.guard.Latched());
  std::string reply;
  session.Feed("P 190 30\n", reply);
  EXPECT_EQ(reply, "RPRT -6\n");
}

TEST(EndToEnd, QuietScheduleMovesTrackingOnlyInItsSeconds) {
  MotionSettings motion;
  motion.MoveSeconds = *QuietSchedule::Parse("50-59");
  SimStation s(motion, 180, 20, Rules::Guarded, kNoon + 40.0 / 86400);
  s.StartTracking(180, 20);
  int windowsWithMotion = 0;
  bool movedThisWindow = false;
  for (int tick = 0; tick < 800; ++tick) {                       // about three minutes
    s.st.AzTarget += 0.02;                                       // a target creeping 5 degrees a minute
    const int second = SecondOfMinute(s.Utc() + 0.035 / 86400);  // when the step writes
    s.Tick();
    const bool moving = (s.Data() & kDirectionLines) != 0;
    if (moving) {
      EXPECT_GE(second, 50) << "tick " << tick;
    }
    if (moving && !movedThisWindow) ++windowsWithMotion;
    movedThisWindow = second >= 50 && (movedThisWindow || moving);
  }
  EXPECT_EQ(windowsWithMotion, 3);
  EXPECT_FALSE(s.guard.Latched());
}

TEST(EndToEnd, ReversalDelayWithACoastingAntenna) {
  for (const std::int32_t delayMs : {0, 1000}) {
    SCOPED_TRACE(delayMs);
    MotionSettings motion;
    motion.ReversalMs = delayMs;
    SimStation s(motion, 185, 20);
    s.sim.SetFaults(Fault([](SimulatorFaults& f) { f.CoastDegrees = 0.6; }));
    s.st.AzPrecision = 0.1;  // narrower than the coasting: the antenna hunts
    s.StartTracking(200, 20);
    s.Run(90);
    // Each direction line switched on, against the last time its opposite went off.
    int reversals = 0;
    double shortest = 1e9;
    const std::uint16_t lines[][2] = {{DriveBit::AzRight, DriveBit::AzLeft},
                                      {DriveBit::AzLeft, DriveBit::AzRight}};
    for (const auto& pair : lines) {
      double oppositeOff = -1;
      std::uint16_t previous = 0;
      for (std::size_t i = 0; i < s.written.size(); ++i) {
        const std::uint16_t w = s.written[i];
        if ((previous & pair[1]) && !(w & pair[1])) oppositeOff = s.writtenAt[i];
        if (!(previous & pair[0]) && (w & pair[0]) && oppositeOff >= 0) {
          ++reversals;
          shortest = std::min(shortest, s.writtenAt[i] - oppositeOff);
        }
        previous = w;
      }
    }
    EXPECT_GT(reversals, 2);
    if (delayMs == 0) {
      EXPECT_LT(shortest, 0.3);
    } else {
      EXPECT_GE(shortest, delayMs / 1000.0);
    }
    // Coasting the wrong way after a reversal is no fault for the watchdog.
    EXPECT_FALSE(s.guard.Latched()) << s.status;
  }
}

// The relay figure: 30 minutes of Moon tracking with an encoder that jitters by up to
// 0.2 degree, hysteresis 0.5 against every guard off, at several tolerances.
TEST(EndToEnd, HysteresisCutsTheRelaySwitchesOfANoisyEncoder) {
  struct Case {
    double tolerance;
    double maxRatio;
  };
  // Below the jitter and one tick's travel (0.35 degree) the design's relays chatter
  // and reverse; from 0.5 degree on they do not, and hysteresis only halves the few
  // switches left.
  const Case cases[] = {{0.1, 0.1}, {0.25, 0.1}, {0.5, 1.0}, {1.0, 1.0}};
  SimulatorFaults noise;
  noise.EncoderNoiseDegrees = 0.2;
  MotionSettings hysteresis;  // the default watchdog stays on
  hysteresis.HysteresisDegrees = 0.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tolerance);
    const auto off = test::RunMoonSession(MotionSettings::AllOff(), noise, c.tolerance, c.tolerance);
    const auto on = test::RunMoonSession(hysteresis, noise, c.tolerance, c.tolerance);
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

}  // namespace
}  // namespace zabs
