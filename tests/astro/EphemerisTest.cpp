// SPDX-License-Identifier: GPL-3.0-or-later
// The Sun, the Moon with its EME figures, the fixed stars and the fixed-point
// direction.

#include <gtest/gtest.h>

#include <cmath>

#include "astro/Ephemeris.h"

namespace zabs {
namespace {

double DateTime(std::int64_t y, int m, int d, int hour = 0, int minute = 0, double second = 0) {
  return static_cast<double>(DayNumberFromDate(y, m, d)) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// Smallest difference of two angles, 0..180.
double AngleApart(double a, double b) {
  const double d = std::fabs(Mod360(a - b));
  return d > 180 ? 360 - d : d;
}

// Great-circle angle between two horizontal directions.
double DirectionsApart(double az1, double el1, double az2, double el2) {
  const double c = SinDeg(el1) * SinDeg(el2) + CosDeg(el1) * CosDeg(el2) * CosDeg(az1 - az2);
  return std::acos(std::fmin(1.0, std::fmax(-1.0, c))) * 180.0 / M_PI;
}

// Fields a computation must not touch hold these.
TrackResult Sentinel() {
  TrackResult r;
  r.Azimuth = r.Elevation = r.Gha = r.Declination = -1;
  r.Distance = -2;
  r.Attenuation = -3;
  r.Shift = -4;
  r.MoonCentreDistance = -5;
  return r;
}

struct Station {
  const char* name;
  double lon, lat;
};
// West-positive longitudes.
const Station kStations[] = {
    {"default", -11.625, 46.7292},
    {"Sydney", -151.2, -33.9},
    {"Reykjavik", 21.9, 64.1},
};

constexpr double kDefaultLat = 46.7292;
constexpr double kDefaultLon = -11.625;

// ---------------------------------------------------------------- Sun

TEST(SunTest, EquatorialAtEquinoxesAndSolstices) {
  struct Case {
    double lambda, ra, dec;
  };
  const Case cases[] = {{0, 0, 0}, {90, 90, 23.43999}, {270, -90, -23.43999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lambda);
    const Equatorial e = SunEquatorialFromLongitude(c.lambda);
    EXPECT_NEAR(e.RightAscension, c.ra, 1e-9);
    EXPECT_NEAR(e.Declination, c.dec, 1e-9);
  }
}

TEST(SunTest, KnownPositions) {
  // Meeus, example 25.a: 1992 October 13.0, true longitude 199.90988.
  EXPECT_NEAR(SunTrueLongitude(2448908.5), 199.90988, 0.01);
  // 2024 March equinox 03:06 UTC and June solstice 20:51 UTC.
  TrackResult r = Sentinel();
  SunPosition(DateTime(2024, 3, 20, 3, 6), kDefaultLon, kDefaultLat, r);
  EXPECT_NEAR(r.Declination, 0.0, 0.01);
  SunPosition(DateTime(2024, 6, 20, 20, 51), kDefaultLon, kDefaultLat, r);
  EXPECT_NEAR(r.Declination, 23.44, 0.01);
  // Only the Sun's five fields are written.
  EXPECT_EQ(r.Distance, 149600055.0);
  EXPECT_EQ(r.Attenuation, -3);
  EXPECT_EQ(r.Shift, -4);
  EXPECT_EQ(r.MoonCentreDistance, -5);
}

TEST(SunTest, NoonAtTheDefaultStation) {
  // 2024-06-20 at the station's local apparent noon (about 11:13 UTC) the Sun stands
  // due south at 90 − (46.7292 − 23.44) degrees.
  double best = 0;
  double bestEl = -100;
  TrackResult r;
  for (int s = 0; s < 7200; ++s) {
    const double t = DateTime(2024, 6, 20, 10, 30) + s / 86400.0;
    SunPosition(t, kDefaultLon, kDefaultLat, r);
    if (r.Elevation > bestEl) {
      bestEl = r.Elevation;
      best = r.Azimuth;
    }
  }
  EXPECT_NEAR(best, 180.0, 0.1);
  EXPECT_NEAR(bestEl, 90 - (kDefaultLat - 23.44), 0.02);
}

TEST(SunTest, InvariantsOverAYear) {
  for (int hour = 0; hour < 366 * 24; hour += 5) {
    const double t = DateTime(2026, 1, 1) + hour / 24.0;
    TrackResult atGreenwich;
    SunPosition(t, 0.0, 0.0, atGreenwich);
    for (const Station& s : kStations) {
      TrackResult r;
      SunPosition(t, s.lon, s.lat, r);
      ASSERT_GE(r.Azimuth, 0.0) << s.name << " " << t;
      ASSERT_LT(r.Azimuth, 360.0) << s.name << " " << t;
      ASSERT_LE(std::fabs(r.Elevation), 90.0) << s.name << " " << t;
      ASSERT_LE(std::fabs(r.Declination), 23.44) << s.name << " " << t;
      // The Greenwich hour angle belongs to the Sun, not to the station.
      ASSERT_LT(AngleApart(r.Gha, atGreenwich.Gha), 1e-9) << s.name << " " << t;
    }
  }
}

// ---------------------------------------------------------------- stars

// The instant after `from` when the source at right ascension `ra` crosses the
// meridian of a station at west longitude `lon`.
double TransitAfter(double from, double ra, double lon) {
  double t = from;
  for (int i = 0; i < 3; ++i) {
    const double theta = GreenwichSiderealTime(JulianDate(t));
    double dh = Mod360(ra + lon - theta);
    if (dh > 180) dh -= 360;
    t += dh / 360.98564736629;
  }
  return t;
}

TEST(StarTest, DefaultSourcesOnTheMeridian) {
  struct Case {
    const char* ra;
    const char* dec;
    double alpha, delta, az;
  };
  const Case cases[] = {
      {"23:23:00", "58:49.00", 350.75, 58.816667, 0.0},    // Cassiopeia, north of the zenith
      {"19:59:00", "40:29.00", 299.75, 40.483333, 180.0},  // Cygnus, south of the zenith
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ra);
    EXPECT_NEAR(15 * RaTextToHours(c.ra), c.alpha, 1e-9);
    EXPECT_NEAR(DecTextToDegrees(c.dec), c.delta, 1e-6);
    const double t = TransitAfter(DateTime(2026, 3, 1), c.alpha, kDefaultLon);
    TrackResult r = Sentinel();
    RadioSourcePosition(c.ra, c.dec, t, kDefaultLon, kDefaultLat, r);
    EXPECT_NEAR(AngleApart(r.Azimuth, c.az), 0.0, 1e-5);
    EXPECT_NEAR(r.Elevation, 90 - std::fabs(kDefaultLat - c.delta), 1e-5);
    EXPECT_NEAR(r.Declination, c.delta, 1e-6);
    EXPECT_NEAR(AngleApart(r.Gha, kDefaultLon), 0.0, 1e-6);  // H = 0: Gha is the longitude
    EXPECT_EQ(r.Distance, -2);
    EXPECT_EQ(r.Attenuation, -3);
    EXPECT_EQ(r.Shift, -4);
    EXPECT_EQ(r.MoonCentreDistance, -5);
  }
}

TEST(StarTest, CassiopeiaNeverSetsAtTheDefaultStation) {
  double lowest = 90;
  for (int minute = 0; minute < 1440; ++minute) {
    TrackResult r;
    RadioSourcePosition("23:23:00", "58:49.00", DateTime(2026, 7, 1) + minute / 1440.0, kDefaultLon,
                        kDefaultLat, r);
    ASSERT_GE(r.Azimuth, 0.0);
    ASSERT_LT(r.Azimuth, 360.0);
    lowest = std::fmin(lowest, r.Elevation);
  }
  EXPECT_GE(lowest, 15.545867 - 1e-6);
  EXPECT_NEAR(lowest, 15.545867, 0.01);  // reached at the lower culmination
}

TEST(StarTest, EmptyDeclinationIsTheEquator) {
  TrackResult r;
  RadioSourcePosition("12:00:00", "", DateTime(2026, 1, 1), kDefaultLon, kDefaultLat, r);
  EXPECT_EQ(r.Declination, 0.0);
}

// ---------------------------------------------------------------- Moon steps

TEST(MoonTest, DayCount) {
  struct Case {
    std::int64_t y;
    int m, d;
    double ut, count;
  };
  const Case cases[] =
      {
          {2024, 3, 15, 0, 45364.5}, {2024, 3, 14, 0, 45363.5}, {2024, 1, 15, 0, 45304.5},
          {1900, 1, 1, 0, 0.5},      {1900, 3, 1, 0, 59.5},     {1901, 1, 1, 12, 366.0},
          {1896, 3, 1, 0, -1400.5},  // before the epoch the count runs on backwards
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_DOUBLE_EQ(MoonDayCount(c.y, c.m, c.d, c.ut), c.count);
  }
}

TEST(MoonTest, DayCountMatchesJulianDateFrom1800To2400) {
  for (std::int64_t y = 1800; y <= 2400; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d : {1, 28}) {
        const double jd = JulianDate(static_cast<double>(DayNumberFromDate(y, m, d)));
        ASSERT_DOUBLE_EQ(MoonDayCount(y, m, d, 0), jd - 2415020.0) << y << "-" << m << "-" << d;
      }
    }
  }
}

