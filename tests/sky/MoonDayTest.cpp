// SPDX-License-Identifier: GPL-3.0-or-later
// Rise, set and the spans above an elevation: found from ten-minute samples and
// refined, checked against analytic curves and against a dense scan of the real Moon
// for fixed instants (a mid-latitude station, a polar station whose Moon never sets,
// one where it never rises, and a day whose Moon only grazes the horizon).

#include "sky/MoonDay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/AstroMath.h"
#include "common/NumberText.h"
#include "astro/LocatorPosition.h"
#include "sky/SkyBodies.h"

namespace zabs {
namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr double kSecond = 1.0 / 86400.0;

double At(int year, int month, int day, double hours) {
  return static_cast<double>(DayNumberFromDate(year, month, day)) + hours / 24.0;
}

StationState StationAt(double latitude, double longitudeWest) {
  StationState s;
  s.QthLatitude = latitude;
  s.QthLongitude = longitudeWest;
  return s;
}

// The passages of `f` through `threshold` by a plain scan every `step`, each placed by
// linear interpolation between the two samples around it.
std::vector<ElevationCrossing> DenseCrossings(const ElevationAt& f, double start, double end,
                                              double threshold, double step) {
  std::vector<ElevationCrossing> found;
  double t0 = start, e0 = *f(start);
  for (double t1 = start + step; t0 < end; t1 += step) {
    t1 = std::min(t1, end);
    const double e1 = *f(t1);
    if ((e0 >= threshold) != (e1 >= threshold)) {
      found.push_back({t0 + (threshold - e0) / (e1 - e0) * (t1 - t0), e1 >= threshold});
    }
    t0 = t1;
    e0 = e1;
  }
  return found;
}

// --- analytic curves ---

// A sine of 30 degrees amplitude and a day's period, rising through 0 at `rise`.
ElevationAt Sine(double rise) {
  return [rise](double t) { return std::optional<double>(30.0 * std::sin(2 * M_PI * (t - rise))); };
}
// A parabola with its vertex at `peak` degrees at `when`, curving by 0.05 degree per
// minute squared: a graze of the threshold when `peak` is just above or below it.
ElevationAt Parabola(double when, double peak, double curvature) {
  return [=](double t) {
    const double minutes = (t - when) / kMinute;
    return std::optional<double>(peak + curvature * minutes * minutes);
  };
}

TEST(MoonDayScan, AnalyticCurves) {
  const double start = At(2026, 3, 10, 0.0) + 7 * kMinute;  // not on the grid
  const double end = start + 1.0;
  // Between two grid samples, 3 minutes after one of them.
  const double between = At(2026, 3, 10, 11.0) + 3 * kMinute;
  struct Case {
    const char* name;
    ElevationAt f;
    double threshold;
    std::vector<ElevationCrossing> want;
  };
  const double halfWidth = std::sqrt(0.01 / 0.05) * kMinute;  // where 0.01 − 0.05·m² = 0
  const Case cases[] = {
      {"sine: rise and set", Sine(start + 0.1234), 0.0, {{start + 0.1234, true}, {start + 0.6234, false}}},
      {"sine above 20 degrees",
       Sine(start + 0.1234),
       20.0,
       {{start + 0.1234 + std::asin(2.0 / 3.0) / (2 * M_PI), true},
        {start + 0.6234 - std::asin(2.0 / 3.0) / (2 * M_PI), false}}},
      {"sine up at the start", Sine(start - 0.25), 0.0, {{start + 0.25, false}, {start + 0.75, true}}},
      {"graze 0.01 degree above, 54 s long",
       Parabola(between, 0.01, -0.05),
       0.0,
       {{between - halfWidth, true}, {between + halfWidth, false}}},
      {"graze 0.01 degree short", Parabola(between, -0.01, -0.05), 0.0, {}},
      {"dip 0.01 degree below 5",
       Parabola(between, 4.99, 0.05),
       5.0,
       {{between - halfWidth, false}, {between + halfWidth, true}}},
      {"always above", Parabola(between, 10, 0.001), 0.0, {}},
      {"never above", Parabola(between, -1, -0.001), 0.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ElevationDay day = ScanElevation(c.f, start, end, c.threshold);
    ASSERT_EQ(day.Crossings.size(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_NEAR(day.Crossings[i].Utc, c.want[i].Utc, 0.5 * kSecond) << i;
      EXPECT_EQ(day.Crossings[i].Rising, c.want[i].Rising) << i;
    }
    // The spans above agree with the passages and with the curve itself.
    for (const TimeWindow& w : day.Above) {
      EXPECT_GE(*c.f(0.5 * (w.Start + w.End)), c.threshold);
      EXPECT_EQ(w.OpenStart, w.Start == start);
      EXPECT_EQ(w.OpenEnd, w.End == end);
    }
  }
}

TEST(MoonDayScan, HighestPointIsRefinedBetweenSamples) {
  const double start = At(2026, 3, 10, 0.0);
  const double peakAt = start + 0.4 + 4 * kMinute;
  const ElevationDay day = ScanElevation(Parabola(peakAt, 41.25, -0.01), start, start + 1.0, 0.0);
  ASSERT_TRUE(day.Highest.has_value());
  EXPECT_NEAR(day.Highest->Utc, peakAt, 2 * kSecond);
  EXPECT_NEAR(day.Highest->Elevation, 41.25, 1e-4);
}

TEST(MoonDayScan, ModelThatCannotComputeGivesNothing) {
  const ElevationAt none = [](double) { return std::optional<double>(); };
  const ElevationDay day = ScanElevation(none, 46000.0, 46001.0, 0.0);
  EXPECT_TRUE(day.Samples.empty());
  EXPECT_TRUE(day.Crossings.empty());
  EXPECT_TRUE(day.Above.empty());
  EXPECT_FALSE(day.Highest.has_value());
  EXPECT_EQ(MoonEventsText("Moon", day, 24), "Moon: not computed");
}

TEST(MoonDayScan, SamplesOnTheTenMinuteGrid) {
  const double start = At(2026, 3, 10, 0.0) + 7.5 * kMinute;
  const std::vector<double> t = ScanInstants(start, start + 1.0);
  ASSERT_EQ(t.size(), 146u);  // start, 144 grid instants, end
  EXPECT_EQ(t.front(), start);
  EXPECT_EQ(t.back(), start + 1.0);
  EXPECT_NEAR(t[1], At(2026, 3, 10, 0.0) + 10 * kMinute, 1e-9);
  for (std::size_t i = 1; i + 2 < t.size(); ++i) EXPECT_NEAR(t[i + 1] - t[i], 10 * kMinute, 1e-9);
  EXPECT_EQ(ScanInstants(start, start), std::vector<double>{start});
}

// The real Moon against a scan every 20 s, at elevation 0 and at 5 degrees.
TEST(MoonDayScan, RealMoonAgainstADenseScan) {
  struct Case {
    const char* name;
    double start;
    double latitude, longitudeWest;
    AstronomyModel model;
    int horizonCrossings;  // at elevation 0; -1: not fixed by the case
    bool alwaysUp, neverUp;
  };
  const auto berlin = *LocatorToPosition("JO62QM");
  const Case cases[] = {
      {"Berlin, classic", At(2026, 1, 7, 12.0), berlin.Latitude, berlin.Longitude, AstronomyModel::Classic, 2,
       false, false},
      {"Berlin, precise", At(2026, 1, 7, 12.0), berlin.Latitude, berlin.Longitude, AstronomyModel::Precise, 2,
       false, false},
      {"80 N: the Moon never sets", At(2026, 1, 1, 0.0), 80, 345, AstronomyModel::Classic, 0, true, false},
      {"80 S: the Moon never rises", At(2026, 1, 1, 0.0), -80, 345, AstronomyModel::Classic, 0, false, true},
      {"80 N: the Moon grazes the horizon", At(2026, 1, 10, 0.0), 80, 345, AstronomyModel::Classic, 2, false,
       false},
      {"Sydney, precise", At(2026, 6, 1, 3.0), -33.87, 208.79, AstronomyModel::Precise, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstronomySettings astronomy;
    astronomy.Model = c.model;
    const BodyEphemeris moon(SkyBody::Moon, StationAt(c.latitude, c.longitudeWest), astronomy);
    const ElevationAt f = [&moon](double t) {
      const auto d = moon.Direction(t);
      return d ? std::optional<double>(d->Elevation) : std::nullopt;
    };
    for (double threshold : {0.0, 5.0}) {
      SCOPED_TRACE(FormatFixed(threshold, 1));
      const ElevationDay day = ScanElevation(f, c.start, c.start + 1.0, threshold);
      const auto dense = DenseCrossings(f, c.start, c.start + 1.0, threshold, 20 * kSecond);
      ASSERT_EQ(day.Crossings.size(), dense.size());
      for (std::size_t i = 0; i < dense.size(); ++i) {
        // Linear interpolation over 20 s is good to well under a second, except on
        // the graze, where the curve's bend over those 20 s counts.
        EXPECT_NEAR(day.Crossings[i].Utc, dense[i].Utc, 3 * kSecond) << i;
        EXPECT_EQ(day.Crossings[i].Rising, dense[i].Rising) << i;
      }
      if (threshold == 0.0 && c.horizonCrossings >= 0) {
        EXPECT_EQ(static_cast<int>(day.Crossings.size()), c.horizonCrossings);
      }
      if (c.alwaysUp) {
        ASSERT_EQ(day.Above.size(), 1u);
        EXPECT_TRUE(day.Above[0].OpenStart && day.Above[0].OpenEnd);
      }
      if (c.neverUp) {
        EXPECT_TRUE(day.Above.empty());
      }
    }
  }
}

TEST(MoonDayScan, AMinuteLaterTheMemoRefinesOnlyWhatIsNew) {
  const auto berlin = *LocatorToPosition("JO62QM");
  const BodyEphemeris moon(SkyBody::Moon, StationAt(berlin.Latitude, berlin.Longitude), AstronomySettings{});
  int calls = 0;
  const ElevationAt f = [&](double t) {
    ++calls;
    return std::optional<double>(moon.Direction(t)->Elevation);
  };
  const double start = At(2026, 1, 7, 12.0) + 3 * kMinute;
  CrossingMemo memo;
  ScanElevation(f, start, start + 1.0, 5.0, &memo);
  EXPECT_GT(memo.Size(), 0u);
  calls = 0;
  const ElevationDay remembered = ScanElevation(f, start + kMinute, start + 1.0 + kMinute, 5.0, &memo);
  const int withMemo = calls;
  calls = 0;
  const ElevationDay fresh = ScanElevation(f, start + kMinute, start + 1.0 + kMinute, 5.0);
  EXPECT_EQ(remembered, fresh);
  EXPECT_LE(withMemo, calls - 11);  // at least one bracket's bisection (11 halvings) saved
  memo.ForgetBefore(start + 2.0);
  EXPECT_EQ(memo.Size(), 0u);
}

TEST(MoonDayWindows, FromCrossingsAndShared) {
  const double s = 100.0, e = 101.0;
  struct FromCase {
    const char* name;
    bool aboveAtStart;
    std::vector<ElevationCrossing> crossings;
    std::vector<TimeWindow> want;
  };
  const FromCase fromCases[] = {
      {"rise and set", false, {{100.2, true}, {100.6, false}}, {{100.2, 100.6, false, false}}},
      {"up at start, sets, rises",
       true,
       {{100.3, false}, {100.8, true}},
       {{s, 100.3, true, false}, {100.8, e, false, true}}},
      {"up all along", true, {}, {{s, e, true, true}}},
      {"down all along", false, {}, {}},
      {"a set while down is ignored", false, {{100.1, false}, {100.2, true}}, {{100.2, e, false, true}}},
  };
  for (const FromCase& c : fromCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowsFromCrossings(c.aboveAtStart, c.crossings, s, e), c.want);
  }

  struct SharedCase {
    const char* name;
    std::vector<TimeWindow> a, b, want;
  };
  const SharedCase sharedCases[] = {
      {"overlap",
       {{100.1, 100.5, false, false}},
       {{100.3, 100.9, false, false}},
       {{100.3, 100.5, false, false}}},
      {"one inside the other",
       {{s, e, true, true}},
       {{100.3, 100.4, false, false}},
       {{100.3, 100.4, false, false}}},
      {"both open at the start",
       {{s, 100.4, true, false}},
       {{s, 100.2, true, false}},
       {{s, 100.2, true, false}}},
      {"open at the start only in one",
       {{s, 100.4, true, false}},
       {{100.1, 100.2, false, false}},
       {{100.1, 100.2, false, false}}},
      {"both open at the end",
       {{100.5, e, false, true}},
       {{100.7, e, false, true}},
       {{100.7, e, false, true}}},
      {"touching is not sharing", {{100.1, 100.3, false, false}}, {{100.3, 100.5, false, false}}, {}},
      {"two windows across one",
       {{100.1, 100.2, false, false}, {100.6, 100.8, false, false}},
       {{100.15, 100.7, false, false}},
       {{100.15, 100.2, false, false}, {100.6, 100.7, false, false}}},
      {"none", {}, {{s, e, true, true}}, {}},
  };
  for (const SharedCase& c : sharedCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IntersectWindows(c.a, c.b), c.want);
    EXPECT_EQ(IntersectWindows(c.b, c.a), c.want);
  }
}

TEST(MoonDayTexts, ClockAndCommonWindows) {
  const double day = At(2026, 12, 15, 0.0);
  auto hm = [day](int h, int m) { return day + (h * 60 + m) * kMinute; };
  struct ClockCase {
    double utc;
    const char* want;
  };
  const ClockCase clocks[] = {{hm(14, 20) + 29 * kSecond, "14:20"},
                              {hm(14, 20) + 31 * kSecond, "14:21"},
                              {hm(23, 59) + 40 * kSecond, "00:00"},
                              {hm(0, 5), "00:05"},
                              {-0.25, "18:00"}};
  for (const ClockCase& c : clocks) EXPECT_EQ(UtcClockText(c.utc), c.want);

  struct TextCase {
    const char* name;
    std::vector<TimeWindow> windows;
    const char* want;
  };
  const TextCase texts[] = {
      {"one", {{hm(14, 20), hm(21, 5), false, false}}, "Common Moon 14:20\u201321:05 UTC"},
      {"two over midnight",
       {{hm(2, 10), hm(4, 30), false, false}, {hm(22, 0), hm(24, 0) + 3 * 60 * kMinute, false, false}},
       "Common Moon 02:10\u201304:30, 22:00\u201303:00 UTC"},
      {"open at both ends of the day",
       {{hm(9, 0), hm(10, 0), true, false}, {hm(20, 0), hm(24, 0) + 9 * 60 * kMinute, false, true}},
       "Common Moon now until 10:00, again from 20:00 UTC"},
      {"open at the end only",
       {{hm(20, 0), hm(24, 0) + 9 * 60 * kMinute, false, true}},
       "Common Moon from 20:00 UTC"},
      {"always", {{hm(9, 0), hm(33, 0), true, true}}, "Common Moon all the next 24 h"},
      {"none", {}, "No common Moon in the next 24 h"},
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CommonMoonText(c.windows, 24), c.want);
  }
}

TEST(MoonDayTexts, EventsOfAStation) {
  const double start = At(2026, 3, 10, 0.0);
  struct Case {
    const char* name;
    ElevationAt f;
    const char* want;
  };
  const Case cases[] = {
      {"rise, highest, set", Parabola(start + 0.5, 41.25, -0.0004),
       "Moon rise 06:39, highest 41.2\u00B0 at 12:00, set 17:21 UTC"},
      {"up all day", Parabola(start + 0.5, 41.25, -0.00001),
       "Moon up all the next 24 h, highest 41.2\u00B0 at 12:00 UTC"},
      {"setting now, highest after the rise", Sine(start - 0.3),
       "Moon set 04:48, rise 16:48, highest 30.0\u00B0 at 22:48 UTC"},
      {"never up", Parabola(start + 0.5, -3, -0.0001), "Moon below the horizon all the next 24 h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MoonEventsText("Moon", ScanElevation(c.f, start, start + 1.0, 0.0), 24), c.want);
  }
}

}  // namespace
}  // namespace zabs
