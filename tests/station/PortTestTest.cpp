// SPDX-License-Identifier: GPL-3.0-or-later
// The port test and the emergency stop inside the station core: a test line goes
// the one way every drive word goes (the guards decide what reaches the port), the
// window's groups are the groups the read cycle reads, and the emergency stop
// leaves nothing driving whatever was.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingBus.h"
#include "port/ReadCycle.h"
#include "port/SimulatedRotator.h"
#include "station/NetworkRotator.h"
#include "station/PortTest.h"
#include "station/StationAssembly.h"
#include "support/TempFolder.h"

namespace zabs {
namespace {

// --- the window's content ---------------------------------------------------------

// What the poll tick reads for an azimuth and an elevation word on a port with the
// real pin conventions.
EncoderLines LinesFor(std::uint16_t azWord, std::uint16_t elWord) {
  test::RecordingBus bus;
  bus.azWord = azWord;
  bus.elWord = elWord;
  ParallelPort port(bus);
  ManualClock clock;
  return RunReadCycle(port, clock, 0);
}

TEST(PortTestView, EachGroupShowsTheLinesItsSelectReads) {
  struct Case {
    std::uint16_t az, el;
    std::array<const char*, 5> rows;  // select 2, 1, 0, 7, 6
    const char* azWord;
    const char* elWord;
  };
  const Case cases[] = {
      {0, 0, {"0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"}, "AZ word = 0", "EL word = 0"},
      {0x7FFF,
       0x3FF,
       {"1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1"},
       "AZ word = 32767",
       "EL word = 1023"},
      // One line a group: the highest of the lowest group, the lowest of the others.
      {0x0010 | 0x0020 | 0x0400,
       0x0001 | 0x0200,
       {"1 0 0 0 0", "0 0 0 0 1", "0 0 0 0 1", "0 0 0 0 1", "1 0 0 0 0"},
       "AZ word = 1072",
       "EL word = 513"},
      // Bit 14 alone reads on pin 11, the inverted BUSY line.
      {0x4000,
       0x0002,
       {"0 0 0 0 0", "0 0 0 0 0", "1 0 0 0 0", "0 0 0 1 0", "0 0 0 0 0"},
       "AZ word = 16384",
       "EL word = 2"},
  };
  const char* const captions[] = {"Select 2  AZ bits 4-0", "Select 1  AZ bits 9-5", "Select 0  AZ bits 14-10",
                                  "Select 7  EL bits 4-0", "Select 6  EL bits 9-5"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.azWord);
    const PortTestView v = MakePortTestView(LinesFor(c.az, c.el), StationView{}, 0, 0);
    for (std::size_t g = 0; g < 5; ++g) {
      EXPECT_EQ(v.Groups[g].Caption, captions[g]);
      EXPECT_EQ(v.Groups[g].LinesText, c.rows[g]) << captions[g];
    }
    EXPECT_EQ(v.AzWord, c.azWord);
    EXPECT_EQ(v.ElWord, c.elWord);
  }
}

TEST(PortTestView, LineTextAndPins) {
  struct Case {
    std::uint16_t output, held;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "Every motor line off"},
      {DriveBit::AzRight, DriveBit::AzRight, "AZ right (CW) on (data bit 0, pin 2)"},
      {DriveBit::ElFast, DriveBit::ElFast, "EL fast on (data bit 5, pin 7)"},
      {0, DriveBit::AzLeft, "AZ left (CCW) held but off (data bit 1, pin 3)"},
      {DriveBit::ElUp | DriveBit::AzFast, 0, "No line held; on: EL up, AZ fast"},
  };
  StationView view;
  view.AntennaAz = "Az= 12.0\u00B0";
  view.Status = "Status = AZ limit reached!";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PortTestView v = MakePortTestView(EncoderLines{}, view, c.output, c.held);
    EXPECT_EQ(v.LineText, c.text);
    for (std::size_t i = 0; i < kPortTestLines.size(); ++i) {
      EXPECT_EQ(v.LinesOn[i], (c.output & kPortTestLines[i].Bit) != 0);
    }
    EXPECT_EQ(v.Status, view.Status);
    EXPECT_EQ(v.AzText, view.AntennaAz);
  }
  for (std::uint16_t line : {std::uint16_t{0}, std::uint16_t{3}, std::uint16_t{64}}) {
    EXPECT_EQ(DataBitOf(line), -1);
    EXPECT_EQ(DataPinOf(line), -1);
  }
}

// --- the core on the simulated rotator ---------------------------------------------

class PortTestCore : public ::testing::Test {
 protected:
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
  void Tick() {
    core->RunPollTick();
    clock.Advance(200000);
  }
  std::uint8_t Data() const { return rotator->DataRegister(1); }
  const std::string& Status() const { return core->View().Status; }