// 2100 is no leap year: its February has 28 days, and 2101 begins 365 days after
// 2100 did. The days are counted here month by month, without the library.
TEST(MoonTest, DayCountAroundTheCenturyWithoutLeapDay) {
  const auto isLeap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  const auto daysSince1900 = [&](int year, int month, int day) {
    constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long days = day - 1;
    for (int y = 1900; y < year; ++y) days += isLeap(y) ? 366 : 365;
    for (int m = 1; m < month; ++m) days += kMonthDays[m - 1] + (m == 2 && isLeap(year) ? 1 : 0);
    return static_cast<double>(days);
  };
  struct Case {
    int y, m, d;
    double count;  // written out: 200 years of 365 days and 49 leap days to 2100
  };
  const Case cases[] = {
      {2100, 2, 28, 73107.5}, {2100, 3, 1, 73108.5},  {2100, 12, 31, 73413.5},
      {2101, 1, 1, 73414.5},  {2200, 3, 1, 109632.5}, {2000, 3, 1, 36584.5},  // 2000 is one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_DOUBLE_EQ(daysSince1900(c.y, c.m, c.d) + 0.5, c.count);
    EXPECT_DOUBLE_EQ(MoonDayCount(c.y, c.m, c.d, 0), c.count);
  }
  EXPECT_DOUBLE_EQ(MoonDayCount(2100, 3, 1, 0) - MoonDayCount(2100, 2, 28, 0), 1.0);
}

