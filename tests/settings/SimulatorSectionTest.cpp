// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SimulatorSection.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace zabs {
namespace {

using test::TempFolder;
using test::WriteBytes;

// Checks how the [Simulator] section of a settings file becomes simulated rotor faults, a state
// file path and a start position. Each table row writes its text into a folder of its own, loads
// it with LoadSimulatorFaults and compares the result with the row. A value that is refused must
// leave its setting at the default and give exactly one problem that names its key. Stuck
// positions are optional, so being stuck at 0 differs from not being stuck.
struct LoadCase {
  const char* name;
  const char* fileText;
  std::optional<double> azStuck, elStuck;
  bool azReversed, elReversed;
  double noise, coast;
  const char* problemKey;  // the key the single problem names, or nullptr
};

TEST(SimulatorSection, LoadTakesEachKeyOrNoFault) {
  // The bounds are inclusive: azimuth 360, elevation 0, noise 10 and coasting 30 are all taken
  // without a problem, while elevation 95 is refused. Unlike the station's inverse keys, "yes" for
  // a reversed axis is reported.
  const LoadCase cases[] = {
      {"no section: no fault", "[Interface]\nDriver=simulator\n", {}, {}, false, false, 0, 0, nullptr},
      {"every key",
       "[Simulator]\nAzStuckAt=120.5\nElStuckAt=30\nAzReversed=1\nElReversed=1\nEncoderNoiseDegrees=0.2\n"
       "CoastDegrees=1.5\n",
       120.5, 30, true, true, 0.2, 1.5, nullptr},
      {"empty stuck values: not stuck",
       "[Simulator]\nAzStuckAt=\nElStuckAt=\n",
       {},
       {},
       false,
       false,
       0,
       0,
       nullptr},
      {"bounds", "[Simulator]\nAzStuckAt=360\nElStuckAt=0\nEncoderNoiseDegrees=10\nCoastDegrees=30\n", 360, 0,
       false, false, 10, 30, nullptr},
      {"elevation stuck beyond 90", "[Simulator]\nElStuckAt=95\n", {}, {}, false, false, 0, 0, "ElStuckAt"},
      {"reversed yes", "[Simulator]\nAzReversed=yes\n", {}, {}, false, false, 0, 0, "AzReversed"},
      {"negative noise",
       "[Simulator]\nEncoderNoiseDegrees=-0.1\n",
       {},
       {},
       false,
       false,
       0,
       0,
       "EncoderNoiseDegrees"},
      {"coasting with a comma",
       "[Simulator]\nCoastDegrees=0,5\n",
       {},
       {},
       false,
       false,
       0,
       0,
       "CoastDegrees"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.File("ZentavorABS.ini");
    WriteBytes(path, c.fileText);
    const SimulatorLoad load = LoadSimulatorFaults(path);
    EXPECT_EQ(load.Faults.AzStuckAt, c.azStuck);
    EXPECT_EQ(load.Faults.ElStuckAt, c.elStuck);
    EXPECT_EQ(load.Faults.AzReversed, c.azReversed);
    EXPECT_EQ(load.Faults.ElReversed, c.elReversed);
    EXPECT_EQ(load.Faults.EncoderNoiseDegrees, c.noise);
    EXPECT_EQ(load.Faults.CoastDegrees, c.coast);
    if (c.problemKey) {
      // Must stop the test here if the list is empty, because the next line reads its first entry.
      ASSERT_EQ(load.Problems.size(), 1u);
      // Matches only at the start of the message, so the section and key are fixed but the rest of
      // the wording is free.
      EXPECT_EQ(load.Problems[0].rfind(std::string("[Simulator] ") + c.problemKey + "=", 0), 0u)
          << load.Problems[0];
    } else {
      // The text after the check is evaluated only when the check fails, so front() is not called
      // on an empty list.
      EXPECT_TRUE(load.Problems.empty()) << load.Problems.front();
    }
  }
}

TEST(SimulatorSection, StateFileAndStartPosition) {
  struct Case {
    const char* name;
    const char* fileText;
    const char* stateFile;  // relative to the folder; "" for none
    double startAz, startEl;
    const char* problemKey;
  };
  // The start may lie outside a single turn: azimuth up to 1080 and elevation up to 180 are
  // accepted, and 1081 or -1 falls back to 0. The last row spells the settings file as
  // "./ZentavorABS.ini"; it must still be recognised as the same file and refused, since the state
  // would otherwise be written over the settings.
  const Case cases[] = {
      {"defaults: beside the settings file", "", "ZentavorABS.sim", 0, 0, nullptr},
      {"empty name: the default", "[Simulator]\nStateFile=\n", "ZentavorABS.sim", 0, 0, nullptr},
      {"relative name in the settings folder", "[Simulator]\nStateFile=sub/rotor.state\n", "sub/rotor.state",
       0, 0, nullptr},
      {"travel start", "[Simulator]\nStartAz=-170.5\nStartEl=135\n", "ZentavorABS.sim", -170.5, 135, nullptr},
      {"start bounds", "[Simulator]\nStartAz=1080\nStartEl=180\n", "ZentavorABS.sim", 1080, 180, nullptr},
      {"start azimuth beyond any travel", "[Simulator]\nStartAz=1081\n", "ZentavorABS.sim", 0, 0, "StartAz"},
      {"start elevation below 0", "[Simulator]\nStartEl=-1\n", "ZentavorABS.sim", 0, 0, "StartEl"},
      {"start azimuth with a comma", "[Simulator]\nStartAz=10,5\n", "ZentavorABS.sim", 0, 0, "StartAz"},
      {"the settings file itself", "[Simulator]\nStateFile=./ZentavorABS.ini\n", "ZentavorABS.sim", 0, 0,
       "StateFile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.File("ZentavorABS.ini");
    WriteBytes(path, c.fileText);
    const SimulatorLoad load = LoadSimulatorFaults(path);
    // Joins the row's name to this row's folder, so a relative name must resolve beside the
    // settings file and not against the working directory.
    EXPECT_EQ(load.StateFile, folder.File(c.stateFile));
    EXPECT_EQ(load.StartAz, c.startAz);
    EXPECT_EQ(load.StartEl, c.startEl);
    if (c.problemKey) {
      ASSERT_EQ(load.Problems.size(), 1u);
      EXPECT_EQ(load.Problems[0].rfind(std::string("[Simulator] ") + c.problemKey + "=", 0), 0u)
          << load.Problems[0];
    } else {
      EXPECT_TRUE(load.Problems.empty()) << load.Problems.front();
    }
  }
  // An absolute name stands as it is.
  TempFolder folder, other;
  const std::string path = folder.File("ZentavorABS.ini");
  // The state file is named in a second folder, so a load that wrongly joined it to the settings
  // folder would give a different path.
  WriteBytes(path, "[Simulator]\nStateFile=" + other.File("kept.sim") + "\n");
  EXPECT_EQ(LoadSimulatorFaults(path).StateFile, other.File("kept.sim"));
}

}  // namespace
}  // namespace zabs
