// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/MotionSection.h"

#include <gtest/gtest.h>

#include <functional>

#include "CommaLocale.h"
#include "TempFolder.h"
#include "rotor/Frames.h"
#include "settings/Settings.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Checks the [Motion] section: loading with a default for each bad key, the wording of problems,
// single entries as the dialog makes them, and saving. Load cases compare the whole MotionSettings
// with defaults changed by With, and the problems with the expected keys in order. Values are
// judged one by one first, then each axis's pair of limits for order. The last two tests load the
// example settings file from the source tree.
MotionSettings With(const std::function<void(MotionSettings&)>& set) {
  MotionSettings s;
  set(s);
  return s;
}

// One settings file text with the settings and problems it must give; a case with an empty
// problemKeys demands a load without complaint.
struct LoadCase {
  const char* name;
  const char* fileText;
  MotionSettings expected;
  std::vector<const char*> problemKeys;  // the keys the problems name, in order
};

TEST(MotionSection, LoadTakesEachKeyOrItsDefault) {
  // Limits are also judged as a pair. AzMin=400 and AzMax=300 each lie in range but are reversed,
  // so both default, while ElMin=10 on the other axis stays. ElMin=95 alone fails against the
  // default maximum of 90. ReversalMs=$100 is hexadecimal, hence 256.
  const LoadCase cases[] = {
      {"no section: the defaults", "[Zentavor ABS]\nAZ-Precision=1.00\n", MotionSettings{}, {}},
      {"every key",
       "[Motion]\nStallSeconds=8\nStallDegrees=1.5\nReversalMs=750\nHysteresisDegrees=0.5\n"
       "AzMin=-180\nAzMax=450\nElMin=0\nElMax=180\nMoveSeconds=50-59\n",
       With([](MotionSettings& s) {
         s.StallSeconds = 8;
         s.StallDegrees = 1.5;
         s.ReversalMs = 750;
         s.HysteresisDegrees = 0.5;
         s.AzMin = -180;
         s.AzMax = 450;
         s.ElMin = 0;
         s.ElMax = 180;
         s.MoveSeconds = QuietSchedule::Range(50, 59);
       }),
       {}},
      {"names case-blind",
       "[motion]\nstallseconds = 0\nmoveseconds = 0-9, 30-39\n",
       With([](MotionSettings& s) {
         s.StallSeconds = 0;
         s.MoveSeconds = *QuietSchedule::Parse("0-9,30-39");
       }),
       {}},
      {"bounds included",
       "[Motion]\nStallSeconds=600\nStallDegrees=0.01\nReversalMs=10000\nHysteresisDegrees=10\n"
       "AzMin=-360\nAzMax=720\nElMin=-90\nElMax=180\n",
       With([](MotionSettings& s) {
         // ElMin is not set here although the file gives it: its lowest value, -90, is also its
         // default.
         s.StallSeconds = 600;
         s.StallDegrees = 0.01;
         s.ReversalMs = 10000;
         s.HysteresisDegrees = 10;
         s.AzMin = -360;
         s.AzMax = 720;
         s.ElMax = 180;
       }),
       {}},
      {"empty window: always", "[Motion]\nMoveSeconds=\n", MotionSettings{}, {}},
      {"a watchdog under a second", "[Motion]\nStallSeconds=0.5\n", MotionSettings{}, {"StallSeconds"}},
      {"decimal comma", "[Motion]\nHysteresisDegrees=0,5\n", MotionSettings{}, {"HysteresisDegrees"}},
      {"negative degrees", "[Motion]\nStallDegrees=-1\n", MotionSettings{}, {"StallDegrees"}},
      {"milliseconds with a fraction", "[Motion]\nReversalMs=1.5\n", MotionSettings{}, {"ReversalMs"}},
      {"milliseconds as the other integer keys",
       "[Motion]\nReversalMs=$100\n",
       With([](MotionSettings& s) { s.ReversalMs = 256; }),
       {}},
      {"window beyond the minute", "[Motion]\nMoveSeconds=50-60\n", MotionSettings{}, {"MoveSeconds"}},
      {"limit beyond its range", "[Motion]\nElMax=200\n", MotionSettings{}, {"ElMax"}},
      {"empty number", "[Motion]\nAzMin=\n", MotionSettings{}, {"AzMin"}},
      {"limits the wrong way round: both axis limits default",
       "[Motion]\nAzMin=400\nAzMax=300\nElMin=10\n",
       With([](MotionSettings& s) { s.ElMin = 10; }),
       {"AzMin"}},
      {"a minimum above the default maximum", "[Motion]\nElMin=95\n", MotionSettings{}, {"ElMin"}},
      {"one bad key leaves the others",
       "[Motion]\nStallSeconds=x\nReversalMs=200\n",
       With([](MotionSettings& s) { s.ReversalMs = 200; }),
       {"StallSeconds"}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.File("ZentavorABS.ini");
    WriteBytes(path, c.fileText);
    const MotionLoad load = LoadMotionSettings(path);
    EXPECT_EQ(load.Settings, c.expected);
    // Ends the test on a different count, since the loop below reads Problems at each expected
    // index.
    ASSERT_EQ(load.Problems.size(), c.problemKeys.size());
    for (std::size_t i = 0; i < c.problemKeys.size(); ++i) {
      // The compared start ends at "=" without a quote, because a problem about the order of two
      // limits gives bare numbers, as in "ElMin=45.5, ElMax=45.5".
      EXPECT_EQ(load.Problems[i].rfind(std::string("[Motion] ") + c.problemKeys[i] + "=", 0), 0u)
          << load.Problems[i];
    }
  }
}

// The problem texts give the range with "." whatever the desktop's language.
TEST(MotionSection, ProblemTextsUnderAGermanDesktop) {
  test::CommaLocale german;
  // Without a locale that writes a decimal comma the test would prove nothing, so its absence is a
  // failure and not a silent pass.
  ASSERT_TRUE(german.Active()) << test::kCommaLocaleMissing;
  TempFolder folder;
  const std::string path = folder.File("ZentavorABS.ini");
  // Equal limits are refused too, as ElMin must lie strictly below ElMax. The fraction in 45.5
  // brings a decimal mark into the text, where a comma would show.
  WriteBytes(path, "[Motion]\nStallDegrees=50\nMoveSeconds=late\nElMin=45.5\nElMax=45.5\n");
  const MotionLoad load = LoadMotionSettings(path);
  const std::vector<std::string> expected = {
      "[Motion] StallDegrees=\"50\": degrees from 0.01 to 45",
      "[Motion] MoveSeconds=\"late\": seconds of the minute from 0 to 59, as 50-59 or 0-9,30-39; empty: "
      "always",
      "[Motion] ElMin=45.5, ElMax=45.5: ElMin must lie below ElMax",
  };
  EXPECT_EQ(load.Problems, expected);
}

TEST(MotionSection, TheDialogsEntriesAreJudgedAsTheFilesValues) {
  MotionSettings s;
  EXPECT_TRUE(SetMotionValue(s, "HysteresisDegrees", "0.25"));
  EXPECT_EQ(s.HysteresisDegrees, 0.25);
  EXPECT_FALSE(SetMotionValue(s, "HysteresisDegrees", "11"));  // "InputError!"
  // A refused entry leaves the value accepted before it.
  EXPECT_EQ(s.HysteresisDegrees, 0.25);
  EXPECT_FALSE(SetMotionValue(s, "Unknown", "1"));
  EXPECT_EQ(MotionValueRange("ReversalMs"), "whole milliseconds from 0 to 10000");
  EXPECT_EQ(MotionValueRange("Unknown"), "");
  EXPECT_TRUE(LimitsInOrder(s));
  // The default AzMax is not above 360, so the lower limit no longer lies below the upper one.
  s.AzMin = 360;
  EXPECT_FALSE(LimitsInOrder(s));
}

TEST(MotionSection, SaveWritesEveryKeyAndReadsBack) {
  TempFolder folder;
  const std::string path = folder.File("ZentavorABS.ini");
  // CRLF line ends, a foreign section and a comment line are there to show that saving keeps them
  // and writes its new lines with CRLF as well.
  WriteBytes(path,
             "[Zentavor ABS]\r\nLPT-Port=LPT2\r\n\r\n[Motion]\r\n; the dish\r\nHysteresisDegrees=1\r\n");
  MotionSettings s;
  s.StallSeconds = 0;
  s.StallDegrees = 0.3;
  s.ReversalMs = 800;
  s.HysteresisDegrees = 0.1;
  s.AzMin = -180;
  s.AzMax = 180.5;
  // The window runs over the end of the minute; it is saved as its two parts in ascending order,
  // 0-4,55-59.
  s.MoveSeconds = *QuietSchedule::Parse("55-4");
  SaveMotionSettings(path, s);
  // HysteresisDegrees stays at its old place below the comment; the other keys are appended in a
  // fixed order, those left at their defaults included.
  EXPECT_EQ(ReadBytes(path),
            "[Zentavor ABS]\r\nLPT-Port=LPT2\r\n\r\n[Motion]\r\n; the dish\r\nHysteresisDegrees=0.1\r\n"
            "StallSeconds=0\r\nStallDegrees=0.3\r\nReversalMs=800\r\nAzMin=-180\r\nAzMax=180.5\r\n"
            "ElMin=-90\r\nElMax=90\r\nMoveSeconds=0-4,55-59\r\n");
  const MotionLoad load = LoadMotionSettings(path);
  EXPECT_TRUE(load.Problems.empty());
  EXPECT_EQ(load.Settings, s);

  // Every guard off reads back as limits at the ends of their ranges.
  SaveMotionSettings(path, MotionSettings::AllOff());
  const MotionSettings off = LoadMotionSettings(path).Settings;
  EXPECT_EQ(off.AzMin, kAzLimitLowest);
  EXPECT_EQ(off.ElMax, kElLimitHighest);
  EXPECT_EQ(off.StallSeconds, 0);
  // A save does not create the folder; the failure reaches the caller as an exception.
  EXPECT_THROW(SaveMotionSettings(folder.File("missing-folder/ZentavorABS.ini"), s), IniWriteError);
}

// The documentation's example file holds a section that loads without a problem.
TEST(MotionSection, TheExampleSettingsFile) {
  const MotionLoad load = LoadMotionSettings(std::string(ZABS_SOURCE_DIR "/docs/zentavor.ini"));
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(load.Problems.empty()) << load.Problems.front();
  EXPECT_EQ(load.Settings.HysteresisDegrees, 0.3);
}

// The example's own values fit together: its encoders fit their words and its park
// position, with the offsets added, lies inside its soft limits (a park beyond them
// would drive to the limit and stop there).
TEST(MotionSection, TheExampleParksInsideItsOwnLimits) {
  const std::string path = ZABS_SOURCE_DIR "/docs/zentavor.ini";
  StationState station;
  const StationLoadResult loaded = LoadStationSettings(path, station);
  EXPECT_TRUE(loaded.Problems.empty()) << loaded.Problems.front();
  const TravelLimits limits = LoadMotionSettings(path).Settings.Limits();
  // The park position is in the operator's frame and the limits are in the antenna's, so it has to
  // be converted before the two can be compared.
  const AzEl park = Frames(station).ToAntenna(AzEl{station.AzParkPosition, station.ElParkPosition});
  EXPECT_TRUE(limits.Contains(park)) << park.Az << " " << park.El;
}

}  // namespace
}  // namespace zabs