TEST(MoonTest, EastLongitude) {
  struct Case {
    double west, east;
  };
  const Case cases[] = {{-11.625, 11.625}, {30, 330}, {-180, 180}, {360, 0}, {0, 360}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.west);
    EXPECT_DOUBLE_EQ(MoonEastLongitude(c.west), c.east);
  }
}

TEST(MoonTest, Attenuation) {
  EXPECT_EQ(MoonAttenuation(350012.0), 0.0);
  EXPECT_NEAR(MoonAttenuation(400000.0), 2.32, 0.005);
  EXPECT_LT(MoonAttenuation(348000.0), 0.0);
}

TEST(MoonTest, DopplerTerms) {
  // Radial term: twice the approach speed over the wavelength, truncated toward zero.
  struct Case {
    double speedMs, intervalMinutes;
    std::uint16_t band;
    double hz;
  };
  const Case cases[] = {
      {40, 1, 144, 38},  {-40, 1, 144, -38},  // 38.4 → 38, −38.4 → −38 (not −39)
      {40, 2, 144, 38},  {40, 1, 1296, 345},  // 345.6
      {40, 0, 144, 0},   {40, -1, 144, 0},    // no time between: no radial term
      {40, NAN, 144, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speedMs << " m/s over " << c.intervalMinutes << " min on "
                                    << c.band);
    const double minutes = std::isfinite(c.intervalMinutes) && c.intervalMinutes > 0 ? c.intervalMinutes : 1;
    const double centre = 384400.0;
    const double previous = centre + c.speedMs * minutes * 60.0 / 1000.0;
    EXPECT_EQ(MoonRadialTermHz(previous, centre, c.intervalMinutes, c.band), c.hz);
  }
  // Rotation term: 0 on the meridian, positive while rising, on the equator at the
  // horizon 80047.78 / (86.4 · w).
  EXPECT_EQ(MoonRotationTermHz(kDefaultLat, 0.0, 12.0, 1296), 0.0);
  EXPECT_NEAR(MoonRotationTermHz(0.0, 90.0, 0.0, 144), 80047.78081346793 / (86.4 * 300.0 / 144), 1e-9);
  EXPECT_LT(MoonRotationTermHz(kDefaultLat, -60.0, 12.0, 1296), 0.0);
}

