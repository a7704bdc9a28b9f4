// SPDX-License-Identifier: GPL-3.0-or-later
// The cross scan fit on the simulated radiometer: offsets found within a tenth of the
// beam for the Sun, the Moon and a radio star, uncertainties that match the scatter
// over many seeds, and every kind of damaged scan refused with its reason.

#include "calibration/CrossScanFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "CalibrationScenario.h"
#include "calibration/BeamModel.h"

namespace zabs::calibration {
namespace {

using test::InjectedError;

constexpr double kRad = 3.14159265358979323846 / 180;

// Where the fit should find the peak: the encoder direction at which the antenna
// truly points at the source, relative to the source, in sky degrees.
Direction ExpectedOffsets(const PointingError& truth, Direction source) {
  const Direction encoder = TrueToEncoder(truth, source);
  return {(encoder.Az - source.Az) * std::cos(source.El * kRad), encoder.El - source.El};
}

TEST(CrossScanFit, OneScanFindsTheOffsetsWithinATenthOfTheBeam) {
  struct Case {
    const char* name;
    double diameter, sourceDb, noiseDb;
    Direction where;
    double dish = 3, mhz = 10368;
    CrossScanPlan plan = {};
    PointingError error = InjectedError();
  };
  PointingError small;  // a tenth of the injected error, for the narrow beam
  small.AzZero = 0.03;
  small.ElZero = -0.02;
  const Case cases[] = {
      {"Sun low", 0.53, 15, 0.1, {130, 15}},
      {"Sun high", 0.53, 15, 0.1, {190, 60}},
      {"Sun, noisy receiver", 0.53, 15, 0.5, {160, 30}},
      {"Moon", 0.52, 2, 0.05, {250, 40}},
      {"Cas A, a point source", 0, 0.8, 0.03, {20, 45}},
      {"Moon six beams wide, 10 m at 24048 MHz", 0.52, 8, 0.1, {200, 35}, 10, 24048, {0.6, 0.01}, small},
  };
  for (const Case& c : cases) {
    const double beam = HalfPowerBeamWidth(c.dish, c.mhz);
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      RadiometerSetup setup = test::SunAt10GHz(seed);
      setup.DishDiameterMetres = c.dish;
      setup.FrequencyMHz = c.mhz;
      setup.SourceDiameter = c.diameter;
      setup.SourceToColdSkyDb = c.sourceDb;
      setup.NoiseDb = c.noiseDb;
      SimulatedRadiometer radiometer(setup);
      const CrossScanSamples scan = SimulateCrossScan(radiometer, c.error, c.where, c.plan);
      const CrossScanResult fit = FitCrossScan(scan.Azimuth, scan.Elevation, c.diameter);
      ASSERT_TRUE(fit.Ok) << c.name << ": " << fit.Error;
      const Direction expected = ExpectedOffsets(c.error, c.where);
      EXPECT_NEAR(fit.AzOffset, expected.Az, beam / 10) << c.name << " seed " << seed;
      EXPECT_NEAR(fit.ElOffset, expected.El, beam / 10) << c.name << " seed " << seed;
      EXPECT_GT(fit.AzOffsetSigma, 0) << c.name;
      EXPECT_LT(fit.AzOffsetSigma, beam / 10) << c.name;
      EXPECT_NEAR(fit.BeamWidth, beam, beam * 0.05) << c.name << " seed " << seed;
    }
  }
}

TEST(CrossScanFit, ACoarseSweepWhoseSlopesOutnumberItsWingsIsFitted) {
  // The station's azimuth sweep of the Sun at 70 degrees elevation, 15 points over
  // 4 degrees of sky, where the antenna stopped near each point: most neighbours
  // differ by the peak's slopes, not by the receiver's noise.
  const std::vector<ScanSample> sweep = {
      {-1.944754, 0.170491}, {-1.629869, -0.043626}, {-1.405544, -0.124079}, {-1.103653, 0.090949},
      {-0.785632, 2.882881}, {-0.564620, 6.855390},  {-0.340399, 10.738413}, {0.054226, 12.920475},
      {0.372121, 10.073543}, {0.593027, 6.499890},   {0.897933, 1.251006},   {1.212501, -0.028101},
      {1.436558, 0.004377},  {1.657361, 0.075743},   {2.054989, 0.168171}};
  const AxisFitResult fit = FitScanAxis(sweep, 0.53);
  ASSERT_TRUE(fit.Ok) << fit.Error;
  EXPECT_NEAR(fit.Fit.Centre, 0, 0.067);
  EXPECT_NEAR(fit.Fit.BeamWidth, 0.67, 0.067);
  EXPECT_LT(fit.Fit.ResidualRmsDb, 0.3);
}

TEST(CrossScanFit, UncertaintiesMatchTheScatterOverSeeds) {
  // Forty scans of the Sun with a noisy receiver: the offsets' errors divided by
  // their stated 1-sigma have an RMS near 1 (the uncertainty neither hides nor
  // inflates the noise).
  const Direction sun{170, 35};
  const Direction expected = ExpectedOffsets(InjectedError(), sun);
  double sum = 0;
  int count = 0;
  for (std::uint32_t seed = 100; seed < 140; ++seed) {
    RadiometerSetup setup = test::SunAt10GHz(seed);
    setup.NoiseDb = 0.4;
    SimulatedRadiometer radiometer(setup);
    const CrossScanSamples scan = SimulateCrossScan(radiometer, InjectedError(), sun);
    const CrossScanResult fit = FitCrossScan(scan.Azimuth, scan.Elevation, 0.53);
    ASSERT_TRUE(fit.Ok) << fit.Error;
    const double za = (fit.AzOffset - expected.Az) / fit.AzOffsetSigma;
    const double ze = (fit.ElOffset - expected.El) / fit.ElOffsetSigma;
    sum += za * za + ze * ze;
    count += 2;
  }
  const double rms = std::sqrt(sum / count);
  EXPECT_GT(rms, 0.6);
  EXPECT_LT(rms, 1.5);
}

TEST(CrossScanFit, DamagedScansRefusedWithTheReason) {
  SimulatedRadiometer radiometer(test::SunAt10GHz(7));
  const CrossScanSamples good = SimulateCrossScan(radiometer, InjectedError(), {150, 30});
  ASSERT_TRUE(FitCrossScan(good.Azimuth, good.Elevation, 0.53).Ok);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();

  auto withPoint = [&](std::size_t i, ScanSample s) {
    std::vector<ScanSample> v = good.Azimuth;
    v[i] = s;
    return v;
  };
  std::vector<ScanSample> noise;  // cold sky only: the source far off
  {
    RadiometerSetup setup = test::SunAt10GHz(8);
    SimulatedRadiometer cold(setup);
    for (int i = -40; i <= 40; ++i) noise.push_back({i * 0.05, cold.Read({0, 10}, {180, 10})});
  }
  std::vector<ScanSample> oneSided;  // starts on the source and runs away from it
  for (const ScanSample& s : good.Azimuth)
    if (s.Offset >= 0.4) oneSided.push_back(s);
  std::vector<ScanSample> sameOffset(20, ScanSample{0.1, 3});
  std::vector<ScanSample> coarse;  // two degree steps: the beam falls between points
  for (int i = -6; i <= 6; ++i) coarse.push_back({i * 2.0, i == 0 ? 14.0 : 0.01 * (i % 2)});

  struct Case {
    const char* name;
    std::vector<ScanSample> scan;
    double diameter;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"seven points",
       {good.Azimuth.begin() + 37, good.Azimuth.begin() + 44},
       0.53,
       "too few points (7, at least 8)"},
      {"empty", {}, 0.53, "too few points (0"},
      {"NaN reading", withPoint(40, {0, nan}), 0.53, "not a number"},
      {"NaN offset", withPoint(3, {nan, 0}), 0.53, "not a number"},
      {"infinite reading", withPoint(10, {-1.5, inf}), 0.53, "not a number"},
      {"no source", noise, 0.53, "no peak stands clear of the noise"},
      {"source not crossed", oneSided, 0.53, "at an end of the scan"},
      {"one offset", sameOffset, 0.53, "same offset"},
      {"steps wider than the beam", coarse, 0.53, "narrower than the scan's steps"},
      {"negative diameter", good.Azimuth, -0.5, "diameter"},
      {"NaN diameter", good.Azimuth, nan, "diameter"},
  };
  for (const Case& c : cases) {
    const AxisFitResult r = FitScanAxis(c.scan, c.diameter);
    EXPECT_FALSE(r.Ok) << c.name;
    EXPECT_NE(r.Error.find(c.reason), std::string::npos) << c.name << ": " << r.Error;
  }
  // The cross scan names the sweep that was refused.
  EXPECT_EQ(FitCrossScan(noise, good.Elevation, 0.53).Error.rfind("azimuth scan: no peak", 0), 0u);
  EXPECT_EQ(FitCrossScan(good.Azimuth, withPoint(0, {nan, 1}), 0.53).Error,
            "elevation scan: a point is not a number");
}

}  // namespace
}  // namespace zabs::calibration
