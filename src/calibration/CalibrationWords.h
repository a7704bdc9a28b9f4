// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a calibration result means, in words for the operator, and what it gives to
// apply. Texts are UTF-8 ("°"); every number goes through common/NumberText.h.
//
// Offsets in a result are as the encoders err, positive when they read too high
// (CalibrationRun.h), azimuth in sky degrees. The words give the azimuth in degrees
// of azimuth (sky degrees / cos el): an encoder reading too high in azimuth reads
// "too far east". An offset smaller than twice its uncertainty is "within its
// uncertainty".
//
// What to apply: a pointing model's fitted terms; for a single cross scan or a Sun
// noise run the zero offsets alone (AzZero = -azimuth offset / cos el, ElZero =
// -elevation offset), so that EncoderToTrue takes the encoders' reading at the peak
// to the source. A result is measured with the model in force already applied, so
// it is combined with that model (CombineModels).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "calibration/CalibrationRun.h"
#include "rotor/PointingError.h"

namespace zabs::calibration {

// Above this elevation an azimuth offset cannot be told in degrees of azimuth.
inline constexpr double kHighestAzimuthWordsEl = 88.5;

// "Cross scan", "Sun noise", "Pointing model".
const char* ProcedureTitle(Procedure procedure);
// "Sun", "Moon", "Cas A", "Cyg A".
const char* SourceTitle(CalibrationSource source);

// The decimals from `least` on (at most 4) at which `sigma` shows a digit other than 0.
int DecimalsFor(double sigma, int least);
// "0.21° ± 0.02°", "0.300° ± 0.004°": the value and its uncertainty, with at least
// `decimals` decimals and as many more as the uncertainty needs (DecimalsFor).
std::string DegreesPlusMinus(double value, double sigma, int decimals = 2);

// "Azimuth reads 0.21° ± 0.02° too far east" (degrees of azimuth at elevation `el`);
// "Azimuth reads true within its uncertainty (0.01° ± 0.02°)".
std::string AzimuthWords(double skyOffset, double skySigma, double el);
// "Elevation reads 0.10° ± 0.01° too high" / "too low" / within its uncertainty.
std::string ElevationWords(double offset, double sigma);
// "Beam 0.68° ± 0.01° (0.67° expected for 3 m at 10368 MHz)"; without the
// parenthesis for a dish or band that is not positive.
std::string BeamWords(double beam, double sigma, double dishMetres, double bandMHz);

// Sun noise: "Sun noise 13.2 dB ± 0.1 dB; a 3 m dish should show 14.0 dB; G/T 21.5 dB/K"
// and the flux taken, or why there is no G/T.
std::vector<std::string> NoiseWords(const CalibrationResult& result, double dishMetres);

// A pointing model: each term standing clear of its uncertainty in words, the ones
// that do not, and the RMS before and after.
std::vector<std::string> ModelWords(const CalibrationResult& result);

// Every finding of a result, one a line: the offsets and the beam, and what the
// procedure adds.
std::vector<std::string> ResultWords(const CalibrationResult& result, double dishMetres);

// The model's terms, one a line: "azimuth zero 0.300°", ..., "mast tilt 0.300°
// toward azimuth 120.0°", "sag 0.100°"; "no model" for none.
std::vector<std::string> ModelTermLines(const PointingError& model);

// The model in one line, its terms that are not 0: "azimuth zero 0.301°, elevation
// zero -0.199°"; "none" for no model.
std::string ModelSummary(const PointingError& model);

struct ApplyPlan {
  bool Ok = false;
  std::string Why;           // why the result gives nothing to apply; empty when Ok
  PointingError FromResult;  // what the result measured on top of the model in force
  PointingError After;       // CombineModels(inForce, FromResult): what to apply
  std::string Confirmation;  // the question with the terms before and after
};

// What applying `result` over the model `inForce` puts in force, and the question to
// ask first.
ApplyPlan PlanApply(const PointingError& inForce, const CalibrationResult& result);

// The question before the model in force is removed; empty when there is none.
std::string RemoveConfirmation(const PointingError& inForce);

// The results list's cells: time UTC ("2026-12-17 02:17"), source, procedure,
// azimuth offset ± σ (degrees of azimuth), elevation offset ± σ, beam, Y dB, G/T
// dB/K; empty where the result has none.
inline constexpr int kResultColumns = 8;
std::array<std::string, kResultColumns> ResultCells(const CalibrationResult& result);
std::array<std::string, kResultColumns> ResultHeaders();

// The run's state in words: "Cross scan on the Sun: azimuth sweep, point 3 of 9",
// "Cross scan on the Sun done", "Cross scan on the Sun stopped: <why>", or "No run
// yet".
std::string RunStatusWords(const CalibrationProgress& progress);

}  // namespace zabs::calibration
