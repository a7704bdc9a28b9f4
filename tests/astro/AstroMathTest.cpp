// SPDX-License-Identifier: GPL-3.0-or-later
// Angle, text, date and coordinate functions of the astronomy.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "astro/AstroMath.h"
#include "common/Clock.h"

namespace zabs {
namespace {

TEST(Mod360Test, ReducesIntoOneTurn) {
  struct Case {
    double in, out;
  };
  const Case cases[] = {
      {360.0, 0.0},
      {-0.5, 359.5},
      {725.0, 5.0},
      {0.0, 0.0},
      {-720.0, 0.0},
      {359.75, 359.75},
      {-360.25, 359.75},
      {1080.0 + 12.5, 12.5},
      // Far outside one turn (the loop alone would take ages or never end).
      {360.0 * 1e12 + 90.0, 90.0},
      {-1e17, std::fmod(-1e17, 360.0) + 360.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(Mod360(c.in), c.out);
  }
}

TEST(Mod360Test, TinyNegativeStaysBelow360) {
  // −1e-20 + 360 rounds to 360.0 itself; one turn is [0, 360).
  for (double x : {-1e-20, -1e-14, -std::numeric_limits<double>::denorm_min()}) {
    SCOPED_TRACE(x);
    const double r = Mod360(x);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 360.0);
  }
  EXPECT_FALSE(std::signbit(Mod360(-0.0)));
  EXPECT_TRUE(std::isnan(Mod360(INFINITY)));
  EXPECT_TRUE(std::isnan(Mod360(NAN)));
}

TEST(TrigTest, DegreeFunctions) {
  EXPECT_NEAR(SinDeg(30), 0.5, 1e-15);
  EXPECT_NEAR(CosDeg(60), 0.5, 1e-15);
  EXPECT_NEAR(CosDeg(-120), -0.5, 1e-15);
  EXPECT_NEAR(TanDeg(45), 1.0, 1e-15);
  EXPECT_NEAR(ArcTanDeg(1), 45.0, 1e-13);
  EXPECT_NEAR(ArcTanDeg(-1e30), -90.0, 1e-12);
  EXPECT_NEAR(Log10(1000), 3.0, 1e-15);
  EXPECT_NEAR(Log10(0.01), -2.0, 1e-15);
}

TEST(TrigTest, ArcTan2Quadrants) {
  struct Case {
    double y, x, out;
  };
  const Case cases[] = {
      {1, 0, 90}, {0, 0, 0},    {-1, 0, -90}, {1, -1, 135}, {-1, -1, 225},
      {1, 1, 45}, {-1, 1, -45}, {0, -1, 180}, {0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "y=" << c.y << " x=" << c.x);
    EXPECT_NEAR(ArcTan2Deg(c.y, c.x), c.out, 1e-12);
  }
}

TEST(TrigTest, ArcSinAndArcCosAtTheEnds) {
  // The 1.0000000001 guard: no division by zero, almost exactly ±90.
  EXPECT_NEAR(ArcSinDeg(1.0), 90.0, 1e-3);
  EXPECT_LT(ArcSinDeg(1.0), 90.0);
  EXPECT_NEAR(ArcSinDeg(-1.0), -90.0, 1e-3);
  EXPECT_NEAR(ArcCosDeg(1.0), 0.0, 1e-3);
  EXPECT_NEAR(ArcCosDeg(-1.0), 180.0, 1e-3);
  EXPECT_NEAR(ArcSinDeg(0.5), 30.0, 1e-8);
  EXPECT_NEAR(ArcCosDeg(0.5), 60.0, 1e-8);
  // A rounding step past 1 still gives a finite angle.
  EXPECT_TRUE(std::isfinite(ArcSinDeg(1.0 + 4e-16)));
}

TEST(TextReaderTest, RightAscension) {
  struct Case {
    const char* text;
    double hours;
  };
  const Case cases[] = {
      {"19:59:00", 19.983333333333},
      {"23:23:00", 23.383333333333},
      {"00:00:36", 0.01},
      {"12", 12.0 / 3600},            // no ":": all seconds
      {"12:30", 12.0 + 30.0 / 3600},  // one ":": hours and seconds
      {"", 0.0},
      {"2x:30:00", 2.5},                             // leading numeric part of a field
      {"ab:30:00", 0.5},                             // a field without digits counts 0
      {"01:02:03.5678", 1 + 2.0 / 60 + 3.5 / 3600},  // only 10 characters, fields of 4
      {"12345:00:00", 1234.0},                       // hours field cut to 4 characters
      {" 1:-30:00", 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(RaTextToHours(c.text), c.hours, 1e-9);
  }
  EXPECT_NEAR(15 * RaTextToHours("23:23:00"), 350.75, 1e-9);
}

TEST(TextReaderTest, Declination) {
  struct Case {
    const char* text;
    double degrees;
  };
  const Case cases[] = {
      {"40:29.00", 40.483333333333},
      {"58:49.00", 58.816666666667},
      {"-05:30.00", -5.5},  // southern: the minutes count southward too
      {"-00:30.00", -0.5},
      {" -5:30", -5.5},
      {"+05:30.00", 5.5},
      {"", 0.0},
      {"30", 0.5},  // no ":": all minutes
      {"10:3x", 10.05},
      {"123456:00", 12345.0},  // degrees field cut to 5 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(DecTextToDegrees(c.text), c.degrees, 1e-9);
  }
}

TEST(DateTest, JulianDateAndCalendar) {
  struct Case {
    std::int64_t y;
    int m, d;
    double dayFraction, jd;
  };
  const Case cases[] = {
      {2000, 1, 1, 0.5, 2451545.0},    {1899, 12, 30, 0.0, 2415018.5},
      {1900, 1, 1, 0.0, 2415020.5},    {1987, 4, 10, 0.0, 2446895.5},  // Meeus, example 12.a
      {1957, 10, 4, 0.81, 2436116.31},                                 // Meeus, example 7.a
      {1600, 1, 1, 0.0, 2305447.5},                                    // before the date-time epoch
      {2024, 2, 29, 0.25, 2460369.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    const std::int64_t day = DayNumberFromDate(c.y, c.m, c.d);
    const DateParts back = DateFromDayNumber(day);
    EXPECT_EQ(back.Year, c.y);
    EXPECT_EQ(back.Month, c.m);
    EXPECT_EQ(back.Day, c.d);
    EXPECT_NEAR(JulianDate(static_cast<double>(day) + c.dayFraction), c.jd, 1e-8);
  }
  EXPECT_EQ(JulianDate(0.0), 2415018.5);
}

TEST(DateTest, DecodeRoundsToMilliseconds) {
  // 12:00 computed as a sum lands a hair below noon; the date library rounds it up.
  const double noon = DayNumberFromDate(2026, 12, 15) + 0.5 - 1e-11;
  const DateTimeParts t = DecodeDateTime(noon);
  EXPECT_EQ(t.Year, 2026);
  EXPECT_EQ(t.Month, 12);
  EXPECT_EQ(t.Day, 15);
  EXPECT_EQ(t.Hour, 12);
  EXPECT_EQ(t.Minute, 0);
  EXPECT_EQ(t.Second, 0);
  const DateTimeParts late = DecodeDateTime(DayNumberFromDate(1999, 12, 31) + (86399.999 / 86400));
  EXPECT_EQ(late.Day, 31);
  EXPECT_EQ(late.Hour, 23);
  EXPECT_EQ(late.Second, 59);
  EXPECT_EQ(late.Millisecond, 999);
  const DateTimeParts before = DecodeDateTime(-0.75);  // 1899-12-29 06:00
  EXPECT_EQ(before.Day, 29);
  EXPECT_EQ(before.Hour, 6);
}

// Sets the process's time zone for one test and restores it.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old, hadOld_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneScope() {
    if (hadOld_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool hadOld_ = false;
};

TEST(UtcOffsetTest, DaylightTimeAtUtcPlus2) {
  // Standard time UTC+1, daylight time UTC+2 all the year round: the system is in
  // daylight time whenever the test runs.
  ZoneScope zone("XST-1XDT-2,J1/0,J365/25");
  SystemClock clock;
  EXPECT_NEAR(UTCOffset(clock), -120.0 / 1440.0, 1e-12);
}

TEST(UtcOffsetTest, ComesFromTheClock) {
  ManualClock clock(45000.0, 0.25);
  EXPECT_EQ(UTCOffset(clock), 0.25);
  clock.SetUtcOffsetDays(-0.125);
  EXPECT_EQ(UTCOffset(clock), -0.125);
}

TEST(SiderealTimeTest, MeeusExamples) {
  // Meeus, Astronomical Algorithms, examples 12.a and 12.b.
  EXPECT_NEAR(GreenwichSiderealTime(2446895.5), 197.693195, 1e-6);
  EXPECT_NEAR(GreenwichSiderealTime(2446896.30625), 128.7378734, 1e-6);
  for (double jd : {2415018.5, 2451545.0, 2488069.5}) {
    const double t = GreenwichSiderealTime(jd);
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 360.0);
  }
}

TEST(HorizontalTest, MeridianAndHorizonCases) {
  struct Case {
    double dec, hourAngle, lat, az, el;
  };
  const Case cases[] = {
      {40.483333, 0, 46.7292, 180, 90 - (46.7292 - 40.483333)},  // culminates south
      {58.816667, 0, 46.7292, 0, 90 - (58.816667 - 46.7292)},    // north of the zenith
      {58.816667, 180, 46.7292, 0, 46.7292 + 58.816667 - 90},    // lower culmination
      {0, 90, 0, 270, 0},                                        // setting in the west
      {0, -90, 0, 90, 0},                                        // rising in the east
      {-20, 0, -33.9, 0, 90 - 13.9},                             // southern station
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dec=" << c.dec << " H=" << c.hourAngle << " lat=" << c.lat);
    const Horizontal h = HorizontalFromEquatorial(c.dec, c.hourAngle, c.lat);
    EXPECT_NEAR(h.Elevation, c.el, 1e-6);
    EXPECT_NEAR(h.Azimuth, c.az, 1e-6);
  }
}

}  // namespace
}  // namespace zabs
