// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station the calibration tests and benchmark share: a 3 m dish at 10368 MHz on a
// mount whose encoders are off (azimuth zero 0.3, elevation zero -0.2), whose mast
// leans 0.3 degrees toward azimuth 120 and whose dish sags 0.1 degrees, scanning the
// Sun through a receiver with seeded noise; and the pointing error left over the sky.

#include <cmath>
#include <cstdint>
#include <vector>

#include "calibration/CrossScanFit.h"
#include "calibration/PointingModelFit.h"
#include "calibration/SimulatedRadiometer.h"

namespace zabs::calibration::test {

inline PointingError InjectedError() {
  PointingError e;
  e.AzZero = 0.3;
  e.ElZero = -0.2;
  e.Tilt = 0.3;
  e.TiltTowardAz = 120;
  e.Sag = 0.1;
  return e;
}

inline RadiometerSetup SunAt10GHz(std::uint32_t seed) {
  RadiometerSetup s;
  s.DishDiameterMetres = 3;
  s.FrequencyMHz = 10368;
  s.SourceDiameter = 0.53;
  s.SourceToColdSkyDb = 15;
  s.NoiseDb = 0.1;
  s.Seed = seed;
  return s;
}

// Where the Sun stands for the scans: spread over `azSpan` degrees of azimuth about
// the south, low at both ends and high in the middle.
inline std::vector<Direction> SunDirections(int count, double azSpan = 140) {
  std::vector<Direction> d;
  for (int i = 0; i < count; ++i) {
    const double f = count > 1 ? static_cast<double>(i) / (count - 1) : 0.5;
    d.push_back({170 + azSpan * (f - 0.5), 12 + 48 * std::sin(3.14159265358979323846 * f) + 5 * (i % 2)});
  }
  return d;
}

// One cross scan per direction, fitted; the refused ones are left out.
inline std::vector<ScanObservation> ScanTheSun(const PointingError& truth,
                                               const std::vector<Direction>& where, std::uint32_t seed) {
  SimulatedRadiometer radiometer(SunAt10GHz(seed));
  std::vector<ScanObservation> scans;
  for (const Direction& sun : where) {
    const CrossScanSamples samples = SimulateCrossScan(radiometer, truth, sun);
    const CrossScanResult fit = FitCrossScan(samples.Azimuth, samples.Elevation, 0.53);
    if (fit.Ok) scans.push_back({sun, fit.AzOffset, fit.ElOffset, fit.AzOffsetSigma, fit.ElOffsetSigma});
  }
  return scans;
}

// RMS per axis (sky degrees) of where the antenna truly points when every target
// of `targets` is corrected with `model` on a mount with `truth`.
inline double PointingRms(const PointingError& truth, const PointingError& model,
                          const std::vector<Direction>& targets) {
  double sum = 0;
  for (const Direction& t : targets) {
    const Direction pointed = EncoderToTrue(truth, TrueToEncoder(model, t));
    double dAz = pointed.Az - t.Az;
    dAz -= 360 * std::round(dAz / 360);
    const double sky = dAz * std::cos(t.El * 3.14159265358979323846 / 180);
    const double dEl = pointed.El - t.El;
    sum += sky * sky + dEl * dEl;
  }
  return std::sqrt(sum / (2.0 * static_cast<double>(targets.size())));
}

// Directions every `azStep` degrees of azimuth at each of `elevations`.
inline std::vector<Direction> SkyGrid(const std::vector<double>& elevations, double azStep = 10) {
  std::vector<Direction> d;
  for (double el : elevations)
    for (double az = 0; az < 360; az += azStep) d.push_back({az, el});
  return d;
}

}  // namespace zabs::calibration::test
