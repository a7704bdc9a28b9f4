// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fit of a cross scan: the antenna swept once along azimuth and once along
// elevation through a source, the receiver's power read along the way. Each sweep is
// fitted with the source's disc seen through a Gaussian beam on a flat cold-sky
// baseline (Levenberg-Marquardt on baseline, peak, centre and beam width):
//   power dB = baseline + 10 log10(1 + peak * shape(offset - centre; width, disc))
// The centres are the pointing offsets: where along each sweep the antenna met the
// source, relative to where the sweep expected it.

#include <string>
#include <vector>

namespace zabs::calibration {

struct ScanSample {
  double Offset = 0;   // along the sweep, true sky degrees (azimuth times cos el)
  double PowerDb = 0;  // the receiver's reading
};

struct AxisFit {
  double Centre = 0;  // sky degrees, in the sweep's offsets
  double CentreSigma = 0;
  double BeamWidth = 0;  // half-power width of the Gaussian beam, degrees
  double BeamWidthSigma = 0;
  double PeakDb = 0;      // the peak over the baseline, dB
  double BaselineDb = 0;  // cold sky
  double ResidualRmsDb = 0;
  int Iterations = 0;
};

// The fewest samples a sweep needs (four unknowns and enough to judge the noise).
inline constexpr int kMinScanSamples = 8;

struct AxisFitResult {
  bool Ok = false;
  std::string Error;  // why the sweep was refused, in words; empty when Ok
  AxisFit Fit;
};

// Fits one sweep through a source of `sourceDiameter` degrees (0: a point source).
// Refused, with the reason: fewer than kMinScanSamples samples, a NaN or infinite
// offset or reading, a diameter that is negative or not a number, all offsets alike,
// no peak standing clear of the noise, a peak at an end of the sweep (the source not
// crossed), a fit that does not settle, a centre outside the sweep or a peak too
// narrow for the sweep's steps.
AxisFitResult FitScanAxis(const std::vector<ScanSample>& samples, double sourceDiameter);

struct CrossScanResult {
  bool Ok = false;
  std::string Error;    // names the sweep ("azimuth scan: ...") when one is refused
  double AzOffset = 0;  // sky degrees: the azimuth sweep's centre
  double AzOffsetSigma = 0;
  double ElOffset = 0;  // the elevation sweep's centre
  double ElOffsetSigma = 0;
  double BeamWidth = 0;  // the two sweeps' widths, weighted by their uncertainties
  double BeamWidthSigma = 0;
  AxisFit Az;
  AxisFit El;
};

CrossScanResult FitCrossScan(const std::vector<ScanSample>& azimuthScan,
                             const std::vector<ScanSample>& elevationScan, double sourceDiameter);

}  // namespace zabs::calibration
