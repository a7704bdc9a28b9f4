// SPDX-License-Identifier: GPL-3.0-or-later
// The quiet schedule's seconds: their text form and the second of an instant.

#include <gtest/gtest.h>

#include "motion/MotionSettings.h"

namespace zabs {
namespace {

TEST(QuietSchedule, TextForms) {
  struct Case {
    const char* text;
    bool valid;
    const char* canonical;  // Text() of the parsed window
  };
  const Case cases[] = {
      {"", true, ""},
      {"  ", true, ""},
      {"50-59", true, "50-59"},
      {"0-9,30-39", true, "0-9,30-39"},
      {" 30 - 39 , 0-9 ", true, "0-9,30-39"},
      {"7", true, "7"},
      {"5,6,7,20", true, "5-7,20"},
      {"55-4", true, "0-4,55-59"},  // through the minute's end
      {"0-59", true, ""},           // every second is "always"
      {"59-58", true, ""},
      {"50-60", false, ""},
      {"60", false, ""},
      {"-5", false, ""},
      {"+5", false, ""},
      {"5.0", false, ""},
      {"5e1", false, ""},
      {"50-", false, ""},
      {"50-59,", false, ""},
      {",", false, ""},
      {"5-6-7", false, ""},
      {"050", false, ""},
      {"a-b", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto window = QuietSchedule::Parse(c.text);
    ASSERT_EQ(window.has_value(), c.valid);
    if (!window) continue;
    EXPECT_EQ(window->Text(), c.canonical);
    EXPECT_EQ(QuietSchedule::Parse(window->Text()), window);  // the saved text reads back
  }
}

TEST(QuietSchedule, AllowsAndTheNextAllowedSecond) {
  const QuietSchedule eme = *QuietSchedule::Parse("50-59");
  EXPECT_FALSE(eme.Allows(49));
  EXPECT_TRUE(eme.Allows(50));
  EXPECT_TRUE(eme.Allows(59));
  EXPECT_FALSE(eme.Allows(0));
  EXPECT_FALSE(eme.Allows(60));
  EXPECT_EQ(eme.NextAllowed(10), 50);
  EXPECT_EQ(eme.NextAllowed(55), 55);
  const QuietSchedule wrapped = *QuietSchedule::Parse("55-4");
  EXPECT_EQ(wrapped.NextAllowed(5), 55);
  EXPECT_EQ(wrapped.NextAllowed(58), 58);
  EXPECT_EQ(QuietSchedule::Range(0, 9), *QuietSchedule::Parse("0-9"));
  EXPECT_TRUE(QuietSchedule::Range(0, 60).Always());
}

TEST(QuietSchedule, SecondOfTheUtcMinute) {
  // 46000.5 is 2025-12-09 12:00:00 UTC.
  const double noon = 46000.5;
  const double second = 1.0 / 86400;
  struct Case {
    double utc;
    int expected;
  };
  const Case cases[] = {
      {noon, 0},
      {noon + 49.999 * second, 49},
      {noon + 50 * second, 50},
      {noon + 59.9 * second, 59},
      {noon + 60 * second, 0},
      // A thousandth of a millisecond short of the minute counts as the minute.
      {noon + 59.999999 * second, 0},
      {noon - 0.5 * second, 59},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondOfMinute(c.utc), c.expected) << c.utc;
}

}  // namespace
}  // namespace zabs
