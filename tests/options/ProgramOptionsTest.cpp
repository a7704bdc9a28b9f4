// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's command line: only --driver with a known backend and --help;
// anything else is refused rather than ignored, so a mistyped option never lets the
// program open the real port.

#include <gtest/gtest.h>

#include "options/ProgramOptions.h"

namespace zabs {
namespace {

TEST(ProgramOptions, ParsesOrRefusesWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* driver;  // nullptr: none given
    bool help;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {{}, nullptr, false, nullptr},
      {{"--driver", "simulator"}, "simulator", false, nullptr},
      {{"--driver=ppdev"}, "ppdev", false, nullptr},
      {{"--help"}, nullptr, true, nullptr},
      {{"--driver"}, nullptr, false, "option --driver needs a value: auto, ppdev, direct or simulator"},
      {{"--driver=Simulator"}, "Simulator", false, nullptr},  // any case, as in the settings file
      {{"--driver", "sim"}, nullptr, false, "unknown --driver \"sim\": auto, ppdev, direct or simulator"},
      {{"--driver", "auto", "--driver", "simulator"}, nullptr, false, "option --driver given twice"},
      {{"--drivr", "simulator"}, nullptr, false, "unknown argument \"--drivr\" (see --help)"},
      {{"simulator"}, nullptr, false, "unknown argument \"simulator\" (see --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProgramParse p = ParseProgramArgs(c.args);
    if (c.error) {
      EXPECT_FALSE(p.Options.has_value());
      EXPECT_EQ(p.Error, c.error);
      continue;
    }
    ASSERT_TRUE(p.Options.has_value()) << p.Error;
    EXPECT_EQ(p.Options->Help, c.help);
    EXPECT_EQ(p.Options->Driver.has_value(), c.driver != nullptr);
    if (c.driver) {
      EXPECT_EQ(*p.Options->Driver, c.driver);
    }
  }
  EXPECT_TRUE(AsksForHelp({"--driver", "simulator", "--help"}));
  EXPECT_FALSE(AsksForHelp({"--driver", "simulator"}));
}

}  // namespace
}  // namespace zabs
