// SPDX-License-Identifier: GPL-3.0-or-later
// The figures EME operators compare, against an independent computation of each one
// from its published formula: the Moon of ELP 2000-82B and the Sun of VSOP87
// (oracle/MoonSunFixture.inc) reduced with Meeus's methods (MeeusOracle.h), the
// range rates and accelerations from the vectors, the libration rate from the line
// of sight's turn against the Moon's spin about the pole Cassini's laws give, the
// parallactic angle from Meeus 14.1. Neither ERFA nor the classic series enter it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "MeeusOracle.h"
#include "astro/Ephemeris.h"
#include "astro/EmeFigures.h"
#include "astro/PreciseEphemeris.h"
#include "astro/TrackRow.h"
#include "common/NumberText.h"

namespace zabs {
namespace {

using meeus::Vec;

struct FixtureRow {
  double utc, lat, lon, height;
  double mx, my, mz, mvx, mvy, mvz;
  double earthL, earthB, earthR;
};

const FixtureRow kRows[] = {
#include "oracle/MoonSunFixture.inc"
};

constexpr double kJdOfDateTimeZero = 2415018.5;
constexpr double kOmegaEarth = 7.2921151467e-5;          // rad/s
constexpr double kGmEarthMoon = 398600.4418 + 4902.800;  // km³/s²
constexpr double kGmSun = 1.32712440018e11;              // km³/s²

// TAI − UTC, s, for the fixture's instants (2000 to 2040; 37 s after 2017).
double JdTt(double utc) {
  const double jd = kJdOfDateTimeZero + utc;
  const double steps[][2] = {
      {2453736.5, 33}, {2454832.5, 34}, {2456109.5, 35}, {2457204.5, 36}, {2457754.5, 37}};
  double dat = 32;
  for (const auto& s : steps) {
    if (jd >= s[0]) dat = s[1];
  }
  return jd + (dat + 32.184) / 86400.0;
}

Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Plus(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// One station seen by the oracle at a fixture row's instant.
struct OracleStation {
  double RangeRate;     // km/s
  double RangeAccel;    // km/s²
  double OmegaAcross;   // rad/s
  double Parallactic;   // degrees
  meeus::Horizon Topo;  // geometric direction, degrees
};

struct OracleInstant {
  double T, gast;
  Vec moon, moonVelocity, moonAccel, sun;
  Vec pole;         // the Moon's spin axis, true equator of date
  double spinRadS;  // its rate
  double geocentricDec;
};

OracleInstant Instant(const FixtureRow& row) {
  OracleInstant o{};
  const double jdTt = JdTt(row.utc);
  o.T = meeus::Centuries(jdTt);
  o.gast = meeus::ApparentSiderealTime(kJdOfDateTimeZero + row.utc, jdTt);
  o.moon = meeus::EclipticJ2000ToTrueOfDate({row.mx, row.my, row.mz}, o.T);
  o.moonVelocity = meeus::EclipticJ2000ToTrueOfDate({row.mvx, row.mvy, row.mvz}, o.T);
  const double L = row.earthL * meeus::kRad, B = row.earthB * meeus::kRad, R = row.earthR * meeus::kKmPerAu;
  o.sun = meeus::EclipticJ2000ToTrueOfDate(
      {-R * std::cos(B) * std::cos(L), -R * std::cos(B) * std::sin(L), -R * std::sin(B)}, o.T);
  // The Moon's acceleration relative to the Earth: the two bodies' pull and the
  // Sun's tide.
  const double r = meeus::Norm(o.moon);
  const Vec toSun = o.sun - o.moon;
  const double ds = meeus::Norm(toSun), s = meeus::Norm(o.sun);
  o.moonAccel = Plus((-kGmEarthMoon / (r * r * r)) * o.moon,
                     (kGmSun / (ds * ds * ds)) * toSun - (kGmSun / (s * s * s)) * o.sun);
  // Cassini's laws (Meeus ch. 53): the Moon's equator is inclined I = 1.54242° to the
  // ecliptic, its descending node at the orbit's ascending node Ω, so its north pole
  // lies at ecliptic longitude Ω + 90°, latitude 90° − I. The spin is the rate of the
  // Moon's mean longitude (Meeus 47.1) less the general precession.
  const double T = o.T;
  const double omega = (125.0445479 - 1934.1362891 * T + 0.0020754 * T * T) * meeus::kRad;
  const double I = 1.54242 * meeus::kRad;
  const Vec eclipticPole = {std::sin(I) * std::cos(omega + meeus::kPi / 2),
                            std::sin(I) * std::sin(omega + meeus::kPi / 2), std::cos(I)};
  const meeus::Nutation n = meeus::ShortNutation(T);
  o.pole = meeus::FrameX(eclipticPole, -(meeus::MeanObliquity(T) + n.Eps));
  o.spinRadS = (481267.88123421 - 5029.0966 / 3600.0) / 36525.0 * meeus::kRad / 86400.0;
  o.geocentricDec = std::asin(o.moon.z / r) / meeus::kRad;
  return o;
}

OracleStation Station(const OracleInstant& o, double lat, double lonWest, double height) {
  const double east = -lonWest * meeus::kRad;
  const Vec fixed = meeus::StationEarthFixed(east, lat * meeus::kRad, height);
  const Vec station = meeus::FrameZ(fixed, -o.gast);
  const Vec stationVelocity = {-kOmegaEarth * station.y, kOmegaEarth * station.x, 0};
  const Vec stationAccel = {-kOmegaEarth * kOmegaEarth * station.x, -kOmegaEarth * kOmegaEarth * station.y,
                            0};
  const Vec d = o.moon - station;
  const Vec dv = o.moonVelocity - stationVelocity;
  const Vec da = o.moonAccel - stationAccel;
  const double range = meeus::Norm(d);
  OracleStation s{};
  s.RangeRate = meeus::Dot(d, dv) / range;
  s.RangeAccel = (meeus::Dot(dv, dv) + meeus::Dot(d, da) - s.RangeRate * s.RangeRate) / range;
  const Vec u = (1.0 / range) * d;
  const Vec lineOfSight = (1.0 / (range * range)) * Cross(d, dv);
  const Vec relative = lineOfSight - o.spinRadS * o.pole;
  s.OmegaAcross = meeus::Norm(relative - meeus::Dot(relative, u) * u);
  // Meeus 14.1 with the topocentric hour angle and declination.
  const double dec = std::asin(u.z);
  const double H = o.gast + east - std::atan2(u.y, u.x);
  const double phi = lat * meeus::kRad;
  s.Parallactic =
      std::atan2(std::sin(H), std::tan(phi) * std::cos(dec) - std::sin(dec) * std::cos(H)) / meeus::kRad;
  s.Topo = meeus::ToHorizon(d, o.gast + east, phi);
  return s;
}

// The DX station of a fixture row: another place on the Earth, far from ours.
EmePlace DxOf(const FixtureRow& row) {
  double lon = row.lon + 97.0;
  if (lon > 180) lon -= 360;
  return {lon, std::clamp(35.0 - 0.6 * row.lat, -60.0, 70.0)};
}

constexpr std::uint16_t kBand = 10368;
constexpr double kLight = 299792.458;

struct Worst {
  double doppler = 0, cross = 0, rate = 0, omega = 0, omegaRelative = 0, polarisation = 0, sun = 0, dec = 0;
};

Worst CompareWithOracle(AstronomyModel model) {
  Worst w;
  for (const FixtureRow& row : kRows) {
    EmeQuery q;
    q.Ours = {row.lon, row.lat};
    q.Astronomy.Model = model;
    if (model == AstronomyModel::Precise) q.Astronomy.Height = row.height;
    q.Band = kBand;
    q.Dx = DxOf(row);
    const auto f = ComputeEmeFigures(q, row.utc);
    EXPECT_TRUE(f && f->Dx);
    if (!f || !f->Dx) continue;
    const OracleInstant o = Instant(row);
    const OracleStation ours =
        Station(o, row.lat, row.lon, model == AstronomyModel::Precise ? row.height : 0);
    const OracleStation dx = Station(o, q.Dx->Latitude, q.Dx->Longitude, 0);
    const double f0 = kBand * 1e6;

    w.doppler = std::max(w.doppler, std::fabs(f->Dx->DopplerHz - (-2 * f0 * dx.RangeRate / kLight)));
    w.cross =
        std::max(w.cross, std::fabs(*f->CrossDopplerHz - (-f0 * (ours.RangeRate + dx.RangeRate) / kLight)));
    w.rate = std::max({w.rate, std::fabs(f->Ours.DopplerRateHzS - (-2 * f0 * ours.RangeAccel / kLight)),
                       std::fabs(f->Dx->DopplerRateHzS - (-2 * f0 * dx.RangeAccel / kLight))});
    for (const auto& [mine, theirs] : {std::pair{f->Ours.LibrationRate, ours.OmegaAcross},
                                       std::pair{f->Dx->LibrationRate, dx.OmegaAcross}}) {
      w.omega = std::max(w.omega, std::fabs(mine - theirs));
      w.omegaRelative = std::max(w.omegaRelative, std::fabs(mine - theirs) / theirs);
    }
    EXPECT_NEAR(f->Ours.LibrationSpreadHz, 4 * ours.OmegaAcross * 1737.4 * f0 / kLight,
                0.05 * f->Ours.LibrationSpreadHz + 1.0);
    // The parallactic angle turns fast only near the zenith.
    if (ours.Topo.Elevation < 85 && dx.Topo.Elevation < 85) {
      double apart = std::fmod(*f->PolarisationOffset - (ours.Parallactic - dx.Parallactic), 180.0);
      if (apart > 90) apart -= 180;
      if (apart < -90) apart += 180;
      w.polarisation = std::max(w.polarisation, std::fabs(apart));
    }
    // The Sun from our station; the Sun's parallax (9") is below the tolerance.
    const Vec station =
        meeus::FrameZ(meeus::StationEarthFixed(-row.lon * meeus::kRad, row.lat * meeus::kRad, 0), -o.gast);
    const meeus::Horizon sun =
        meeus::ToHorizon(o.sun - station, o.gast - row.lon * meeus::kRad, row.lat * meeus::kRad);
    w.sun = std::max(w.sun, std::fabs(f->SunDistance - meeus::Separation(sun, ours.Topo)));
    w.dec = std::max(w.dec, std::fabs(f->Declination - o.geocentricDec));
  }
  return w;
}

// The precise model at 10368 MHz over the fixture's 240 instants, 2000 to 2040, and
// two stations each. The tolerances hold what eraMoon98 and the oracle leave
// (a few Hz of Doppler, seconds of arc of direction) with room for the rates'
// central differences, which are good to 1e-4 of the rate.
TEST(EmeFiguresOracleTest, PreciseModel) {
  const Worst w = CompareWithOracle(AstronomyModel::Precise);
  std::printf(
      "precise worst: Doppler %.2f Hz, cross %.2f Hz, rate %.4f Hz/s, libration %.3g rad/s (%.2f %%), "
      "polarisation %.4f deg, Sun %.4f deg, declination %.4f deg\n",
      w.doppler, w.cross, w.rate, w.omega, w.omegaRelative * 100, w.polarisation, w.sun, w.dec);
  EXPECT_LT(w.doppler, 6.0);
  EXPECT_LT(w.cross, 6.0);
  EXPECT_LT(w.rate, 0.01);
  EXPECT_LT(w.omega, 5e-9);
  EXPECT_LT(w.polarisation, 0.05);
  EXPECT_LT(w.sun, 0.01);
  EXPECT_LT(w.dec, 0.01);
}

// The classic model's Moon is good to a few tenths of a degree; its Doppler shift,
// from a rotation term on a spherical Earth and the change of the centre distance,
// errs by up to about 2 kHz and 0.2 Hz/s at 10 GHz. The figures follow it: the DX
// station's Doppler is what the table's Shift would show at the DX station, the
// cross Doppler the mean of the two stations' Shift.
TEST(EmeFiguresOracleTest, ClassicModel) {
  const Worst w = CompareWithOracle(AstronomyModel::Classic);
  std::printf(
      "classic worst: Doppler %.2f Hz, cross %.2f Hz, rate %.4f Hz/s, libration %.3g rad/s (%.2f %%), "
      "polarisation %.4f deg, Sun %.4f deg, declination %.4f deg\n",
      w.doppler, w.cross, w.rate, w.omega, w.omegaRelative * 100, w.polarisation, w.sun, w.dec);
  EXPECT_LT(w.doppler, 2000.0);
  EXPECT_LT(w.cross, 2000.0);
  EXPECT_LT(w.rate, 0.2);
  EXPECT_LT(w.omega, 2e-8);
  EXPECT_LT(w.polarisation, 1.0);
  EXPECT_LT(w.sun, 0.2);
  EXPECT_LT(w.dec, 0.2);

  for (std::size_t i = 0; i < std::size(kRows); i += 40) {
    const FixtureRow& row = kRows[i];
    EmeQuery q;
    q.Ours = {row.lon, row.lat};
    q.Band = 432;
    q.Dx = DxOf(row);
    const auto f = ComputeEmeFigures(q, row.utc);
    ASSERT_TRUE(f);
    double shift[2] = {};
    int k = 0;
    for (const EmePlace& place : {q.Ours, *q.Dx}) {
      StationState s;
      s.QthLongitude = place.Longitude;
      s.QthLatitude = place.Latitude;
      s.TargetKind = TargetKind::Moon;
      s.MoonBand = 432;
      TrackResult before, now;
      ASSERT_TRUE(ComputeTrackTarget(s, row.utc - 60 / 86400.0, 0, 0, before));
      ASSERT_TRUE(ComputeTrackTarget(s, row.utc, 60, before.MoonCentreDistance, now));
      shift[k++] = now.Shift * 1000;
    }
    EXPECT_NEAR(f->Ours.DopplerHz, shift[0], 1e-6);
    EXPECT_NEAR(f->Dx->DopplerHz, shift[1], 1e-6);
    EXPECT_NEAR(*f->CrossDopplerHz, (shift[0] + shift[1]) / 2, 1e-6);
  }
}

}  // namespace
}  // namespace zabs

namespace zabs {
namespace {

// Meeus 14.1 where the answer is plain: on the meridian 0 (south of the zenith) or
// 180 (between the zenith and the pole), on the equator ∓90 rising and setting.
TEST(EmeFiguresPartsTest, ParallacticAngleAndTheLinearOffset) {
  struct Case {
    double azimuth, elevation, latitude, parallactic;
  };
  const Case cases[] = {
      {180, 30, 50, 0}, {0, 70, 50, 180}, {90, 0, 0, -90},
      {270, 0, 0, 90},  {0, 20, -40, 0},  {180, 80, -40, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.azimuth << " " << c.elevation << " " << c.latitude);
    const double q = ParallacticAngle(c.azimuth, c.elevation, c.latitude);
    EXPECT_NEAR(std::fabs(LinearPolarisationAngle(q - c.parallactic)), 0.0, 1e-9) << q;
  }
  // East of the meridian the angle is negative for a northern station, west positive.
  EXPECT_LT(ParallacticAngle(120, 20, 50), 0);
  EXPECT_GT(ParallacticAngle(240, 20, 50), 0);

  const double offsets[][2] = {{0, 0},   {45, 45},  {100, -80}, {-100, 80},
                               {180, 0}, {-180, 0}, {269, 89},  {-91, 89}};
  for (const auto& o : offsets) EXPECT_NEAR(LinearPolarisationAngle(o[0]), o[1], 1e-12) << o[0];
}

// The radar equation with the reflectivity 0.065 against the isotropic EME path
// losses EME handbooks list for the mean distance of 384400 km (their
// tables, within a few tenths): 252.0, 261.6, 271.1, 276.1, 284.0, 289.2 and 296.5 dB.
TEST(EmeFiguresPartsTest, PathLossAtTheMeanDistance) {
  const double cases[][2] = {{144, 252.0},  {432, 261.6},   {1296, 271.1}, {2304, 276.1},
                             {5760, 284.0}, {10368, 289.2}, {24048, 296.5}};
  for (const auto& c : cases) {
    EXPECT_NEAR(EmePathLossDb(static_cast<std::uint16_t>(c[0]), 384400 - 1737.4, 384400 - 1737.4), c[1], 0.3)
        << c[0];
  }
  // Each km of one path counts as much as of the other.
  EXPECT_NEAR(EmePathLossDb(432, 360000, 400000), EmePathLossDb(432, 400000, 360000), 1e-9);
}

TEST(EmeFiguresPartsTest, SunWarningAndRefusals) {
  EmeQuery q;
  q.Ours = {-11.625, 46.7292};
  q.Band = 1296;
  const double utc = DayNumberFromDate(2026, 12, 9) + 0.5;  // at new Moon
  auto f = ComputeEmeFigures(q, utc);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->Dx);
  EXPECT_FALSE(f->CrossDopplerHz);
  EXPECT_FALSE(f->PolarisationOffset);
  EXPECT_LT(f->SunDistance, 40.0);
  for (const double apart : {-0.1, 0.1}) {
    q.SunWarningDegrees = f->SunDistance + apart;
    const auto g = ComputeEmeFigures(q, utc);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->SunWarning, apart > 0);
  }
  EXPECT_EQ(EmeCellText(EmeColumn::DxShift, *f), kNoValueCell);
  EXPECT_FALSE(EmeColumnValue(EmeColumn::PolarisationOffset, *f));

