// SPDX-License-Identifier: GPL-3.0-or-later
// The motion guards inside the station core, on the simulated rotator with its
// faults: the watchdog stops the motors within StallSeconds and a poll tick and says
// why, tracking stops, network clients are refused meanwhile; soft limits and the
// quiet schedule in tracking.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "port/SimulatedRotator.h"
#include "settings/IniFile.h"
#include "support/TempFolder.h"
#include "station/NetworkRotator.h"
#include "station/StationAssembly.h"

namespace zabs {
namespace {

class MotionTest : public ::testing::Test {
 protected:
  // A station on the simulated rotator (Gray encoders, 360 pulses) with the guards of
  // `motion` (a [Motion] section's lines) and the simulator's `faults`.
  void Make(const std::string& motion, const SimulatorFaults& faults = {}, double az = 100, double el = 20) {
    core = nullptr;
    station.reset();
    test::WriteBytes(folder.File("ZentavorABS.ini"), "[Motion]\n" + motion);
    rotator = std::make_unique<SimulatedRotator>(clock, 1, az, el);
    rotator->SetFaults(faults);
    AssemblyOptions options;
    options.Waits = PollWaits::Clock;
    station = std::make_unique<StationAssembly>(*rotator, rotator.get(), folder.File("ZentavorABS.ini"),
                                                clock, timers, std::move(options));
    core = &station->Core();
    logs.lines.clear();
    core->AddListener(&logs);
    core->Start();
    Tick();
  }
  void TearDown() override {
    if (core) core->RemoveListener(&logs);
    core = nullptr;
    station.reset();
  }
  // One poll period: the tick's 35 ms and the 200 ms until the next.
  void Tick() {
    core->RunPollTick();
    clock.Advance(200000);
  }
  // Poll ticks until `done` holds at the end of one, or `seconds` have passed; the
  // seconds from now to the end of that tick.
  double TickUntil(const std::function<bool()>& done, double seconds) {
    const std::int64_t start = clock.SteadyMicros();
    while (clock.SteadyMicros() - start < static_cast<std::int64_t>(seconds * 1e6)) {
      core->RunPollTick();
      if (done()) break;
      clock.Advance(200000);
    }
    return static_cast<double>(clock.SteadyMicros() - start) / 1e6;
  }
  std::uint8_t Data() const { return rotator->DataRegister(1); }
  const std::string& Status() const { return core->View().Status; }

