// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated rotator stays where it stopped: its state file across a destroy and
// a new start, and the start position when the file is missing or damaged.
#include "settings/SimulatorState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "common/Clock.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const SimulatedMechanics kOverlapFlip{0, 90, true};

TEST(SimulatorState, PositionKeptAcrossDestroyAndCreate) {
  TempFolder folder;
  const std::string path = folder.File("ZentavorABS.sim");
  {
    ManualClock clock;
    SimulatedRotator sim(clock);
    sim.SetMechanics(kOverlapFlip);
    const SimulatorPlacement first = ReadSimulatorState(path, 350, 80);
    EXPECT_FALSE(first.FromStateFile);
    EXPECT_TRUE(first.Problem.empty()) << first.Problem;
    sim.SetTruePosition(first.Azimuth, first.Elevation);
    SimulatorStateKeeper keeper(&sim, path);
    sim.PortOut(kLpt1Base, DriveBit::AzRight | DriveBit::AzFast | DriveBit::ElUp | DriveBit::ElFast);
    clock.Advance(5'000'000);  // +30 azimuth, +20 elevation: past north and over the top
    sim.PortOut(kLpt1Base, 0);
  }  // the keeper goes first and saves, then the rotator
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"ZentavorABS.sim"});  // no temporary file left

  ManualClock clock;
  SimulatedRotator sim(clock);
  sim.SetMechanics(kOverlapFlip);
  const SimulatorPlacement again = ReadSimulatorState(path, 350, 80);
  EXPECT_TRUE(again.FromStateFile);
  EXPECT_TRUE(again.Problem.empty()) << again.Problem;
  sim.SetTruePosition(again.Azimuth, again.Elevation);
  EXPECT_NEAR(sim.TrueAzimuth(), 380, 1e-9);
  EXPECT_NEAR(sim.TrueElevation(), 100, 1e-9);

  // Save() writes at once, and every double comes back exactly.
  SimulatorStateKeeper keeper(&sim, path);
  sim.SetTruePosition(123.45678901234567, 0.1 + 0.2);
  EXPECT_EQ(keeper.Save(), "");
  const SimulatorPlacement exact = ReadSimulatorState(path, 0, 0);
  EXPECT_EQ(exact.Azimuth, 123.45678901234567);
  EXPECT_EQ(exact.Elevation, 0.1 + 0.2);
}

TEST(SimulatorState, MissingOrDamagedFileGivesTheStartPosition) {
  struct Case {
    const char* name;
    std::optional<std::string> fileText;  // nothing: no file
    bool problem;
  };
  const Case cases[] = {
      {"no file (the first run)", std::nullopt, false},
      {"empty file", std::string(), true},
      {"binary junk", std::string("\x01\x02\xFF\x00zz", 6), true},
      {"elevation missing", std::string("[Simulated rotator]\nAzimuth=10\n"), true},
      {"azimuth beyond any travel", std::string("[Simulated rotator]\nAzimuth=2000\nElevation=10\n"), true},
      {"elevation beyond flip", std::string("[Simulated rotator]\nAzimuth=10\nElevation=181\n"), true},
      {"decimal comma", std::string("[Simulated rotator]\nAzimuth=10,5\nElevation=10\n"), true},
      {"not a number", std::string("[Simulated rotator]\nAzimuth=nan\nElevation=10\n"), true},
      {"other section", std::string("[Simulator]\nAzimuth=10\nElevation=10\n"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.File("ZentavorABS.sim");
    if (c.fileText) WriteBytes(path, *c.fileText);
    const SimulatorPlacement placement = ReadSimulatorState(path, 12.5, 30);
    EXPECT_EQ(placement.Azimuth, 12.5);
    EXPECT_EQ(placement.Elevation, 30);
    EXPECT_FALSE(placement.FromStateFile);
    if (c.problem) {
      EXPECT_NE(placement.Problem.find("\"" + path + "\""), std::string::npos) << placement.Problem;
      EXPECT_NE(placement.Problem.find("StartAz=12.5, StartEl=30"), std::string::npos) << placement.Problem;
    } else {
      EXPECT_EQ(placement.Problem, "");
    }
  }
  // A folder in the file's place is refused unopened.
  TempFolder folder;
  const std::string path = folder.File("ZentavorABS.sim");
  std::filesystem::create_directory(path);
  const SimulatorPlacement placement = ReadSimulatorState(path, 1, 2);
  EXPECT_EQ(placement.Azimuth, 1);
  EXPECT_NE(placement.Problem, "");
  // No path at all: the start position, quietly.
  EXPECT_EQ(ReadSimulatorState("", 3, 4).Problem, "");
}

TEST(SimulatorState, SaveThatFailsSaysSoAndTheEndStaysQuiet) {
  TempFolder folder;
  ManualClock clock;
  SimulatedRotator sim(clock, 1, 200, 10);
  const std::string path = folder.File("missing/ZentavorABS.sim");
  {
    SimulatorStateKeeper keeper(&sim, path);
    const std::string problem = keeper.Save();
    EXPECT_NE(problem.find(path), std::string::npos) << problem;
  }  // the destructor's save fails too, without a throw
  EXPECT_FALSE(std::filesystem::exists(path));

  // A damaged file is replaced by the next save.
  const std::string good = folder.File("ZentavorABS.sim");
  WriteBytes(good, "junk");
  { SimulatorStateKeeper keeper(&sim, good); }
  EXPECT_EQ(ReadBytes(good), SimulatorStateText(200, 10));

  // A moved keeper saves once, from its new place; an empty one does nothing.
  std::filesystem::remove(good);
  SimulatorStateKeeper moved;
  {
    SimulatorStateKeeper keeper(&sim, good);
    moved = std::move(keeper);
  }
  EXPECT_FALSE(std::filesystem::exists(good));
  EXPECT_EQ(moved.Save(), "");
  EXPECT_TRUE(std::filesystem::exists(good));
}

}  // namespace
}  // namespace zabs