TEST(MoonTest, GeocentricAgainstMeeus) {
  // Meeus, Astronomical Algorithms, example 47.a: 1992 April 12, 0h TD (the 59 s
  // between TD and UT move the Moon by 0.01 degree): λ 133.162655, β −3.229126,
  // Δ 368409.7 km, α 134.688470, δ 13.768368. The short series holds a few tenths of
  // a degree; its five parallax terms leave the distance a few hundred km out.
  const MoonGeocentric g = MoonGeocentricPosition(DateTime(1992, 4, 12), 0.0);
  EXPECT_NEAR(g.Longitude, 133.162655, 0.3);
  EXPECT_NEAR(g.Latitude, -3.229126, 0.1);
  EXPECT_NEAR(g.Distance, 368409.7, 500.0);
  EXPECT_NEAR(g.RightAscension, 134.688470, 0.3);
  EXPECT_NEAR(g.Declination, 13.768368, 0.2);
}

// ---------------------------------------------------------------- Moon results

TEST(MoonTest, WritesAllEightFields) {
  TrackResult r = Sentinel();
  MoonEphemeris(1296, DateTime(2026, 12, 15), 2.0, kDefaultLon, kDefaultLat, 0.0, r);
  for (double v : {r.Azimuth, r.Elevation, r.Gha, r.Declination, r.Distance, r.Attenuation, r.Shift,
                   r.MoonCentreDistance}) {
    EXPECT_TRUE(std::isfinite(v));
  }
  EXPECT_GT(r.MoonCentreDistance, 350000.0);
  EXPECT_NEAR(r.Distance * 10, std::round(r.Distance * 10), 1e-6);  // 0.1 km steps
}

TEST(MoonTest, ZeroIntervalGivesOnlyTheRotationTerm) {
  const double t = DateTime(2026, 12, 15, 6);
  TrackResult first;
  MoonEphemeris(144, t - 60 / 86400.0, 1.0, kDefaultLon, kDefaultLat, 0.0, first);
  TrackResult withInterval, noInterval, previousIsSame;
  MoonEphemeris(144, t, 1.0, kDefaultLon, kDefaultLat, first.MoonCentreDistance, withInterval);
  MoonEphemeris(144, t, 0.0, kDefaultLon, kDefaultLat, first.MoonCentreDistance, noInterval);
  // Same instant and distance: no radial speed either way.
  MoonEphemeris(144, t, 1.0, kDefaultLon, kDefaultLat, withInterval.MoonCentreDistance, previousIsSame);
  EXPECT_EQ(noInterval.Shift, previousIsSame.Shift);
  EXPECT_NE(noInterval.Shift, withInterval.Shift);
  EXPECT_EQ(noInterval.Azimuth, withInterval.Azimuth);
  EXPECT_EQ(noInterval.Distance, withInterval.Distance);
  EXPECT_EQ(noInterval.Attenuation, withInterval.Attenuation);
}

