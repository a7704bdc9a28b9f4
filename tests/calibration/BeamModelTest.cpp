// SPDX-License-Identifier: GPL-3.0-or-later
// The beam's width from the dish and the band, and its response to a disc against a
// brute-force two-dimensional integral and the closed forms where they exist.

#include "calibration/BeamModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zabs::calibration {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(BeamModel, HalfPowerWidthFromDishAndBand) {
  struct Case {
    double diameter, mhz, width;
  };
  const Case cases[] = {
      {3, 10368, 0.67469},  // 70 * 0.0289152 m / 3 m
      {10, 1296, 1.61925}, {1.2, 24048, 0.72721}, {0, 10368, 0}, {-3, 10368, 0},
      {3, 0, 0},           {3, std::nan(""), 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(HalfPowerBeamWidth(c.diameter, c.mhz), c.width, 5e-5) << c.diameter << " m " << c.mhz;
}

TEST(BeamModel, ScaledBesselMatchesTheLibrary) {
  for (double x : {0.0, 0.5, 1.0, 3.7, 3.8, 10.0, 50.0, 300.0}) {
    const double exact = std::cyl_bessel_i(0.0, x) * std::exp(-x);
    EXPECT_NEAR(ScaledBesselI0(x), exact, 5e-7 * exact) << x;
  }
}

// The mean of the Gaussian beam over the disc by a fine polar grid: midpoints in
// radius, the periodic trapezoid rule in angle.
double BruteForce(double offset, double beamWidth, double discDiameter) {
  const double k = 4 * std::log(2.0) / (beamWidth * beamWidth);
  const double a = discDiameter / 2;
  const int nr = 4000, nphi = 720;
  double sum = 0;
  for (int i = 0; i < nr; ++i) {
    const double r = (i + 0.5) * a / nr;
    for (int j = 0; j < nphi; ++j) {
      const double phi = 2 * kPi * j / nphi;
      const double d2 = r * r + offset * offset - 2 * r * offset * std::cos(phi);
      sum += std::exp(-k * d2) * r;
    }
  }
  return sum * (a / nr) * (2 * kPi / nphi) / (kPi * a * a);
}

TEST(BeamModel, DiscResponseWithinAMillionthOfTheIntegral) {
  struct Case {
    const char* name;
    double beam, disc;
  };
  const Case cases[] = {
      {"Sun, 3 m at 10368 MHz", 0.6746, 0.53},
      {"Moon, 10 m at 24048 MHz (disc six beams wide)", 0.0873, 0.52},
      {"Moon, 2 m at 1296 MHz (disc a tenth of the beam)", 8.097, 0.55},
  };
  for (const Case& c : cases) {
    for (double f : {0.0, 0.3, 0.5, 0.55, 1.0, 2.0}) {
      const double offset = f * (c.disc + c.beam);
      EXPECT_NEAR(DiscResponse(offset, c.beam, c.disc), BruteForce(offset, c.beam, c.disc), 1e-6)
          << c.name << ", offset " << offset;
    }
    // On axis in closed form: (1 - exp(-k a^2)) / (k a^2).
    const double ka2 = 4 * std::log(2.0) / (c.beam * c.beam) * (c.disc / 2) * (c.disc / 2);
    EXPECT_NEAR(DiscResponse(0, c.beam, c.disc), -std::expm1(-ka2) / ka2, 1e-7) << c.name;
  }
}

TEST(BeamModel, PointSourceIsTheGaussianAndBadInputNaN) {
  EXPECT_DOUBLE_EQ(DiscResponse(0, 0.67, 0), 1);
  EXPECT_NEAR(DiscResponse(0.335, 0.67, 0), 0.5, 1e-12);  // half power at half the width
  EXPECT_NEAR(DiscResponse(-0.335, 0.67, 0), 0.5, 1e-12);
  EXPECT_NEAR(NormalisedDiscResponse(0, 0.67, 0.53), 1, 1e-15);
  EXPECT_TRUE(std::isnan(DiscResponse(0.1, 0, 0.53)));
  EXPECT_TRUE(std::isnan(DiscResponse(0.1, -1, 0.53)));
  EXPECT_TRUE(std::isnan(DiscResponse(std::nan(""), 0.67, 0.53)));
  EXPECT_TRUE(std::isnan(DiscResponse(0.1, 0.67, std::nan(""))));
}

}  // namespace
}  // namespace zabs::calibration
