// SPDX-License-Identifier: GPL-3.0-or-later
// The pointing model from scans: the classic terms recovered from exact offsets, the
// pointing left over the sky after eight noisy Sun scans against an offset-only
// correction, and scans that cannot give a model refused.

#include "calibration/PointingModelFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "CalibrationScenario.h"
#include "common/NumberText.h"

namespace zabs::calibration {
namespace {

using test::InjectedError;

constexpr double kRad = 3.14159265358979323846 / 180;

// The offsets a perfect scan would give at `source`.
ScanObservation ExactScan(const PointingError& truth, Direction source) {
  const Direction encoder = TrueToEncoder(truth, source);
  double dAz = encoder.Az - source.Az;
  dAz -= 360 * std::round(dAz / 360);
  return {source, dAz * std::cos(source.El * kRad), encoder.El - source.El, 0, 0};
}

TEST(PointingModelFit, RecoversEveryTermFromExactScans) {
  PointingError truth = InjectedError();
  truth.Collimation = 0.05;
  truth.NonPerpendicularity = -0.04;
  std::vector<ScanObservation> scans;
  for (double az = 0; az < 360; az += 30)
    for (double el : {10.0, 35.0, 70.0}) scans.push_back(ExactScan(truth, {az + el / 7, el}));
  const PointingModelResult r = FitPointingModel(scans);
  ASSERT_TRUE(r.Ok) << r.Error;
  // The mapping is linear in the terms only to first order; its inverse at the
  // measured peak leaves a few ten-thousandths.
  const auto want = TermVector(truth);
  for (int i = 0; i < kPointingTermCount; ++i)
    EXPECT_NEAR(r.Terms[i], want[i], 2e-3) << TermName(static_cast<PointingTerm>(i));
  EXPECT_NEAR(r.Model.Tilt, 0.3, 2e-3);
  EXPECT_NEAR(r.Model.TiltTowardAz, 120, 0.5);
  EXPECT_LT(r.ResidualRms, 2e-3);
  EXPECT_EQ(r.Observations, 36);
  // Corrected targets are met.
  EXPECT_LT(test::PointingRms(truth, r.Model, test::SkyGrid({5, 30, 60, 85})), 1e-3);
}

TEST(PointingModelFit, EightSunScansCorrectTheSkyWhereOffsetsAloneCannot) {
  // The best any pair of offsets can do at 30 degrees: fitted to exact scans all
  // round the horizon there.
  std::vector<ScanObservation> allRound;
  for (const Direction& d : test::SkyGrid({30})) allRound.push_back(ExactScan(InjectedError(), d));
  const PointingModelResult bestOffsets =
      FitPointingModel(allRound, {PointingTerm::AzZero, PointingTerm::ElZero});
  ASSERT_TRUE(bestOffsets.Ok) << bestOffsets.Error;
  const double best30 = test::PointingRms(InjectedError(), bestOffsets.Model, test::SkyGrid({30}));
  EXPECT_NEAR(best30, 0.17, 0.01);
  const double none30 = test::PointingRms(InjectedError(), PointingError{}, test::SkyGrid({30}));

  // Eight scans over the narrowest spread of azimuth that still separates the
  // tilt from the elevation zero, and over a day's run of the Sun.
  struct Case {
    double azSpan;
    std::uint32_t seed;
  };
  for (const Case c : {Case{60, 21}, Case{60, 22}, Case{140, 21}, Case{140, 23}}) {
    const std::vector<ScanObservation> scans =
        test::ScanTheSun(InjectedError(), test::SunDirections(8, c.azSpan), c.seed);
    ASSERT_EQ(scans.size(), 8u);
    const PointingModelResult full = FitPointingModel(scans);
    ASSERT_TRUE(full.Ok) << full.Error;
    const PointingModelResult offsets = FitPointingModel(scans, {PointingTerm::AzZero, PointingTerm::ElZero});
    ASSERT_TRUE(offsets.Ok) << offsets.Error;

    const double fullSky =
        test::PointingRms(InjectedError(), full.Model, test::SkyGrid({10, 20, 30, 45, 60, 75}));
    const double full30 = test::PointingRms(InjectedError(), full.Model, test::SkyGrid({30}));
    const double offsets30 = test::PointingRms(InjectedError(), offsets.Model, test::SkyGrid({30}));
    std::printf(
        "scans over %s az, seed %s: pointing RMS per axis: model %s over the sky, %s at 30 el;"
        " offsets only %s at 30 el (at best %s); uncorrected %s\n",
        FormatFixed(c.azSpan, 0).c_str(), IntegerText(c.seed).c_str(), FormatFixed(fullSky, 4).c_str(),
        FormatFixed(full30, 4).c_str(), FormatFixed(offsets30, 4).c_str(), FormatFixed(best30, 4).c_str(),
        FormatFixed(none30, 4).c_str());
    const std::string where = "span " + FormatFixed(c.azSpan, 0) + " seed " + IntegerText(c.seed);
    EXPECT_LE(fullSky, 0.03) << where;
    EXPECT_LE(full30, 0.03) << where;
    EXPECT_GE(offsets30, best30) << where;
    EXPECT_LT(offsets30, 0.3) << where;
    // Every fitted term lies within four of its sigmas of the truth.
    const auto want = TermVector(InjectedError());
    for (int i = 0; i < kPointingTermCount; ++i) {
      EXPECT_GT(full.Sigmas[i], 0) << where << " " << TermName(static_cast<PointingTerm>(i));
      EXPECT_NEAR(full.Terms[i], want[i], 4 * full.Sigmas[i])
          << where << " " << TermName(static_cast<PointingTerm>(i));
    }
    EXPECT_LT(full.ResidualRms, 0.03) << where;
    // The correction points the encoders where the antenna meets the target.
    const Direction target{150, 30};
    const Direction corr = CorrectionFor(full.Model, target);
    const Direction pointed = EncoderToTrue(InjectedError(), {target.Az + corr.Az, target.El + corr.El});
    EXPECT_LT(AngularSeparation(pointed, target), 0.03) << where;
  }
}

TEST(PointingModelFit, ScansThatCannotGiveAModelRefused) {
  const std::vector<ScanObservation> good = test::ScanTheSun(InjectedError(), test::SunDirections(8), 5);
  ASSERT_TRUE(FitPointingModel(good).Ok);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto damaged = [&](auto change) {
    std::vector<ScanObservation> v = good;
    change(v[3]);
    return v;
  };
  std::vector<ScanObservation> oneDirection(8, good[0]);
  struct Case {
    const char* name;
    std::vector<ScanObservation> scans;
    std::vector<PointingTerm> terms;
    const char* reason;
  };
  const std::vector<PointingTerm> all(kAllPointingTerms.begin(), kAllPointingTerms.end());
  const std::vector<Case> cases = {
      {"none", {}, all, "too few scans (0) for 7 terms: at least 4"},
      {"three scans", {good.begin(), good.begin() + 3}, all, "too few scans (3)"},
      {"NaN offset", damaged([&](ScanObservation& s) { s.AzOffset = nan; }), all, "not a number"},
      {"NaN elevation", damaged([&](ScanObservation& s) { s.Encoder.El = nan; }), all, "not a number"},
      {"infinite sigma", damaged([&](ScanObservation& s) { s.ElSigma = 1 / 0.0; }), all, "not a number"},
      {"beyond the zenith", damaged([&](ScanObservation& s) { s.Encoder.El = 95; }), all,
       "beyond the zenith"},
      {"all at one place", oneDirection, all, "do not separate the terms"},
      {"no terms", good, {}, "no terms"},
      {"a term twice", good, {PointingTerm::Sag, PointingTerm::Sag}, "elevation sag twice"},
  };
  for (const Case& c : cases) {
    const PointingModelResult r = FitPointingModel(c.scans, c.terms);
    EXPECT_FALSE(r.Ok) << c.name;
    EXPECT_NE(r.Error.find(c.reason), std::string::npos) << c.name << ": " << r.Error;
  }
}

}  // namespace
}  // namespace zabs::calibration