TEST(MoonTest, RadialTermFollowsTheDistance) {
  // Over one minute the radial term is 2·v/w of the centre distance change.
  const double t = DateTime(2026, 12, 20, 3);
  TrackResult before, now;
  MoonEphemeris(10368, t - 60 / 86400.0, 1.0, kDefaultLon, kDefaultLat, 0.0, before);
  MoonEphemeris(10368, t, 1.0, kDefaultLon, kDefaultLat, before.MoonCentreDistance, now);
  TrackResult rotationOnly;
  MoonEphemeris(10368, t, 0.0, kDefaultLon, kDefaultLat, 0.0, rotationOnly);
  const double speed = (before.MoonCentreDistance - now.MoonCentreDistance) * 1000.0 / 60.0;
  EXPECT_NEAR((now.Shift - rotationOnly.Shift) * 1000.0, std::trunc(2 * speed / (300.0 / 10368)), 1e-6);
}

// The topocentric direction is the geocentric one moved toward the horizon by at most
// the horizontal parallax (about 1 degree). Checked over a year for three stations;
// the sample includes instants where the parallax carries the Moon across 0h or 12h
// of right ascension.
TEST(MoonTest, InvariantsOverAYear) {
  int crossings = 0;
  for (const Station& s : kStations) {
    double previous = 0;
    for (int step = 0; step < 365 * 24 * 4; ++step) {  // every 15 minutes of 2026
      const double t = DateTime(2026, 1, 1) + step / 96.0;
      TrackResult r;
      MoonEphemeris(432, t, 15.0, s.lon, s.lat, previous, r);
      previous = r.MoonCentreDistance;
      const std::string where = std::string(s.name) + " step " + std::to_string(step);
      ASSERT_GE(r.Azimuth, 0.0) << where;
      ASSERT_LT(r.Azimuth, 360.0) << where;
      ASSERT_LE(std::fabs(r.Elevation), 90.0) << where;
      ASSERT_GE(r.Gha, 0.0) << where;
      ASSERT_LE(r.Gha, 360.0) << where;
      ASSERT_GE(r.MoonCentreDistance, 350000.0) << where;
      ASSERT_LE(r.MoonCentreDistance, 410000.0) << where;
      // Station to near surface: the centre distance ± one Earth radius, less the
      // Moon's radius.
      ASSERT_LE(std::fabs(r.Distance + 1738.2 - r.MoonCentreDistance), 6378.14 + 0.1) << where;
      ASSERT_NEAR(350012.0 * std::pow(10.0, r.Attenuation / 40.0), r.Distance, 1e-6) << where;

      const MoonGeocentric g = MoonGeocentricPosition(t, MoonEastLongitude(s.lon));
      const double theta = 15 * g.LocalSiderealHours;
      const Horizontal geo = HorizontalFromEquatorial(g.Declination, theta - g.RightAscension, s.lat);
      ASSERT_LT(DirectionsApart(r.Azimuth, r.Elevation, geo.Azimuth, geo.Elevation), 1.05) << where;
      ASSERT_LE(r.Elevation, geo.Elevation + 1e-6) << where;
      // Topocentric right ascension back from the Greenwich hour angle.
      const double alphaTopo = Mod360(360.0 - MoonEastLongitude(s.lon) + theta - r.Gha);
      ASSERT_LT(AngleApart(alphaTopo, g.RightAscension), 1.5) << where;
      if ((alphaTopo > 180) != (g.RightAscension > 180)) ++crossings;
    }
  }
  EXPECT_GT(crossings, 0) << "no instant where the parallax moves the Moon across 0h or 12h";
}

// ---------------------------------------------------------------- fixed place