  test::TempFolder folder;
  ManualClock clock{46000.5, 0};
  ManualTimerService timers;
  std::unique_ptr<SimulatedRotator> rotator;
  std::unique_ptr<StationAssembly> station;
  StationCore* core = nullptr;
  struct LogLines : StationListener {
    void Log(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
  } logs;
};

// Each line comes on alone in the tick after its press and goes off at its release;
// a press while tracking stops tracking; a second line takes the first one's place.
TEST_F(PortTestCore, OneLineAtATimeWhileHeld) {
  Make("StallSeconds=0\n");
  for (const PortTestLine& line : kPortTestLines) {
    SCOPED_TRACE(line.Caption);
    core->NetworkTarget(200, 60);
    Tick();
    ASSERT_TRUE(core->State().TrackingActive);
    core->PortTestLineDown(line.Bit);
    EXPECT_FALSE(core->State().TrackingActive);
    EXPECT_EQ(Data() & ~line.Bit, 0);  // the tracking lines went off at once
    Tick();
    EXPECT_EQ(Data(), line.Bit);
    Tick();
    EXPECT_EQ(Data(), line.Bit);
    core->PortTestLineUp(line.Bit);
    EXPECT_EQ(Data(), 0);
    Tick();
    EXPECT_EQ(Data(), 0);
  }
  core->PortTestLineDown(DriveBit::ElUp);
  Tick();
  core->PortTestLineDown(DriveBit::ElDown);
  EXPECT_EQ(Data(), 0);
  core->PortTestLineUp(DriveBit::ElUp);  // no longer the held one
  Tick();
  EXPECT_EQ(Data(), DriveBit::ElDown);
  // Anything but a single motor line is no test line.
  for (std::uint16_t word : {std::uint16_t{0}, std::uint16_t{3}, std::uint16_t{64}, std::uint16_t{0x100}}) {
    core->PortTestLineDown(word);
    Tick();
    EXPECT_EQ(Data(), DriveBit::ElDown) << word;
  }
}

// The guards are in force for a test line as for any other, and the status line
// says why a held line stays off.
TEST_F(PortTestCore, TheGuardsKeepAHeldLineOffAndSayWhy) {
  SimulatorFaults stuck;
  stuck.AzStuckAt = 100;
  struct Case {
    const char* name;
    const char* motion;
    SimulatorFaults faults;
    double az;
    std::uint16_t line;
    int ticks;
    const char* status;
  };
  const Case cases[] = {
      {"at the soft limit", "AzMin=50\n", {}, 50, DriveBit::AzLeft, 2, "Status = AZ limit reached!"},
      {"watchdog", "StallSeconds=2\nStallDegrees=0.5\n", stuck, 100, DriveBit::AzRight, 20,
       "Status = AZ motor stalled!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.motion, c.faults, c.az);
    core->PortTestLineDown(c.line);
    for (int i = 0; i < c.ticks; ++i) Tick();
    EXPECT_EQ(Data(), 0);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(
        MakePortTestView(core->LastLines(), core->View(), core->DriveOutput(), core->PortTestLine()).Status,
        c.status);
  }
  // The watchdog holds until a new press of a direction line (a fast line is none).
  ASSERT_TRUE(core->MotionLatched());
  core->PortTestLineUp(DriveBit::AzRight);
  core->PortTestLineDown(DriveBit::AzFast);
  Tick();
  EXPECT_TRUE(core->MotionLatched());
  EXPECT_EQ(Data(), 0);
  core->PortTestLineDown(DriveBit::AzLeft);
  EXPECT_FALSE(core->MotionLatched());
  Tick();
  EXPECT_EQ(Data(), DriveBit::AzLeft);
}

// Whatever drives, the emergency stop switches every line off at once and nothing
// comes on again by itself; the log says so once.
TEST_F(PortTestCore, EmergencyStopEndsEveryDrive) {
  struct Case {
    const char* name;
    std::function<void(StationCore&)> start;
  };
  const Case cases[] = {
      {"tracking a client's target", [](StationCore& c) { c.NetworkTarget(200, 60); }},
      {"parking", [](StationCore& c) { c.ParkAntenna(); }},
      {"direction button", [](StationCore& c) { c.ButtonDown(Direction::AzRight); }},
      {"direction key with Shift",
       [](StationCore& c) {
         c.KeyDown(kKeyU, false, false);
         c.KeyDown(0x10, true, false);
       }},
      {"network move", [](StationCore& c) { c.NetworkMove(Direction::ElDown, true); }},
      {"port test line", [](StationCore& c) { c.PortTestLineDown(DriveBit::AzLeft); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make("StallSeconds=0\n", {}, 100, 20);
    c.start(*core);
    Tick();
    ASSERT_NE(Data(), 0);
    logs.lines.clear();
    core->EmergencyStop();
    EXPECT_EQ(Data(), 0);
    EXPECT_FALSE(core->State().TrackingActive);
    EXPECT_EQ(core->View().Bold, Indicators{});
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(Data(), 0);
    core->EmergencyStop();  // again: nothing left to stop, nothing said
    EXPECT_EQ(std::count(logs.lines.begin(), logs.lines.end(), "Emergency stop: every motor line off"), 1);
  }
  // A target waited for is given up too: the next rows start nothing.
  Make("StallSeconds=0\n");
  core->TrackWhenUp(TargetKind::Sun, 0);
  core->EmergencyStop();
  for (int i = 0; i < 3; ++i) {
    clock.Advance(static_cast<std::int64_t>(timers.IntervalMs(StationTimer::TrackingTable)) * 1000);
    timers.Fired(StationTimer::TrackingTable);
    core->OnTimer(StationTimer::TrackingTable);
    Tick();
  }
  EXPECT_FALSE(core->State().TrackingActive);
  EXPECT_EQ(Data(), 0);
}

}  // namespace
}  // namespace zabs
