// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Locator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CText.h"

namespace zabs {
namespace {

// Checks how a typed Maidenhead locator becomes the station's position. Both tests walk a table
// through ApplyLocatorEntry, which changes the text and the StationState handed to it and returns
// an outcome with the two label texts. Six characters are accepted and move the station; other
// lengths leave the position alone, yet the text is replaced in both cases.
TEST(LocatorEntry, AcceptedLocatorsGiveTheSubSquareCentre) {
  struct Case {
    const char* typed;
    const char* stored;  // next default
    double latitude;
    double longitude;  // west positive
  };
  // IO91WM worked out: latitude 140 + 1 - 90 + 12*2.5' + 1.25' = 51.5208; longitude 180 - (160 +
  // 18 + 22*5' + 2.5') = 0.1250. East comes out as 360 minus the degrees. A character counted as 0
  // lies 65 steps below "A": 51.0208 - 65*2.5' = 48.3125.
  const Case cases[] = {
      {"IO91WM", "IO91WM", 51.5208, 0.1250},
      {"io91wm", "IO91WM", 51.5208, 0.1250},
      {"KN00AA", "KN00AA", 40.0208, 339.9583},
      {"AA00AA", "AA00AA", -89.9792, 179.9583},
      {"RR99XX", "RR99XX", 89.9792, 180.0417},
      {"IO91W-", "IO91W-", 48.3125, 0.1250},  // "-" counts as 0
      {"JN57ma", "JN57MA", 47.0208, 348.9583},
      // A non-ASCII letter is one character and counts as 0.
      {"IO91W\xC3\xA4", "IO91W\xC3\xA4", 48.3125, 0.1250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StationState state;
    std::string text = "previous";
    const LocatorOutcome outcome = ApplyLocatorEntry(c.typed, text, state);
    ASSERT_TRUE(outcome.Accepted);
    EXPECT_EQ(text, c.stored);
    EXPECT_NEAR(state.QthLatitude, c.latitude, 0.00005);
    EXPECT_NEAR(state.QthLongitude, c.longitude, 0.00005);
    EXPECT_EQ(outcome.LatitudeLabelText, test::CFixed(c.latitude, 4));
    EXPECT_EQ(outcome.LongitudeLabelText, test::CFixed(c.longitude, 4));
  }
}

TEST(LocatorEntry, WrongLengthsAreRefusedAndKeptAsTheNextDefault) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"", ""},          // Cancel on the first use returns the empty default
      {"io91", "io91"},  // not upper-cased when refused
      {"IO91W", "IO91W"},
      {"IO91WMX", "IO91WMX"},
      {"IO91WMXYZ", "IO91WMX"},                      // cut to 7 first
      {"IO91WM\xC3\xA4\xC3\xB6", "IO91WM\xC3\xA4"},  // the cut counts characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StationState state;
    // A position other than the defaults, so that a refused entry which reset or recalculated it
    // would show.
    state.QthLatitude = 46.7292;
    state.QthLongitude = -11.625;
    std::string text = "previous";
    const LocatorOutcome outcome = ApplyLocatorEntry(c.typed, text, state);
    EXPECT_FALSE(outcome.Accepted);
    EXPECT_EQ(text, c.stored);
    EXPECT_EQ(state.QthLatitude, 46.7292);
    EXPECT_EQ(state.QthLongitude, -11.625);
  }
}

}  // namespace
}  // namespace zabs
