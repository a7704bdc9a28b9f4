// SPDX-License-Identifier: GPL-3.0-or-later
// The station core's poll tick: the read cycle's accesses and waits, as timer steps
// and on the clock alike, decoding into the position labels, the pointing step,
// failures of the port; the idle poll; manual control; the shut-down.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CoreFixture.h"
#include "settings/IniFile.h"

namespace zabs {
namespace {

using test::CoreFixture;
using test::RecordingBus;

class PollTickTest : public CoreFixture {};

// Gray is the settings' default code; nothing has to happen first (no window to be
// activated) for a Gray reading to decode.
TEST_F(PollTickTest, AGrayEncoderDecodesFromTheFirstTick) {
  PutAntennaAt(180, 45);
  core->RunPollTick();
  EXPECT_EQ(View().AntennaAz, "Az= 180.0\u00B0");
  EXPECT_EQ(View().AntennaEl, "El= 45.0\u00B0");
  EXPECT_EQ(State().AzActual, 180.0);
  // 35 ms of waits on the clock, and the next tick due 200 ms after this one's end.
  EXPECT_EQ(clock.SteadyMicros(), 35000);
  EXPECT_TRUE(timers.IsActive(StationTimer::PollTick));
  EXPECT_EQ(timers.IntervalMs(StationTimer::PollTick), 200);
}

// The tick on the event loop's timers: the same port accesses in the same order as
// the tick that waits on the clock, each step only when its wait is over.
TEST_F(PollTickTest, TimerStepsMakeTheSameAccessesAsWaitingOnTheClock) {
  PutAntennaAt(123, 45);
  bus.log.clear();
  core->RunPollTick();
  const std::vector<RecordingBus::Access> blocking = bus.log;
  const std::int64_t blockingMicros = clock.SteadyMicros();

  Make(PollWaits::Timers);
  bus.log.clear();
  const std::int64_t start = clock.SteadyMicros();
  timers.Fired(StationTimer::PollTick);
  core->OnTimer(StationTimer::PollTick);
  int steps = 0;
  std::vector<int> waits;
  while (timers.IsActive(StationTimer::PollStep) && steps < 100) {
    const int wait = timers.IntervalMs(StationTimer::PollStep);
    waits.push_back(wait);
    // A timer that comes 1 ms early is sent back to wait for the rest: no access.
    const std::size_t before = bus.log.size();
    clock.Advance(static_cast<std::int64_t>(wait - 1) * 1000);
    timers.Fired(StationTimer::PollStep);
    core->OnTimer(StationTimer::PollStep);
    EXPECT_EQ(bus.log.size(), before);
    ASSERT_TRUE(timers.IsActive(StationTimer::PollStep));
    EXPECT_EQ(timers.IntervalMs(StationTimer::PollStep), 1);
    clock.Advance(1000);
    timers.Fired(StationTimer::PollStep);
    core->OnTimer(StationTimer::PollStep);
    ++steps;
  }
  EXPECT_EQ(bus.log, blocking);
  EXPECT_EQ(waits, (std::vector<int>{5, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1}));
  EXPECT_EQ(clock.SteadyMicros() - start, blockingMicros);
  EXPECT_EQ(View().AntennaAz, "Az= 123.0\u00B0");
  EXPECT_TRUE(timers.IsActive(StationTimer::PollTick));
}

// Between two steps the event loop runs: a key pressed there switches its line on at
// the tick's end (lines come on only after the guards); a key released there switches
// it off at once, and the rest of the cycle re-sends that, not the word the tick
// began with.
TEST_F(PollTickTest, AKeyBetweenTwoStepsWaitsForTheTicksEndAndAReleaseIsNotTakenBack) {
  Make(PollWaits::Timers);
  timers.Fired(StationTimer::PollTick);
  core->OnTimer(StationTimer::PollTick);
  core->KeyDown(kKeyR, false, false);
  EXPECT_EQ(bus.Data(), 0);
  while (timers.IsActive(StationTimer::PollStep)) Fire(StationTimer::PollStep);
  EXPECT_EQ(bus.Data(), 1);
  EXPECT_EQ(core->DriveOutput(), 1);

  Fire(StationTimer::PollTick);
  core->KeyUp(kKeyR, false, false);
  EXPECT_EQ(bus.Data(), 0);
  while (timers.IsActive(StationTimer::PollStep)) Fire(StationTimer::PollStep);
  EXPECT_EQ(bus.Data(), 0);
}

TEST_F(PollTickTest, TheIdlePollRestsWhileATickIsInItsSteps) {
  Make(PollWaits::Timers);
  bus.log.clear();
  EXPECT_FALSE(core->IdleRead());  // a status read, and "go on"
  EXPECT_EQ(bus.log.size(), 1u);
  timers.Fired(StationTimer::PollTick);
  core->OnTimer(StationTimer::PollTick);
  const std::size_t accesses = bus.log.size();
  EXPECT_TRUE(core->IdleRead());  // nothing between the tick's accesses
  EXPECT_EQ(bus.log.size(), accesses);
}

TEST_F(PollTickTest, TrackingPointsAtTheEndOfTheTickAndSaysWhenBelowTheHorizon) {
  struct Case {
    double elTarget;
    std::uint8_t data;
    const char* status;
  };
  const Case cases[] = {
      {30, DriveBit::AzRight | DriveBit::AzFast | DriveBit::ElUp | DriveBit::ElFast, "Status = ok!"},
      {-5, 0, "Status = Elevation < 0\u00B0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elTarget);
    Make();
    PutAntennaAt(10, 5);
    core->NetworkTarget(100, c.elTarget);
    EXPECT_EQ(bus.Data(), 0);  // a client's target moves nothing by itself
    core->RunPollTick();
    EXPECT_EQ(bus.Data(), c.data);
    if (c.elTarget < 0) {
      EXPECT_EQ(View().Status, c.status);
    }
    EXPECT_EQ(View().Bold, IndicatorsFor(c.data));
  }
}

TEST_F(PollTickTest, PortFailuresAreToldOnceAndThePollGoesOn) {
  bus.failure = "LPT1 (/dev/parport0): PPRSTATUS failed";
  core->RunPollTick();
  EXPECT_EQ(events.notices, std::vector<std::string>{"warning: LPT1 (/dev/parport0): PPRSTATUS failed"});
  bus.throwOnAccess = true;
  core->RunPollTick();
  core->RunPollTick();
  ASSERT_EQ(events.notices.size(), 2u);
  EXPECT_EQ(events.notices[1], "error: The position poll failed: the port went away\nPolling goes on.");
  EXPECT_TRUE(timers.IsActive(StationTimer::PollTick));
  bus.throwOnAccess = false;
  PutAntennaAt(90, 10);
  core->RunPollTick();
  EXPECT_EQ(View().AntennaAz, "Az= 90.0\u00B0");
}

// Manual control: the lines follow buttons and keys (on at the next tick); a line held
// by a key or a button whose release cannot arrive any more goes off, unless tracking
// owns the lines.
TEST_F(PollTickTest, HeldManualLinesGoOffWhenReleased) {
  core->KeyDown(0x10, true, false);
  core->KeyDown(kKeyL, true, false);
  core->RunPollTick();
  EXPECT_EQ(bus.Data(), DriveBit::AzLeft | DriveBit::AzFast);
  core->ButtonDown(Direction::ElUp);
  core->RunPollTick();
  EXPECT_EQ(bus.Data(), DriveBit::AzLeft | DriveBit::AzFast | DriveBit::ElUp);
  EXPECT_TRUE(View().Bold.AzLeft && View().Bold.AzFast && View().Bold.ElUp);
  core->ReleaseManualLines();
  EXPECT_EQ(bus.Data(), 0);
  EXPECT_EQ(View().Bold, Indicators{});
  // A new press works as before (the fast key is no longer thought held).
  core->KeyDown(kKeyR, false, false);
  core->RunPollTick();
  EXPECT_EQ(bus.Data(), DriveBit::AzRight);
  core->KeyUp(kKeyR, false, false);

  PutAntennaAt(10, 5);
  core->NetworkTarget(100, 30);
  core->RunPollTick();
  const std::uint8_t pointing = bus.Data();
  core->ReleaseManualLines();
  EXPECT_EQ(bus.Data(), pointing);
}

TEST_F(PollTickTest, TheShutDownStopsEverythingThenSwitchesOffThenSaves) {
  PutAntennaAt(10, 5);
  core->ChooseWinOrbit();
  core->NetworkTarget(100, 30);
  core->RunPollTick();
  ASSERT_NE(bus.Data(), 0);
  events.requests.clear();
  core->ShutDown();
  for (std::size_t i = 0; i < kStationTimerCount; ++i) {
    EXPECT_FALSE(timers.IsActive(static_cast<StationTimer>(i))) << i;
  }
  EXPECT_EQ(bus.Data(), 0);
  EXPECT_EQ(bus.regs[kLpt1Base + 2], 0);
  EXPECT_FALSE(State().TrackingActive);
  EXPECT_EQ(events.saves, 1);
  EXPECT_EQ(events.requests,
            (std::vector<WindowRequest>{WindowRequest::CloseTrackingTable, WindowRequest::CloseConfigTable}));
  // Nothing switches a line on any more, whatever comes.
  core->KeyDown(kKeyR, false, false);
  core->ButtonDown(Direction::ElUp);
  core->OnTimer(StationTimer::PollTick);
  EXPECT_EQ(bus.Data(), 0);
  EXPECT_TRUE(core->IdleRead());
  EXPECT_EQ(core->ReadBackDataRegister(), 0);
  // Once only.
  core->ShutDown();
  EXPECT_EQ(events.saves, 1);
}

// A settings file that cannot be written: the save fails last, with every line off.
TEST_F(PollTickTest, AFailedSaveComesAfterTheLinesAreOff) {
  std::filesystem::remove(SettingsPath());
  ASSERT_TRUE(std::filesystem::create_directory(SettingsPath()));  // a folder in the file's place
  Make();
  core->KeyDown(kKeyU, false, false);
  EXPECT_THROW(core->ShutDown(), IniWriteError);
  EXPECT_EQ(bus.Data(), 0);
  EXPECT_FALSE(timers.IsActive(StationTimer::PollTick));
}

TEST_F(PollTickTest, AnAbruptEndSwitchesOffAndSaves) {
  core->KeyDown(kKeyU, false, false);
  core->ChooseInterval(30);
  EXPECT_EQ(core->AbruptShutDown(), "");
  EXPECT_EQ(bus.Data(), 0);
  EXPECT_NE(test::ReadBytes(SettingsPath()).find("\nInterval=30\n"), std::string::npos);
  EXPECT_EQ(core->AbruptShutDown(), "");  // after the end, nothing more
}

}  // namespace
}  // namespace zabs
