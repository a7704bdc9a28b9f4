// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/SimulatedRadiometer.h"

#include <algorithm>
#include <cmath>

#include "calibration/BeamModel.h"

namespace zabs::calibration {

SimulatedRadiometer::SimulatedRadiometer(const RadiometerSetup& setup)
    : setup_(setup),
      beamWidth_(HalfPowerBeamWidth(setup.DishDiameterMetres, setup.FrequencyMHz)),
      excess_(std::pow(10.0, setup.SourceToColdSkyDb / 10) - 1),
      random_(setup.Seed) {}

double SimulatedRadiometer::Expected(Direction antenna, Direction source) const {
  const double offset = AngularSeparation(antenna, source);
  const double shape = NormalisedDiscResponse(offset, beamWidth_, setup_.SourceDiameter);
  return setup_.ColdSkyDb + 10 * std::log10(1 + excess_ * shape);
}

double SimulatedRadiometer::Read(Direction antenna, Direction source) {
  const double noise = setup_.NoiseDb > 0 ? setup_.NoiseDb * noise_(random_) : 0;
  return Expected(antenna, source) + noise;
}

CrossScanSamples SimulateCrossScan(SimulatedRadiometer& radiometer, const PointingError& truth,
                                   Direction source, const CrossScanPlan& plan) {
  CrossScanSamples scan;
  if (!(plan.Step > 0) || !(plan.HalfSpan >= 0)) return scan;
  const double cosE = std::max(std::cos(source.El * 3.14159265358979323846 / 180), 1e-6);
  const int steps = static_cast<int>(std::floor(plan.HalfSpan / plan.Step + 1e-9));
  for (int i = -steps; i <= steps; ++i) {
    const double x = i * plan.Step;
    const Direction encoder{NormaliseAzimuth(source.Az + x / cosE), source.El};
    scan.Azimuth.push_back({x, radiometer.Read(EncoderToTrue(truth, encoder), source)});
  }
  for (int i = -steps; i <= steps; ++i) {
    const double y = i * plan.Step;
    const Direction encoder{source.Az, source.El + y};
    scan.Elevation.push_back({y, radiometer.Read(EncoderToTrue(truth, encoder), source)});
  }
  return scan;
}

}  // namespace zabs::calibration
