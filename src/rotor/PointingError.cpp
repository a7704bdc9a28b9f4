// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/PointingError.h"

#include <algorithm>
#include <cmath>

namespace zabs::calibration {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;
// The terms in 1 / cos el and tan el grow without bound at the zenith; they are taken
// at most at this elevation.
constexpr double kHighestTermEl = 89.0;

double TermEl(double el) { return std::clamp(el, -kHighestTermEl, kHighestTermEl); }

}  // namespace

double NormaliseAzimuth(double az) {
  double a = std::fmod(az, 360.0);
  if (a < 0) a += 360.0;
  return a >= 360.0 ? 0.0 : a;
}

std::array<std::array<double, kPointingTermCount>, 2> TermDerivatives(Direction encoder) {
  const double az = encoder.Az * kRad;
  const double el = TermEl(encoder.El) * kRad;
  const double sinA = std::sin(az), cosA = std::cos(az), sinE = std::sin(el), cosE = std::cos(el);
  // Azimuth row, sky terms: (true az - encoder az) * cos el.
  std::array<double, kPointingTermCount> azRow = {cosE, 0, 1, sinE, -sinE * sinA, sinE * cosA, 0};
  std::array<double, kPointingTermCount> elRow = {0, 1, 0, 0, -cosA, -sinA, -cosE};
  return {azRow, elRow};
}

std::array<double, kPointingTermCount> TermVector(const PointingError& e) {
  const double t = e.TiltTowardAz * kRad;
  return {
      e.AzZero, e.ElZero, e.Collimation, e.NonPerpendicularity, e.Tilt * std::cos(t), e.Tilt * std::sin(t),
      e.Sag};
}

PointingError FromTermVector(const std::array<double, kPointingTermCount>& v) {
  PointingError e;
  e.AzZero = v[0];
  e.ElZero = v[1];
  e.Collimation = v[2];
  e.NonPerpendicularity = v[3];
  e.Tilt = std::hypot(v[4], v[5]);
  e.TiltTowardAz = e.Tilt > 0 ? NormaliseAzimuth(std::atan2(v[5], v[4]) / kRad) : 0;
  e.Sag = v[6];
  return e;
}

Direction EncoderToTrue(const PointingError& error, Direction encoder) {
  const auto rows = TermDerivatives(encoder);
  const auto terms = TermVector(error);
  double skyAz = 0, el = 0;
  for (int i = 0; i < kPointingTermCount; ++i) {
    skyAz += rows[0][i] * terms[i];
    el += rows[1][i] * terms[i];
  }
  const double cosE = std::cos(TermEl(encoder.El) * kRad);
  return {NormaliseAzimuth(encoder.Az + skyAz / cosE), encoder.El + el};
}

Direction TrueToEncoder(const PointingError& error, Direction sky) {
  // encoder = sky - difference(encoder); the difference changes slowly with the
  // encoder direction, so a few rounds settle it far below a thousandth of a degree.
  Direction encoder = sky;
  for (int round = 0; round < 8; ++round) {
    const Direction seen = EncoderToTrue(error, encoder);
    double dAz = seen.Az - sky.Az;
    dAz -= 360.0 * std::round(dAz / 360.0);
    encoder.Az = NormaliseAzimuth(encoder.Az - dAz);
    encoder.El -= seen.El - sky.El;
  }
  return encoder;
}

double AngularSeparation(Direction a, Direction b) {
  // Vincenty's form: well conditioned at every separation.
  const double e1 = a.El * kRad, e2 = b.El * kRad, dA = (b.Az - a.Az) * kRad;
  const double x = std::cos(e2) * std::sin(dA);
  const double y = std::cos(e1) * std::sin(e2) - std::sin(e1) * std::cos(e2) * std::cos(dA);
  const double z = std::sin(e1) * std::sin(e2) + std::cos(e1) * std::cos(e2) * std::cos(dA);
  return std::atan2(std::hypot(x, y), z) / kRad;
}

const char* TermName(PointingTerm term) {
  switch (term) {
    case PointingTerm::AzZero: return "azimuth zero";
    case PointingTerm::ElZero: return "elevation zero";
    case PointingTerm::Collimation: return "collimation";
    case PointingTerm::NonPerpendicularity: return "non-perpendicularity";
    case PointingTerm::TiltNorth: return "mast tilt north";
    case PointingTerm::TiltEast: return "mast tilt east";
    case PointingTerm::Sag: return "elevation sag";
  }
  return "";
}

namespace {

double Wrap180(double degrees) { return degrees - 360.0 * std::round(degrees / 360.0); }

}  // namespace

Direction CorrectionFor(const PointingError& model, Direction target) {
  const Direction encoder = TrueToEncoder(model, target);
  return {Wrap180(encoder.Az - target.Az), encoder.El - target.El};
}

Direction BeamOffsetAt(const PointingError& model, Direction encoder) {
  const Direction beam = EncoderToTrue(model, encoder);
  return {Wrap180(beam.Az - encoder.Az), beam.El - encoder.El};
}

PointingError CombineModels(const PointingError& inForce, const PointingError& leftOver) {
  std::array<double, kPointingTermCount> sum = TermVector(inForce);
  const std::array<double, kPointingTermCount> more = TermVector(leftOver);
  for (int i = 0; i < kPointingTermCount; ++i) sum[i] += more[i];
  return FromTermVector(sum);
}

}  // namespace zabs::calibration
