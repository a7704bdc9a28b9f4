// SPDX-License-Identifier: GPL-3.0-or-later
// The sky view's state from the station record: the antenna in the sky's frame, the
// paths cut at the horizon, the Moon's day with a DX station, and the minute's cache
// that must give exactly what a fresh computation gives.

#include "sky/SkyViewModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "CommaLocale.h"
#include "astro/AstroMath.h"
#include "astro/EmeFigures.h"
#include "common/NumberText.h"
#include "astro/LocatorPosition.h"

namespace zabs {
namespace {

constexpr double kMinute = 1.0 / 1440.0;

double At(int year, int month, int day, double hours) {
  return static_cast<double>(DayNumberFromDate(year, month, day)) + hours / 24.0;
}

SkyViewInput Input(const char* locator, const char* dxLocator) {
  SkyViewInput in = SkyInputAt(locator);
  in.Eme.DxLocator = dxLocator;
  return in;
}

const FigureRow* Figure(const SkyViewState& s, const std::string& label) {
  for (const FigureRow& r : s.Figures) {
    if (r.Label == label) return &r;
  }
  return nullptr;
}

TEST(SkyViewModel, AntennaTargetAndLimitsInTheSkysFrame) {
  SkyViewInput in = Input("JO62QM", "");
  StationState& s = in.Station;
  s.AzOffset = 5;
  s.ElOffset = -2;
  s.AzActual = 200;
  s.ElActual = 359;  // an encoder's reading for a degree below its zero
  s.AzTarget = 120;
  s.ElTarget = 30;
  s.TargetKind = TargetKind::FixedPoint;
  s.TrackingActive = true;
  in.TargetShown = true;
  in.Limits = AntennaLimits{-10, 370, 0, 85};
  SkyViewModel model;
  const SkyViewState& state = model.Update(in, At(2026, 12, 15, 18.0));
  EXPECT_TRUE(state.Antenna.Shown);
  EXPECT_NEAR(state.Antenna.Direction.Azimuth, 195, 1e-9);
  EXPECT_NEAR(state.Antenna.Direction.Elevation, 1, 1e-9);
  EXPECT_EQ(state.Target, (SkyMarker{true, {120, 30}}));
  EXPECT_EQ(state.TargetName, "Fixpoint");
  EXPECT_TRUE(state.Tracking);
  EXPECT_EQ(state.Park, (SkyMarker{true, {180, 45}}));
  EXPECT_EQ(state.ElevationStop, -5);
  EXPECT_EQ(state.Limits, (SkyLimits{-15, 365, 2, 87}));

  in.TargetShown = false;
  in.AntennaKnown = false;
  in.Limits.reset();
  const SkyViewState& hidden = model.Update(in, At(2026, 12, 15, 18.0));
  EXPECT_FALSE(hidden.Antenna.Shown);
  EXPECT_FALSE(hidden.Target.Shown);
  EXPECT_EQ(hidden.TargetName, "");
  EXPECT_FALSE(hidden.Tracking);
  EXPECT_FALSE(hidden.Limits.has_value());
}

TEST(SkyViewModel, PathsAboveTheHorizonWithHourTicks) {
  const SkyViewInput in = Input("JO62QM", "");
  const double now = At(2026, 12, 15, 18.0) + 25.0 / 86400.0;
  SkyViewModel model;
  const SkyViewState& state = model.Update(in, now);
  EXPECT_EQ(state.Utc, WholeMinute(now));
  EXPECT_EQ(state.TimeText, "2026-12-15 18:00 UTC");
  ASSERT_EQ(state.Bodies.size(), 4u);
  for (const SkyBodyView& body : state.Bodies) {
    SCOPED_TRACE(body.Name);
    ASSERT_TRUE(body.Computed);
    const auto now = BodyEphemeris(body.Body, in.Station, in.Astronomy).Direction(state.Utc);
    EXPECT_EQ(body.Now, *now);
    for (const auto& stretch : body.Path) {
      ASSERT_GE(stretch.size(), 2u);
      for (const SkyDirection& d : stretch) EXPECT_GE(d.Elevation, 0.0);
    }
    // A stretch that starts or ends inside the 12 hours does so on the horizon.
    for (std::size_t i = 0; i < body.Path.size(); ++i) {
      if (i > 0 || body.Now.Elevation < 0) {
        EXPECT_EQ(body.Path[i].front().Elevation, 0.0);
      }
      if (i + 1 < body.Path.size()) {
        EXPECT_EQ(body.Path[i].back().Elevation, 0.0);
      }
    }
    for (const SkyHourTick& tick : body.Ticks) EXPECT_GE(tick.Direction.Elevation, 0.0);
  }
  // Cassiopeia A is circumpolar in Berlin: one path, 12 hour ticks "19" to "06".
  const SkyBodyView& cas = state.Bodies[2];
  ASSERT_EQ(cas.Path.size(), 1u);
  ASSERT_EQ(cas.Ticks.size(), 12u);
  EXPECT_EQ(cas.Ticks.front().Label, "19");
  EXPECT_EQ(cas.Ticks.back().Label, "06");
  // The Sun has set at 18:00 in December and rises after 06:00: nothing drawn.
  const SkyBodyView& sun = state.Bodies[1];
  EXPECT_LT(sun.Now.Elevation, 0);
  EXPECT_TRUE(sun.Path.empty());
  EXPECT_TRUE(sun.Ticks.empty());
}

TEST(SkyViewModel, MoonDayWithADxStation) {
  const double now = At(2026, 12, 15, 12.0);
  SkyViewInput in = Input("JO62QM", "FN42KK");
  in.Eme.MinElevation = 10;
  SkyViewModel model;
  const SkyViewState& state = model.Update(in, now);
  const MoonDayView& day = state.MoonDay;
  EXPECT_EQ(day.Now, now);
  EXPECT_NEAR(day.To - day.Now, 1.0, 1e-9);
  EXPECT_NEAR(day.Now - day.From, 2.0 / 24.0, 1e-9);
  EXPECT_EQ(day.DxName, "DX FN42KK");
  ASSERT_FALSE(day.Ours.empty());
  EXPECT_EQ(day.Ours.front().Utc, day.From);
  EXPECT_EQ(day.Ours.back().Utc, day.To);

  // The shaded windows are where both stations' own scans are above 10 degrees.
  const BodyEphemeris ours(SkyBody::Moon, in.Station, in.Astronomy);
  const BodyEphemeris dx(SkyBody::Moon, DxStationState(in.Station, *LocatorToPosition("FN42KK")),
                         DxAstronomy(in.Astronomy));
  auto elevation = [](const BodyEphemeris& b) {
    return ElevationAt([&b](double t) { return std::optional<double>(b.Direction(t)->Elevation); });
  };
  const auto common = IntersectWindows(ScanElevation(elevation(ours), now, now + 1, 10).Above,
                                       ScanElevation(elevation(dx), now, now + 1, 10).Above);
  ASSERT_FALSE(common.empty());
  EXPECT_EQ(day.Common, common);
  for (const TimeWindow& w : day.Common) {
    for (double t = w.Start + kMinute; t < w.End; t += 10 * kMinute) {
      EXPECT_GE(ours.Direction(t)->Elevation, 10);
      EXPECT_GE(dx.Direction(t)->Elevation, 10);
    }
  }
  ASSERT_EQ(day.Lines.size(), 3u);
  EXPECT_EQ(day.Lines[0].rfind("Moon ", 0), 0u) << day.Lines[0];
  EXPECT_EQ(day.Lines[1].rfind("DX FN42KK Moon ", 0), 0u) << day.Lines[1];
  EXPECT_EQ(day.Lines[2], CommonMoonText(common, 24) + " (both above 10.0\u00B0)");

  // The figures: our Moon now and what the DX station hears of our echo.
  ASSERT_NE(Figure(state, "Echo Doppler 1296 MHz"), nullptr);
  ASSERT_NE(Figure(state, "DX FN42KK hears"), nullptr);
  ASSERT_NE(Figure(state, "DX FN42KK Moon el."), nullptr);
  const auto echo = *MoonEchoAt(in.Station, in.Astronomy, 1296, now);
  EXPECT_EQ(Figure(state, "Echo delay")->Value, FormatFixed(EchoDelayMs(echo.Distance), 0) + " ms");

  // Without a DX station: only our curve, no shading, and the way to set one.
  in.Eme.DxLocator.clear();
  const SkyViewState& alone = model.Update(in, now);
  EXPECT_TRUE(alone.MoonDay.Dx.empty());
  EXPECT_TRUE(alone.MoonDay.Common.empty());
  EXPECT_EQ(alone.MoonDay.Lines.back(), "No DX station (Config > DX Locator)");
  EXPECT_EQ(Figure(alone, "DX FN42KK hears"), nullptr);
  // Without a band: no Doppler, and where to choose one.
  in.Station.MoonBand = 0;
  EXPECT_EQ(Figure(model.Update(in, now), "Echo Doppler")->Value, "no band (Track > Moon)");
}

// The figures panel: the Moon's own rows as they have always been, then the figures
// EME operators compare, each the value EmeFigures gives for the minute: the rates
// and spreads only with a band, the DX rows only with a DX station. Under a locale
// with decimal commas the texts keep their points.
TEST(SkyViewModel, FiguresPanelRowsFollowTheBandAndTheDxStation) {
  struct Case {
    const char* name;
    const char* dx;
    std::uint16_t band;
    std::vector<std::string> labels;
  };
  const std::vector<std::string> moon = {"Azimuth", "Elevation", "Distance", "Echo delay", "Extra path loss"};
  auto with = [&moon](std::vector<std::string> more) {
    std::vector<std::string> all = moon;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const Case cases[] = {
      {"DX station on 1296", "FN42KK", 1296,
       with({"Echo Doppler 1296 MHz", "DX FN42KK Moon el.", "DX FN42KK hears", "Doppler rate",
             "DX FN42KK Doppler rate", "Libration spread", "DX FN42KK libration spread",
             "Polarisation offset", "Sun distance", "Declination"})},
      {"alone on 24048", "", 24048,
       with({"Echo Doppler 24048 MHz", "Doppler rate", "Libration spread", "Sun distance", "Declination"})},
      {"DX station, no band", "FN42KK", 0,
       with({"Echo Doppler", "DX FN42KK Moon el.", "Polarisation offset", "Sun distance", "Declination"})},
  };
  const double now = At(2026, 12, 15, 12.0);
  test::CommaLocale german;
  ASSERT_TRUE(german.Active()) << test::kCommaLocaleMissing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkyViewInput in = Input("JO62QM", c.dx);
    in.Station.MoonBand = c.band;
    SkyViewModel model;
    const SkyViewState& state = model.Update(in, now);
    std::vector<std::string> labels;
    for (const FigureRow& r : state.Figures) labels.push_back(r.Label);
    EXPECT_EQ(labels, c.labels);

    EmeQuery q = EmeQueryOf(in.Station, in.Astronomy, in.Eme);
    q.Band = c.band != 0 ? c.band : 1296;
    const auto f = ComputeEmeFigures(q, now);
    ASSERT_TRUE(f);
    // Each value read back (its unit cut off) is the figure to its last decimal.
    auto value = [&state](const std::string& label, const std::string& unit) {
      const FigureRow* row = Figure(state, label);
      if (row == nullptr) return std::optional<double>();
      EXPECT_EQ(row->Value.size() > unit.size() ? row->Value.substr(row->Value.size() - unit.size()) : "",
                unit)
          << row->Value;
      EXPECT_EQ(row->Value.find(','), std::string::npos) << row->Value;
      return ParseStrictNumber(row->Value.substr(0, row->Value.size() - unit.size()));
    };
    const std::string deg = "\u00B0";
    const struct {
      const char* label;
      std::string unit;
      std::optional<double> figure;
      double within;
    } values[] = {
        {"Doppler rate", " Hz/s", f->Ours.DopplerRateHzS, 5e-4},
        {"DX FN42KK Doppler rate", " Hz/s", f->Dx ? std::optional(f->Dx->DopplerRateHzS) : std::nullopt,
         5e-4},
        {"Libration spread", " Hz", f->Ours.LibrationSpreadHz, 0.05},
        {"DX FN42KK libration spread", " Hz", f->Dx ? std::optional(f->Dx->LibrationSpreadHz) : std::nullopt,
         0.05},
        {"Polarisation offset", deg, f->PolarisationOffset, 0.05},
        {"Sun distance", deg, f->SunDistance, 0.05},
        {"Declination", deg, f->Declination, 0.05},
    };
    for (const auto& v : values) {
      const bool shown = std::find(c.labels.begin(), c.labels.end(), v.label) != c.labels.end();
      if (!shown) continue;
      SCOPED_TRACE(v.label);
      const auto read = value(v.label, v.unit);
      ASSERT_TRUE(read && v.figure);
      EXPECT_NEAR(*read, *v.figure, v.within);
    }
    EXPECT_FALSE(Figure(state, "Sun distance")->Warning);
  }
}

// Near new Moon the Sun's distance is under the threshold the figures use: the row
// says so and is marked for the eye; a day later neither.
TEST(SkyViewModel, TheSunNearTheMoonIsAWarning) {
  SkyViewInput in = Input("JO62QM", "");
  SkyViewModel model;
  const double newMoon = At(2026, 12, 9, 12.0);
  const auto f = ComputeEmeFigures(EmeQueryOf(in.Station, in.Astronomy, in.Eme), newMoon);
  ASSERT_TRUE(f && f->SunWarning);
  const FigureRow* near = Figure(model.Update(in, newMoon), "Sun distance");
  ASSERT_NE(near, nullptr);
  EXPECT_TRUE(near->Warning);
  EXPECT_EQ(near->Value, FormatFixed(f->SunDistance, 1) + "\u00B0 (under 15.0\u00B0)");
  const FigureRow* far = Figure(model.Update(in, At(2026, 12, 15, 12.0)), "Sun distance");
  ASSERT_NE(far, nullptr);
  EXPECT_FALSE(far->Warning);
  EXPECT_EQ(far->Value.find("under"), std::string::npos);
}

// The caption names the model that computes: the precise one where the JPL file
// cannot serve (here a path with nothing at it).
TEST(SkyViewModel, ModelTextNamesTheModelInForce) {
  struct Case {
    AstronomyModel model;
    const char* jplFile;
    const char* text;
  };
  const Case cases[] = {
      {AstronomyModel::Classic, kDefaultJplFile, "classic model"},
      {AstronomyModel::Precise, kDefaultJplFile, "precise model"},
      {AstronomyModel::Jpl, kDefaultJplFile, "JPL model"},
      {AstronomyModel::Jpl, "/nonexistent/zentavor-test/JPLEPH", "precise model"},
  };
  // One model through the cases at the same minute: another file is another
  // computation, never the kept one.
  SkyViewModel model;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SkyViewInput in = Input("JO62QM", "");
    in.Astronomy.Model = c.model;
    in.Astronomy.JplFile = c.jplFile;
    EXPECT_EQ(model.Update(in, At(2026, 12, 15, 13.0)).ModelText, c.text);
  }
}

TEST(SkyViewModel, TheMinutesCacheGivesWhatAFreshComputationGives) {
  for (AstronomyModel m : {AstronomyModel::Classic, AstronomyModel::Precise}) {
    SCOPED_TRACE(m == AstronomyModel::Classic ? "classic" : "precise");
    SkyViewInput in = Input("JO62QM", "FN42KK");
    in.Astronomy.Model = m;
    const double start = At(2026, 12, 15, 13.0) + 7.3 * kMinute;
    SkyViewModel kept;
    SkyViewState first = kept.Update(in, start);
    const std::int64_t cold = kept.Computations();

    // The same minute again, the antenna turned: only the antenna changes, nothing is
    // computed.
    in.Station.AzActual = 42;
    const SkyViewState& again = kept.Update(in, start + 20.0 / 86400.0);
    EXPECT_EQ(kept.Computations(), cold);
    EXPECT_NE(again, first);
    first.Antenna = again.Antenna;
    EXPECT_EQ(again, first);

    // Minute by minute for an hour and a half: each minute computes a few new
    // positions, and the state is exactly that of a fresh model.
    std::int64_t before = kept.Computations();
    for (int minute = 1; minute <= 90; ++minute) {
      const double t = start + minute * kMinute;
      const SkyViewState& step = kept.Update(in, t);
      EXPECT_LT(kept.Computations() - before, cold / 4) << minute;
      before = kept.Computations();
      if (minute % 30 == 0) {
        SkyViewModel fresh;
        EXPECT_EQ(step, fresh.Update(in, t)) << minute;
      }
    }
    // A new DX station starts afresh.
    in.Eme.DxLocator = "PM95VQ";
    SkyViewModel fresh;
    EXPECT_EQ(kept.Update(in, start + 91 * kMinute), fresh.Update(in, start + 91 * kMinute));
  }
}

}  // namespace
}  // namespace zabs
