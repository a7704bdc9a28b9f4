// SPDX-License-Identifier: GPL-3.0-or-later
// The Motion dialog's rules: its fields show the settings in force as the settings
// file has them, and its OK takes every field or none.

#include <gtest/gtest.h>

#include "station/MotionEntry.h"

namespace zabs {
namespace {

const MotionTexts kDefaults = {"5", "0.5", "0", "0", "0", "360", "-90", "90", ""};

TEST(MotionEntryTest, TheFieldsShowTheSettingsInForce) {
  EXPECT_EQ(MotionFieldTexts(MotionSettings{}), kDefaults);
  MotionSettings s;
  s.StallSeconds = 0;
  s.StallDegrees = 0.25;
  s.ReversalMs = 800;
  s.HysteresisDegrees = 0.5;
  s.AzMin = -180;
  s.AzMax = 540;
  s.ElMin = 0;
  s.ElMax = 85.5;
  s.MoveSeconds = QuietSchedule::Range(55, 4);
  EXPECT_EQ(MotionFieldTexts(s),
            (MotionTexts{"0", "0.25", "800", "0.5", "-180", "540", "0", "85.5", "0-4,55-59"}));
  // The guards' "all off" has limits beyond any range; the fields show the ranges' ends.
  EXPECT_EQ(MotionFieldTexts(MotionSettings::AllOff()),
            (MotionTexts{"0", "0.5", "0", "0", "-360", "720", "-90", "180", ""}));
  // The table says in words what the empty field means.
  EXPECT_EQ(MotionTableTexts(MotionSettings{})[8], "always");
  EXPECT_EQ(MotionTableTexts(s)[8], "0-4,55-59");
}

TEST(MotionEntryTest, OkTakesEveryFieldOrNone) {
  struct Case {
    const char* name;
    std::size_t field;  // the field changed from the defaults
    const char* typed;
    bool accepted;
    std::size_t firstBad;  // when not accepted
  };
  const Case cases[] = {
      {"stall off", 0, "0", true, 0},
      {"blanks around", 1, "  1.5 ", true, 0},
      {"quiet seconds", 8, "50-59", true, 0},
      {"stall time below 1 s", 0, "0.5", false, 0},
      {"decimal comma", 1, "0,5", false, 1},
      {"not a number", 1, "abc", false, 1},
      {"reversal not whole", 2, "1.5", false, 2},
      {"hysteresis too large", 3, "11", false, 3},
      {"AZ limit beyond its range", 4, "-361", false, 4},
      {"AZ limits the wrong way round", 4, "360", false, 4},
      {"EL limits the wrong way round", 7, "-90", false, 6},
      {"second beyond 59", 8, "50-60", false, 8},
      {"an empty number", 5, "", false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionTexts typed = kDefaults;
    typed[c.field] = c.typed;
    const MotionEntryOutcome outcome = ApplyMotionEntry(MotionSettings{}, typed);
    EXPECT_EQ(outcome.Accepted, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(outcome.FirstBadField, c.firstBad);
    }
  }
  // An accepted OK takes all fields.
  const MotionEntryOutcome all =
      ApplyMotionEntry(MotionSettings{}, {"10", "1", "500", "0.5", "-180", "540", "5", "85", "0-9,30-39"});
  ASSERT_TRUE(all.Accepted);
  EXPECT_EQ(MotionFieldTexts(all.Settings),
            (MotionTexts{"10", "1", "500", "0.5", "-180", "540", "5", "85", "0-9,30-39"}));
}

}  // namespace
}  // namespace zabs
