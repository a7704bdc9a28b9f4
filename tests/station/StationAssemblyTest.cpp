// SPDX-License-Identifier: GPL-3.0-or-later
// The station as the programs assemble it from a settings file and the command
// line's driver: which backend, the simulated rotator's [Simulator] section and its
// problems, the rotator following the station's encoder settings, and the motor
// lines off when the assembly goes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "GuardsOff.h"
#include "port/SimulatedRotator.h"
#include "support/TempFolder.h"
#include "station/StationAssembly.h"

namespace zabs {
namespace {

class StationAssemblyTest : public ::testing::Test {
 protected:
  std::string Path() const { return folder.File("ZentavorABS.ini"); }

  test::TempFolder folder;
  ManualClock clock{46000.5, 0};
  ManualTimerService timers;
};

TEST_F(StationAssemblyTest, BackendFromSettingsAndCommandLine) {
  struct Case {
    const char* name;
    const char* settings;
    std::optional<std::string> driver;
    const char* backend;
    int lpt;
    std::vector<std::string> problems;  // each the start of one problem, in order
  };
  const std::vector<Case> cases = {
      {"no file, simulator chosen", nullptr, "simulator", "simulated rotator", 1, {}},
      {"the file's driver", "[Interface]\nDriver=Simulator\n", std::nullopt, "simulated rotator", 1, {}},
      {"the command line over the file",
       "[Interface]\nDriver=bogus\n",
       "simulator",
       "simulated rotator",
       1,
       {}},
      {"unknown driver",
       "[Interface]\nDriver=bogus\n",
       std::nullopt,
       "port not connected",
       1,
       {"Unknown value \"bogus\" for key \"Driver\""}},
      {"LPT2 selected", "[Zentavor ABS]\nLPT-Port=LPT2\n", "simulator", "simulated rotator", 2, {}},
      {"unusable simulator values, in the file's key order",
       "[Simulator]\nElStuckAt=95\nAzReversed=yes\nCoastDegrees=2\n",
       "simulator",
       "simulated rotator",
       1,
       {"[Simulator] ElStuckAt=\"95\"", "[Simulator] AzReversed=\"yes\""}},
      {"no simulator, its section unread",
       "[Interface]\nDriver=bogus\n[Simulator]\nElStuckAt=95\n",
       std::nullopt,
       "port not connected",
       1,
       {"Unknown value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.settings) test::WriteBytes(Path(), c.settings);
    StationAssembly station(Path(), c.driver, clock, timers);
    EXPECT_EQ(station.BackendName(), c.backend);
    ASSERT_NE(station.Backend(), nullptr);
    EXPECT_EQ(station.Backend()->Bus.get(), &station.Bus());
    EXPECT_EQ(station.Lpt(), c.lpt);
    EXPECT_EQ(station.Simulator() != nullptr, std::string(c.backend) == "simulated rotator");
    if (station.Simulator()) {
      EXPECT_EQ(station.Simulator()->WiredLpt(), c.lpt);
    }
    ASSERT_EQ(station.StartProblems().size(), c.problems.size());
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
      EXPECT_EQ(station.StartProblems()[i].rfind(c.problems[i], 0), 0u) << station.StartProblems()[i];
    }
    std::remove(Path().c_str());
  }
}

TEST_F(StationAssemblyTest, SimulatorTakesTheUsableFaults) {
  test::WriteBytes(Path(),
                   "[Simulator]\nAzStuckAt=120\nElReversed=1\nCoastDegrees=abc\nEncoderNoiseDegrees=0.5\n");
  StationAssembly station(Path(), "simulator", clock, timers);
  ASSERT_NE(station.Simulator(), nullptr);
  const SimulatorFaults& f = station.Simulator()->Faults();
  EXPECT_EQ(f.AzStuckAt, std::optional<double>(120));
  EXPECT_TRUE(f.ElReversed);
  EXPECT_FALSE(f.AzReversed);
  EXPECT_DOUBLE_EQ(f.EncoderNoiseDegrees, 0.5);
  EXPECT_DOUBLE_EQ(f.CoastDegrees, 0);
  ASSERT_EQ(station.StartProblems().size(), 1u);
  EXPECT_EQ(station.StartProblems()[0].rfind("[Simulator] CoastDegrees=\"abc\"", 0), 0u);
}

// The encoders speak the station's code: with BCD and Binary instead of the default
// Gray, the station still reads where the antenna stands.
TEST_F(StationAssemblyTest, SimulatedEncodersFollowTheStationsCode) {
  test::WriteBytes(Path(), "[Zentavor ABS]\nAZ-Code=Bcd360\nEL-Code=Binary\n");
  test::SwitchGuardsOff(Path());
  AssemblyOptions options;
  options.Waits = PollWaits::Clock;
  StationAssembly station(Path(), "simulator", clock, timers, options);
  station.Core().Start();
  station.Simulator()->SetTruePosition(237, 41);
  station.Core().RunPollTick();
  EXPECT_NEAR(station.Core().State().AzActual, 237, 1.0);
  EXPECT_NEAR(station.Core().State().ElActual, 41, 1.0);
}

// A bus of the caller's: no backend, no problems, the caller's faults kept; when the
// assembly goes, the motors it was driving stand.
TEST_F(StationAssemblyTest, CallersSimulatorIsFollowedAndLeftStanding) {
  test::WriteBytes(Path(), "[Simulator]\nAzStuckAt=10\n");
  test::SwitchGuardsOff(Path());
  SimulatedRotator rotator(clock, 1, 100, 20);
  SimulatorFaults faults;
  faults.CoastDegrees = 1;
  rotator.SetFaults(faults);
  {
    AssemblyOptions options;
    options.Waits = PollWaits::Clock;
    StationAssembly station(rotator, &rotator, Path(), clock, timers, options);
    EXPECT_EQ(station.Backend(), nullptr);
    EXPECT_EQ(station.Simulator(), &rotator);
    EXPECT_EQ(station.BackendName(), "simulated rotator");
    EXPECT_TRUE(station.StartProblems().empty());
    EXPECT_FALSE(rotator.Faults().AzStuckAt.has_value());
    EXPECT_DOUBLE_EQ(rotator.Faults().CoastDegrees, 1);
    station.Core().Start();
    station.Core().ParkAntenna();
    station.Core().RunPollTick();
    ASSERT_NE(rotator.DataRegister(1), 0);  // on its way to the park position
  }
  EXPECT_EQ(rotator.DataRegister(1), 0);
}

// The simulated rotator stays where the last run left it, on the travel the caller's
// mechanics give; without a usable state file it stands at StartAz/StartEl.
TEST_F(StationAssemblyTest, SimulatorStaysWhereItStopped) {
  test::WriteBytes(Path(), "[Simulator]\nStartAz=200\nStartEl=30\n");
  const SimulatedMechanics overlap{0, 90};
  {
    StationPort port = OpenStationPort(Path(), "simulator", clock, overlap);
    ASSERT_NE(port.Backend.Simulator, nullptr);
    EXPECT_TRUE(port.Problems.empty());
    EXPECT_EQ(port.Backend.Simulator->TrueAzimuth(), 200);
    EXPECT_EQ(port.Backend.Simulator->TrueElevation(), 30);
    port.Backend.Simulator->SetTruePosition(420, 15);
  }
  EXPECT_TRUE(std::filesystem::exists(folder.File("ZentavorABS.sim")));
  {
    StationPort port = OpenStationPort(Path(), "simulator", clock, overlap);
    EXPECT_EQ(port.Backend.Simulator->TrueAzimuth(), 420);
    EXPECT_EQ(port.Backend.Simulator->TrueElevation(), 15);
  }
  {
    // The assembly that opens its own port keeps it too (default mechanics: the
    // travel ends at 360).
    StationAssembly station(Path(), "simulator", clock, timers);
    EXPECT_EQ(station.Simulator()->TrueAzimuth(), 360);
    station.Simulator()->SetTruePosition(123, 45);
  }
  {
    StationAssembly station(Path(), "simulator", clock, timers);
    EXPECT_EQ(station.Simulator()->TrueAzimuth(), 123);
    EXPECT_EQ(station.Simulator()->TrueElevation(), 45);
    EXPECT_TRUE(station.StartProblems().empty());
  }
  test::WriteBytes(folder.File("ZentavorABS.sim"), "damaged");
  StationAssembly station(Path(), "simulator", clock, timers);
  EXPECT_EQ(station.Simulator()->TrueAzimuth(), 200);
  EXPECT_EQ(station.Simulator()->TrueElevation(), 30);
  ASSERT_EQ(station.StartProblems().size(), 1u);
  EXPECT_EQ(station.StartProblems()[0].rfind("The simulated rotator's state file", 0), 0u);
}

}  // namespace
}  // namespace zabs
