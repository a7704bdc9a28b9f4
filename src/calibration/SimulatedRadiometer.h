// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A receiver's power meter looking at a source through the dish, for tests,
// benchmarks and a dry run of a scan: the reading in dB for where the antenna truly
// points, with the receiver's noise from a seeded generator, so the same seed gives
// the same readings.

#include <cstdint>
#include <random>
#include <vector>

#include "calibration/CrossScanFit.h"
#include "rotor/PointingError.h"

namespace zabs::calibration {

struct RadiometerSetup {
  double DishDiameterMetres = 3;
  double FrequencyMHz = 10368;
  double SourceDiameter = 0.53;   // degrees; 0 for a point source
  double SourceToColdSkyDb = 15;  // on-axis power with the source over cold sky alone
  double ColdSkyDb = 0;           // the reading on cold sky, noise aside
  double NoiseDb = 0.1;           // standard deviation of the reading, dB
  std::uint32_t Seed = 1;
};

class SimulatedRadiometer {
 public:
  explicit SimulatedRadiometer(const RadiometerSetup& setup);

  // The reading, dB, with the antenna truly at `antenna` and the source at `source`.
  double Read(Direction antenna, Direction source);
  // The same without noise.
  double Expected(Direction antenna, Direction source) const;

  double BeamWidth() const { return beamWidth_; }
  const RadiometerSetup& Setup() const { return setup_; }

 private:
  RadiometerSetup setup_;
  double beamWidth_;
  double excess_;  // linear on-axis power over cold sky, minus 1
  std::mt19937 random_;
  std::normal_distribution<double> noise_{0.0, 1.0};
};

// A cross scan as the program drives it: the encoders swept along azimuth at the
// source's elevation, then along elevation at its azimuth, each from -HalfSpan to
// +HalfSpan sky degrees about the source's computed direction in steps of Step.
struct CrossScanPlan {
  double HalfSpan = 2;
  double Step = 0.05;
};

struct CrossScanSamples {
  std::vector<ScanSample> Azimuth;
  std::vector<ScanSample> Elevation;
};

// The readings of such a scan when the mount has `truth` for its pointing error:
// each encoder direction is turned into where the antenna truly points before it is
// read. Offsets are in sky degrees (azimuth times cos el).
CrossScanSamples SimulateCrossScan(SimulatedRadiometer& radiometer, const PointingError& truth,
                                   Direction source, const CrossScanPlan& plan = {});

}  // namespace zabs::calibration