  test::TempFolder folder;
  ManualClock clock{46000.5, 0};
  ManualTimerService timers;
  std::unique_ptr<SimulatedRotator> rotator;
  std::unique_ptr<StationAssembly> station;  // on the rotator
  StationCore* core = nullptr;               // the assembly's
  // What the headless station would write to its log.
  struct LogLines : StationListener {
    void Log(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
  } logs;
};

// Each fault stops the motors within StallSeconds and one poll tick (the tick's
// period plus its 35 ms), in tracking and by hand, and the status line says why.
TEST_F(MotionTest, TheWatchdogStopsAStuckOrReversedAxis) {
  struct Case {
    const char* name;
    SimulatorFaults faults;
    bool byHand;
    Direction button;
    const char* status;
  };
  SimulatorFaults azStuck;
  azStuck.AzStuckAt = 100;
  SimulatorFaults elStuck;
  elStuck.ElStuckAt = 20;
  SimulatorFaults azReversed;
  azReversed.AzReversed = true;
  SimulatorFaults elReversed;
  elReversed.ElReversed = true;
  const Case cases[] = {
      {"stuck azimuth encoder, tracking", azStuck, false, Direction::AzRight, "Status = AZ motor stalled!"},
      {"stuck elevation encoder, by hand", elStuck, true, Direction::ElUp, "Status = EL motor stalled!"},
      {"reversed azimuth motor, tracking", azReversed, false, Direction::AzRight,
       "Status = AZ moves the wrong way!"},
      {"reversed elevation motor, by hand", elReversed, true, Direction::ElUp,
       "Status = EL moves the wrong way!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make("StallSeconds=3\nStallDegrees=0.5\n", c.faults);
    if (c.byHand) {
      core->ButtonDown(c.button);
    } else {
      core->NetworkTarget(c.button == Direction::AzRight ? 200 : 100, c.button == Direction::ElUp ? 60 : 20);
    }
    core->RunPollTick();  // the lines come on at its end
    ASSERT_NE(Data(), 0);
    const std::int64_t on = clock.SteadyMicros();
    TickUntil([&] { return Data() == 0; }, 10);
    const double took = static_cast<double>(clock.SteadyMicros() - on) / 1e6;
    EXPECT_GT(took, 3.0);
    EXPECT_LE(took, 3.0 + 0.235);
    EXPECT_EQ(Status(), c.status);
    EXPECT_NE(std::find(logs.lines.begin(), logs.lines.end(), c.status), logs.lines.end());
    EXPECT_TRUE(core->MotionLatched());
    EXPECT_FALSE(core->State().TrackingActive);
    if (!c.byHand) {
      EXPECT_NE(core->View().Target.Az, "AZ = ***.*\u00B0");  // the labels keep the target
    }
    // Nothing moves meanwhile; a network client's target is refused.
    TickUntil([] { return false; }, 2);
    EXPECT_EQ(Data(), 0);
    NetworkRotator network(*core);
    EXPECT_EQ(network.SetPosition(150, 30), -RotErr::Io);
    EXPECT_NE(network.Status() & (RotStatus::LimitLeft | RotStatus::LimitUp), 0u);
  }
}

// What releases the watchdog (an operator's act, nothing automatic) is tested end to
// end in DrivePathTest.

TEST_F(MotionTest, SoftLimitsHoldTrackingAndHandAndRefuseClients) {
  Make("AzMin=50\nAzMax=300\nElMin=0\nElMax=80\n", {}, 60, 20);
  // By hand: left runs to the limit and holds there.
  core->ButtonDown(Direction::AzLeft);
  TickUntil([&] { return Data() == 0; }, 30);
  EXPECT_EQ(Data(), 0);
  EXPECT_EQ(Status(), "Status = AZ limit reached!");
  EXPECT_NEAR(rotator->TrueAzimuth(), 50, 1);
  core->ButtonUp(Direction::AzLeft);
  // A target outside is shown as such and not driven; a client's is refused.
  NetworkRotator network(*core);
  RotctlSession session(network, network.Limits());
  std::string reply;
  session.Feed("P 320 20\nP 200 20\n", reply);
  EXPECT_EQ(reply, "RPRT -1\nRPRT 0\n");
  Tick();
  EXPECT_NE(Data(), 0);
  core->ChooseObject(TargetKind::Sun);
  core->NetworkTarget(200, 20);
  core->ParkAntenna();  // park position 180/45: inside
  Tick();
  EXPECT_NE(Data(), 0);
}

// Automatic tracking moves only in the allowed seconds of the UTC minute; parking is
// never held back.
TEST_F(MotionTest, TheQuietScheduleAcrossAMinuteBoundary) {
  clock.SetLocalNow(46000.5 + 30.0 / 86400);  // second 30 of a minute
  Make("MoveSeconds=50-59\n", {}, 100, 20);
  core->NetworkTarget(200, 20);
  Tick();
  EXPECT_EQ(Data(), 0);
  EXPECT_EQ(Status(), "Status = Quiet until second 50");
  TickUntil([&] { return Data() != 0; }, 30);
  EXPECT_NE(Data(), 0);
  EXPECT_GE(static_cast<int>(std::fmod(clock.LocalNow() * 86400, 60.0)), 50);
  EXPECT_EQ(Status(), "Status = tracking");
  // At the end of the window every line goes off, and comes back at second 50.
  TickUntil([&] { return Data() == 0; }, 15);
  EXPECT_EQ(Data(), 0);
  EXPECT_LT(static_cast<int>(std::fmod(clock.LocalNow() * 86400 + 0.5, 60.0)), 2);
  core->ParkAntenna();
  Tick();
  EXPECT_NE(Data(), 0);
}

}  // namespace
}  // namespace zabs