// A place on the Earth: the great-circle bearing and distance. The distances are
// the published great-circle figures on the mean sphere (London to Paris 343.6 km,
// half the circumference 20015.1 km).
TEST(FixedPlaceTest, BearingAndDistance) {
  struct Case {
    double placeLon, placeLat, stationLon, stationLat, az, km;
  };
  const Case cases[] = {
      {-16.37, 48.2, kDefaultLon, kDefaultLat, 63.63, 392.3},
      {100, -30, kDefaultLon, kDefaultLat, 262.20, 13971.6},
      {-2.3522, 48.8566, 0.1278, 51.5074, 148.12, 343.6},            // Paris from London
      {kDefaultLon, kDefaultLat, kDefaultLon, kDefaultLat, NAN, 0},  // the station itself
      {kDefaultLon - 180, -kDefaultLat, kDefaultLon, kDefaultLat, NAN, 20015.1},
      {kDefaultLon, kDefaultLat + 0.01, kDefaultLon, kDefaultLat, 0, 1.1},  // a km away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.placeLon << " " << c.placeLat);
    const FixedPlace p = FixedPlaceFromStation(c.placeLon, c.placeLat, c.stationLon, c.stationLat);
    EXPECT_NEAR(p.DistanceKm, c.km, 0.1);
    if (!std::isnan(c.az)) {
      EXPECT_NEAR(Mod360(p.Azimuth + 180) - 180, Mod360(c.az + 180) - 180, 0.01);
    }
    EXPECT_GE(p.Azimuth, 0.0);
    EXPECT_LT(p.Azimuth, 360.0);
  }
}

}  // namespace
}  // namespace zabs

namespace zabs {
namespace {

// At a pole north is no direction. Every value stays finite and the azimuth counts
// from the station's meridian: local hour angle + 180 at the north pole, 360 − hour
// angle at the south pole (the limits along the meridian). The Moon's arccosine
// form gave NaN there; the Sun's and the stars' arctangent form never did.
TEST(PoleTest, EveryTargetHasAFiniteAzimuthFromTheMeridian) {
  const double lon = -11.625;
  for (double lat : {90.0, -90.0}) {
    for (int hour = 0; hour < 48; ++hour) {
      const double t = DateTime(2026, 12, 15) + hour / 48.0;
      SCOPED_TRACE(testing::Message() << "latitude " << lat << " step " << hour);
      TrackResult moon, sun, star;
      MoonEphemeris(10368, t, 30.0, lon, lat, 384000.0, moon);
      SunPosition(t, lon, lat, sun);
      RadioSourcePosition("23:23:00", "58:49.00", t, lon, lat, star);
      for (const TrackResult* r : {&moon, &sun, &star}) {
        for (double v : {r->Azimuth, r->Elevation, r->Gha, r->Declination}) ASSERT_TRUE(std::isfinite(v));
        ASSERT_GE(r->Azimuth, 0.0);
        ASSERT_LT(r->Azimuth, 360.0);
      }
      ASSERT_TRUE(std::isfinite(moon.Shift) && std::isfinite(moon.Distance));
      // The Moon's Gha is that of its topocentric direction; its local hour angle is
      // Gha − longitude (west positive).
      const double H = Mod360(moon.Gha - lon);
      ASSERT_LT(AngleApart(moon.Azimuth, lat > 0 ? Mod360(H + 180.0) : Mod360(360.0 - H)), 1e-6);
    }
  }
}

// Off the poles the Moon keeps its arccosine azimuth; it agrees with the arctangent
// form taken at the poles, so the azimuth does not jump as a station nears a pole.
TEST(PoleTest, NearThePoleNothingChanges) {
  for (double lat : {89.9, -89.9, 46.7292}) {
    TrackResult r;
    MoonEphemeris(432, DateTime(2026, 12, 15, 6), 2.0, -11.625, lat, 0.0, r);
    EXPECT_TRUE(std::isfinite(r.Azimuth)) << lat;
    const Horizontal h = HorizontalFromEquatorial(r.Declination - 0.5, Mod360(r.Gha + 11.625), lat);
    EXPECT_LT(AngleApart(r.Azimuth, h.Azimuth), 0.05) << lat;
  }
}

}  // namespace
}  // namespace zabs
