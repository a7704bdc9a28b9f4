// SPDX-License-Identifier: GPL-3.0-or-later
#include "astro/LocatorPosition.h"

#include <gtest/gtest.h>

namespace zabs {
namespace {

TEST(LocatorCharCode, OnlyZeroToUpperZCount) {
  struct Case {
    char32_t c;
    unsigned expected;
  };
  const Case cases[] = {
      {U'0', 48}, {U'9', 57}, {U':', 58}, {U'@', 64}, {U'A', 65}, {U'Z', 90},
      {U'/', 0},  {U'-', 0},  {U'[', 0},  {U'a', 0},  {U' ', 0},  {U'\u00E4', 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocatorCharCode(c.c), c.expected) << static_cast<unsigned>(c.c);
  }
}

TEST(LocatorToPosition, NeedsExactlySixCharacters) {
  EXPECT_FALSE(LocatorToPosition("IO91W").has_value());
  EXPECT_FALSE(LocatorToPosition("IO91WMM").has_value());
  // No Maidenhead range check: every character outside "0".."Z" is 0.
  const auto position = LocatorToPosition("!!!!!!");
  ASSERT_TRUE(position.has_value());
  EXPECT_DOUBLE_EQ(position->Latitude, -790.6875);
  EXPECT_DOUBLE_EQ(position->Longitude, 360 - (-1581.375 + 360));
}

}  // namespace
}  // namespace zabs
