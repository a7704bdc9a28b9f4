// SPDX-License-Identifier: GPL-3.0-or-later
// The computation of one tracking table row and the texts of its cells.

#include <gtest/gtest.h>

#include <cstring>

#include "astro/Ephemeris.h"
#include "astro/PreciseEphemeris.h"
#include "astro/TrackRow.h"

namespace zabs {
namespace {

// The last three arguments run distance, attenuation, shift, while the expected cells list shift,
// attenuation, distance, so a new case has to swap them.
TrackResult Values(double az, double el, double gha, double dec, double dist, double att, double shift) {
  TrackResult r;
  r.Azimuth = az;
  r.Elevation = el;
  r.Gha = gha;
  r.Declination = dec;
  r.Distance = dist;
  r.Attenuation = att;
  r.Shift = shift;
  r.MoonCentreDistance = 384000;
  return r;
}

TEST(TrackRowCellsTest, PerTarget) {
  struct Case {
    const char* name;
    TargetKind target;
    // Passed straight to TrackRowCellTexts. When false, the Moon's shift cell shows stars even
    // though the result holds a number, as with 1.2345 in the first-row case.
    bool shiftValid;
    TrackResult values;
    TrackRowCells cells;
  };
  // The 9s sit in fields the target doesn't show, so a 9 in a cell instead of stars would reveal a
  // leak. Rounding happens without wrapping or sign cleanup: 359.999 becomes 360.00 and -0.0004
  // becomes -0.00. Shift keeps three decimals, and the Moon's distance is padded on the left to
  // seven characters, so 1234.6 gives three spaces and 1235. The cut comes after formatting and
  // counts the sign and the point: 123456789.5 formats as 123456789.50 and loses its last two
  // characters.
  const Case cases[] = {
      {"Sun",
       TargetKind::Sun,
       true,
       Values(123.456, -5.5, 7.004, -23.44, 149600055, 9, 9),
       {"123.46", "-5.50", "7.00", "-23.44", "******", "******", "149600055"}},
      {"Cassiopeia",
       TargetKind::Cassiopeia,
       true,
       Values(5, 15.545867, 359.999, 58.816667, 9, 9, 9),
       {"5.00", "15.55", "360.00", "58.82", "******", "******", "******"}},
      {"Cygnus",
       TargetKind::Cygnus,
       true,
       Values(0, 0, 0, 40.483333, 9, 9, 9),
       {"0.00", "0.00", "0.00", "40.48", "******", "******", "******"}},
      {"Moon first row",
       TargetKind::Moon,
       false,
       Values(90, 10, 200, 12.5, 384400.26, 2.3188, 1.2345),
       {"90.00", "10.00", "200.00", "12.50", "******", "2.32", " 384400"}},
      {"Moon later row",
       TargetKind::Moon,
       true,
       Values(90, 10, 200, 12.5, 356000.04, -0.0004, -12.3456),
       {"90.00", "10.00", "200.00", "12.50", "-12.346", "-0.00", " 356000"}},
      {"Moon small shift",
       TargetKind::Moon,
       true,
       Values(90, 10, 200, 12.5, 1234.6, 0, 0.0004),
       {"90.00", "10.00", "200.00", "12.50", "0.000", "0.00", "   1235"}},
      // Cells never pass 10 characters.
      {"cut",
       TargetKind::Moon,
       true,
       Values(1e12, -1e12, 1e9, 0, 1e15, 123456789.5, 1234567.891),
       {"1000000000", "-100000000", "1000000000", "0.00", "1234567.89", "123456789.", "1000000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TrackRowCells got = TrackRowCellTexts(c.target, c.values, c.shiftValid);
    EXPECT_EQ(got.Azimut, c.cells.Azimut);
    EXPECT_EQ(got.Elevation, c.cells.Elevation);
    EXPECT_EQ(got.Gha, c.cells.Gha);
    EXPECT_EQ(got.Dec, c.cells.Dec);
    EXPECT_EQ(got.Shift, c.cells.Shift);
    EXPECT_EQ(got.Attenuation, c.cells.Attenuation);
    EXPECT_EQ(got.Distance, c.cells.Distance);
  }
  // A target without computed rows gets empty texts rather than stars, even with nonzero values
  // and a valid shift.
  const TrackRowCells none = TrackRowCellTexts(TargetKind::FixedPoint, Values(1, 2, 3, 4, 5, 6, 7), true);
  EXPECT_EQ(none.Azimut, "");
  EXPECT_EQ(none.Distance, "");
}

class ComputeTrackTargetTest : public testing::Test {
 protected:
  void SetUp() override {
    station.QthLatitude = 46.7292;
    station.QthLongitude = -11.625;
    // Right ascension is written as hours:minutes:seconds, declination as degrees:minutes. The
    // tests below rely on the latter: 58:49.00 is 58 + 49/60 = 58.816667 degrees, and 40:29.00 is
    // 40.483333.
    station.CassiopeiaRa = "23:23:00";
    station.CassiopeiaDec = "58:49.00";
    station.CygnusRa = "19:59:00";
    station.CygnusDec = "40:29.00";
    // Must be nonzero for the Moon, since a band of 0 makes ComputeTrackTarget return false.
    station.MoonBand = 1296;
  }
  StationState station;
  // Time counts in days, so this lies a quarter of a day past the date's day number, and seconds
  // must be divided by 86400 before they are added or subtracted.
  const double utc = static_cast<double>(DayNumberFromDate(2026, 12, 15)) + 0.25;
};

TEST_F(ComputeTrackTargetTest, RunsTheMarkedTargetsComputation) {
  station.TargetKind = TargetKind::Cygnus;
  TrackResult r;
  ASSERT_TRUE(ComputeTrackTarget(station, utc, 120, 0, r));
  // The two sources have different declinations, so this value proves which one was computed
  // although r is reused between calls.
  EXPECT_NEAR(r.Declination, 40.483333, 1e-6);
  station.TargetKind = TargetKind::Cassiopeia;
  ASSERT_TRUE(ComputeTrackTarget(station, utc, 120, 0, r));
  EXPECT_NEAR(r.Declination, 58.816667, 1e-6);
  station.TargetKind = TargetKind::Sun;
  ASSERT_TRUE(ComputeTrackTarget(station, utc, 120, 0, r));
  EXPECT_EQ(r.Distance, 149600055.0);

  // The Moon takes the interval in seconds and the previous centre distance.
  station.TargetKind = TargetKind::Moon;
  TrackResult first, viaRow, direct;
  // The earlier row lies exactly one 120-second interval back. It has no predecessor, hence the
  // previous distance of 0; its own centre distance then feeds the next call.
  ASSERT_TRUE(ComputeTrackTarget(station, utc - 120 / 86400.0, 120, 0, first));
  ASSERT_TRUE(ComputeTrackTarget(station, utc, 120, first.MoonCentreDistance, viaRow));
  // MoonEphemeris takes the interval in minutes, so 120 seconds becomes 2.0, and it expects
  // longitude before latitude. With equal inputs the results must match exactly.
  MoonEphemeris(1296, utc, 2.0, station.QthLongitude, station.QthLatitude, first.MoonCentreDistance, direct);
  EXPECT_EQ(viaRow.Shift, direct.Shift);
  EXPECT_EQ(viaRow.Azimuth, direct.Azimuth);
}

TEST_F(ComputeTrackTargetTest, OtherTargetsLeaveTheResultAlone) {
  TrackResult r;
  // A marker value: it is checked once at the end, after all the refused calls have had the chance
  // to overwrite it.
  r.Azimuth = 42;
  for (TargetKind k :
       {TargetKind::None, TargetKind::FixedPoint, TargetKind::WinOrbit, TargetKind::ParkPosition}) {
    station.TargetKind = k;
    EXPECT_FALSE(ComputeTrackTarget(station, utc, 120, 0, r));
  }
  station.TargetKind = TargetKind::Moon;
  station.MoonBand = 0;
  EXPECT_FALSE(ComputeTrackTarget(station, utc, 120, 0, r));
  EXPECT_EQ(r.Azimuth, 42);
}

// The model choice: classic by default and bit for bit the old dispatcher; precise runs
// the ERFA computations with the station figures and needs no previous row.
TEST_F(ComputeTrackTargetTest, TheModelChoosesTheComputation) {
  AstronomySettings precise;
  precise.Model = AstronomyModel::Precise;
  precise.Height = 1500;
  precise.Dut1 = -0.3;
  for (TargetKind k : {TargetKind::Sun, TargetKind::Cassiopeia, TargetKind::Cygnus, TargetKind::Moon}) {
    SCOPED_TRACE(TargetKindName(k));
    station.TargetKind = k;
    TrackResult classic, viaDefault, viaPrecise, direct;
    // The same previous distance goes into both classic calls, because the Moon's classic shift
    // depends on it.
    ASSERT_TRUE(ComputeTrackTarget(station, utc, 120, 384000, classic));
    ASSERT_TRUE(ComputeTrackTarget(station, AstronomySettings{}, utc, 120, 384000, viaDefault));
    // Comparing bytes is stricter than comparing doubles, as 0.0 and -0.0 differ here. It also
    // covers any padding, so keep that in mind when adding members to TrackResult.
    EXPECT_EQ(std::memcmp(&classic, &viaDefault, sizeof classic), 0);

    ASSERT_TRUE(ComputeTrackTarget(station, precise, utc, 120, 384000, viaPrecise));
    const double lon = station.QthLongitude, lat = station.QthLatitude;
    switch (k) {
      case TargetKind::Sun: ASSERT_TRUE(PreciseSun(utc, lon, lat, precise, direct)); break;
      case TargetKind::Cassiopeia:
        ASSERT_TRUE(
            PreciseSource(station.CassiopeiaRa, station.CassiopeiaDec, utc, lon, lat, precise, direct));
        break;
      case TargetKind::Cygnus:
        ASSERT_TRUE(PreciseSource(station.CygnusRa, station.CygnusDec, utc, lon, lat, precise, direct));
        break;
      // Only the Moon reaches the default branch, because the loop passes just four kinds. A kind
      // added to the loop needs its own case.
      default: ASSERT_TRUE(PreciseMoon(station.MoonBand, utc, lon, lat, precise, direct)); break;
    }
    EXPECT_EQ(std::memcmp(&viaPrecise, &direct, sizeof direct), 0);
  }
  // The precise Moon's shift does not depend on the interval or a previous row.
  station.TargetKind = TargetKind::Moon;
  TrackResult a, b;
  ASSERT_TRUE(ComputeTrackTarget(station, precise, utc, 120, 0, a));
  // Both the interval and the previous distance differ from the call before, so an equal shift
  // shows that neither one enters it.
  ASSERT_TRUE(ComputeTrackTarget(station, precise, utc, 30, 370000, b));
  EXPECT_EQ(a.Shift, b.Shift);
  EXPECT_TRUE(ShiftNeedsPreviousRow(AstronomyModel::Classic));
  EXPECT_FALSE(ShiftNeedsPreviousRow(AstronomyModel::Precise));
  // No band, other targets: nothing computed.
  station.MoonBand = 0;
  EXPECT_FALSE(ComputeTrackTarget(station, precise, utc, 120, 0, a));
  station.TargetKind = TargetKind::FixedPoint;
  EXPECT_FALSE(ComputeTrackTarget(station, precise, utc, 120, 0, a));
}

}  // namespace
}  // namespace zabs
