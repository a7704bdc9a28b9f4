// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pointing model from many cross scans: linear least squares of the scans'
// offsets to the classic terms (rotor/PointingError.h), each term with its
// uncertainty.

#include <array>
#include <string>
#include <vector>

#include "rotor/PointingError.h"

namespace zabs::calibration {

struct ScanObservation {
  Direction Encoder;    // the encoder direction the cross scan was centred on
  double AzOffset = 0;  // the azimuth sweep's fitted centre, sky degrees
  double ElOffset = 0;  // the elevation sweep's fitted centre
  double AzSigma = 0;   // their 1-sigma uncertainties; with every one positive the
  double ElSigma = 0;   // fit weights by them, otherwise all alike
};

struct PointingModelResult {
  bool Ok = false;
  std::string Error;  // why the scans were refused, in words; empty when Ok
  PointingError Model;
  std::array<double, kPointingTermCount> Terms{};   // PointingTerm order; 0 for a term not fitted
  std::array<double, kPointingTermCount> Sigmas{};  // 1-sigma; 0 for a term not fitted
  double ResidualRms = 0;                           // sky degrees, over both axes of every scan (per axis)
  int Observations = 0;
};

inline constexpr std::array<PointingTerm, kPointingTermCount> kAllPointingTerms = {
    PointingTerm::AzZero,      PointingTerm::ElZero,
    PointingTerm::Collimation, PointingTerm::NonPerpendicularity,
    PointingTerm::TiltNorth,   PointingTerm::TiltEast,
    PointingTerm::Sag};

// Fits `terms` (each at most once) to the scans. A scan's offsets are where the
// source was met minus where the encoders expected it, so the model's true-minus-
// encoder difference at the peak is their negative. Refused, with the reason: no
// terms or a term twice, a NaN or infinite value, fewer equations than terms plus
// one, or scans that do not separate the terms (too little spread over the sky).
PointingModelResult FitPointingModel(const std::vector<ScanObservation>& scans,
                                     const std::vector<PointingTerm>& terms = {kAllPointingTerms.begin(),
                                                                               kAllPointingTerms.end()});

}  // namespace zabs::calibration
