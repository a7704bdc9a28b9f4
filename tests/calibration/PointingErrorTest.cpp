// SPDX-License-Identifier: GPL-3.0-or-later
// The pointing terms: the inverse undoes the mapping everywhere the antenna goes, the
// tilt's small-angle terms agree with a tilted axis turned exactly, and the angle
// between two directions.

#include "rotor/PointingError.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace zabs::calibration {
namespace {

constexpr double kRad = 3.14159265358979323846 / 180;

PointingError EveryTerm() {
  PointingError e;
  e.AzZero = 0.3;
  e.ElZero = -0.2;
  e.Collimation = 0.05;
  e.NonPerpendicularity = -0.04;
  e.Tilt = 0.3;
  e.TiltTowardAz = 120;
  e.Sag = 0.1;
  return e;
}

TEST(PointingError, TrueToEncoderUndoesEncoderToTrue) {
  const PointingError e = EveryTerm();
  for (double az : {0.0, 0.1, 120.0, 210.0, 359.9})
    for (double el : {0.0, 10.0, 45.0, 80.0}) {
      const Direction sky{az, el};
      const Direction back = EncoderToTrue(e, TrueToEncoder(e, sky));
      double dAz = back.Az - az;
      dAz -= 360 * std::round(dAz / 360);
      EXPECT_NEAR(dAz, 0, 1e-9) << az << " " << el;
      EXPECT_NEAR(back.El, el, 1e-9) << az << " " << el;
      EXPECT_GE(back.Az, 0);
      EXPECT_LT(back.Az, 360);
    }
}

// The pointing vector turned exactly about the horizontal axis that tips the
// vertical toward `toward` by `tilt`.
Direction ExactlyTilted(Direction encoder, double tilt, double toward) {
  const double a = encoder.Az * kRad, e = encoder.El * kRad, t = toward * kRad, angle = tilt * kRad;
  const std::array<double, 3> p = {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
  const std::array<double, 3> n = {-std::sin(t), std::cos(t), 0};
  const std::array<double, 3> cross = {n[1] * p[2] - n[2] * p[1], n[2] * p[0] - n[0] * p[2],
                                       n[0] * p[1] - n[1] * p[0]};
  const double dot = n[0] * p[0] + n[1] * p[1] + n[2] * p[2];
  std::array<double, 3> v{};
  for (int i = 0; i < 3; ++i)
    v[i] = p[i] * std::cos(angle) + cross[i] * std::sin(angle) + n[i] * dot * (1 - std::cos(angle));
  return {NormaliseAzimuth(std::atan2(v[1], v[0]) / kRad), std::asin(v[2]) / kRad};
}

TEST(PointingError, TiltTermsAgreeWithTheTiltedAxis) {
  PointingError tilt;
  tilt.Tilt = 0.3;
  tilt.TiltTowardAz = 120;
  for (double az : {0.0, 60.0, 120.0, 200.0, 300.0})
    for (double el : {5.0, 30.0, 60.0}) {
      const Direction exact = ExactlyTilted({az, el}, tilt.Tilt, tilt.TiltTowardAz);
      const Direction model = EncoderToTrue(tilt, {az, el});
      const double cosE = std::cos(el * kRad);
      EXPECT_NEAR(AngularSeparation(exact, model), 0, 2e-3) << az << " " << el;
      EXPECT_NEAR((model.Az - exact.Az) * cosE, 0, 2e-3) << az << " " << el;
    }
  // Pointing toward the lean the beam is lower, away from it higher.
  EXPECT_NEAR(EncoderToTrue(tilt, {120, 30}).El, 29.7, 1e-9);
  EXPECT_NEAR(EncoderToTrue(tilt, {300, 30}).El, 30.3, 1e-9);
}

TEST(PointingError, TermVectorKeepsTheTiltsDirection) {
  const PointingError e = EveryTerm();
  const PointingError back = FromTermVector(TermVector(e));
  EXPECT_NEAR(back.Tilt, 0.3, 1e-12);
  EXPECT_NEAR(back.TiltTowardAz, 120, 1e-9);
  EXPECT_DOUBLE_EQ(back.Sag, 0.1);
  EXPECT_EQ(FromTermVector({}).TiltTowardAz, 0);
}

TEST(PointingError, AngularSeparation) {
  struct Case {
    Direction a, b;
    double degrees;
  };
  const Case cases[] = {
      {{10, 20}, {10, 20}, 0},     {{10, 20}, {10, 21}, 1}, {{359.5, 0}, {0.5, 0}, 1},
      {{0, 60}, {1, 60}, 0.49999}, {{0, 0}, {180, 0}, 180}, {{0, 90}, {123, 90}, 0},
      {{0, 30}, {0, -30}, 60},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(AngularSeparation(c.a, c.b), c.degrees, 1e-5) << c.a.Az << " " << c.b.Az;
}

}  // namespace
}  // namespace zabs::calibration