  q.Band = 0;
  EXPECT_FALSE(ComputeEmeFigures(q, utc));
  q.Band = 1296;
  EXPECT_FALSE(ComputeEmeFigures(q, NAN));
  for (AstronomyModel model : {AstronomyModel::Classic, AstronomyModel::Precise}) {
    q.Astronomy.Model = model;
    q.Dx = EmePlace{NAN, 10};
    EXPECT_FALSE(ComputeEmeFigures(q, utc));
  }
}

// The window's rows ask with the station record and the [EME] settings.
TEST(EmeFiguresPartsTest, QueryOfTheStation) {
  StationState station;
  station.QthLongitude = -11.625;
  station.QthLatitude = 46.7292;
  station.MoonBand = 432;
  AstronomySettings astronomy;
  astronomy.Model = AstronomyModel::Precise;
  astronomy.Height = 600;
  EmeSettings eme;
  EmeQuery q = EmeQueryOf(station, astronomy, eme);
  EXPECT_EQ(q.Ours.Longitude, -11.625);
  EXPECT_EQ(q.Ours.Latitude, 46.7292);
  EXPECT_EQ(q.Band, 432);
  EXPECT_EQ(q.Astronomy.Height, 600);
  EXPECT_FALSE(q.Dx);
  eme.DxLocator = "FN20";  // 76 to 74 degrees west, 40 to 41 north
  q = EmeQueryOf(station, astronomy, eme);
  ASSERT_TRUE(q.Dx);
  EXPECT_EQ(q.Dx->Longitude, 75.0);
  EXPECT_EQ(q.Dx->Latitude, 40.5);
  EXPECT_EQ(DxAstronomySettings(q.Astronomy).Height, 0);
  EXPECT_EQ(DxAstronomySettings(q.Astronomy).Model, AstronomyModel::Precise);
}

// The cells keep the table's form: right-aligned, at most 10 characters.
TEST(EmeFiguresPartsTest, CellTexts) {
  EmeFigures f;
  f.Ours.DopplerRateHzS = -1.23456;
  f.Ours.LibrationSpreadHz = 123.45;
  f.SunDistance = 7.26;
  f.SunWarning = true;
  EmeStationFigures dx;
  dx.Azimuth = 250.126;
  dx.Elevation = 3.5;
  dx.DopplerHz = -12345.6789;
  dx.DopplerRateHzS = 0.5;
  dx.LibrationSpreadHz = 9.94;
  f.Dx = dx;
  f.CrossDopplerHz = 1500.0;
  f.PolarisationOffset = -45.04;
  const std::pair<EmeColumn, const char*> cases[] = {
      {EmeColumn::DopplerRate, "-1.235"},       {EmeColumn::Spread, "123.5"},
      {EmeColumn::SunDistance, " 7.3"},         {EmeColumn::SunWarning, "near"},
      {EmeColumn::DxAzimuth, "250.13"},         {EmeColumn::DxElevation, "3.50"},
      {EmeColumn::DxShift, "-12.346"},          {EmeColumn::DxDopplerRate, "0.500"},
      {EmeColumn::CrossShift, "1.500"},         {EmeColumn::DxSpread, " 9.9"},
      {EmeColumn::PolarisationOffset, "-45.0"},
  };
  for (const auto& [column, text] : cases) EXPECT_EQ(EmeCellText(column, f), text);
  f.SunWarning = false;
  EXPECT_EQ(EmeCellText(EmeColumn::SunWarning, f), "");
  EXPECT_EQ(*EmeColumnValue(EmeColumn::SunWarning, f), 0.0);
  EXPECT_DOUBLE_EQ(*EmeColumnValue(EmeColumn::DxShift, f), -12.3456789);
}

}  // namespace
}  // namespace zabs
