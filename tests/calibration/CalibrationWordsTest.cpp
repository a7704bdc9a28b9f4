// SPDX-License-Identifier: GPL-3.0-or-later
// A calibration result in words and what it gives to apply: the directions of the
// offsets' words, the uncertainty rule, the Sun noise lines with and without a flux,
// a pointing model's terms, the sign of the model applied (checked against
// EncoderToTrue, with and without a model in force), and the plots' ticks and
// curves. The texts keep their "." under a comma locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CommaLocale.h"
#include "calibration/BeamModel.h"
#include "calibration/CalibrationWords.h"
#include "calibration/ScanPlot.h"

namespace zabs::calibration {
namespace {

constexpr double kRad = M_PI / 180;

// A pointing model result: the mast leaning 0.30 toward 120, the dish sagging 0.10,
// the collimation lost in its noise.
CalibrationResult ModelResult() {
  CalibrationResult r;
  r.Kind = Procedure::PointingModel;
  r.Body = CalibrationSource::Sun;
  r.Utc = 46373.5;
  r.Terms = {kAllPointingTerms.begin(), kAllPointingTerms.end()};
  PointingModelResult& m = r.Model;
  m.Ok = true;
  m.Terms = {0.05, -0.20, 0.004, 0, 0.3 * std::cos(120 * kRad), 0.3 * std::sin(120 * kRad), 0.10};
  m.Sigmas = {0.01, 0.01, 0.01, 0.01, 0.02, 0.02, 0.01};
  m.Model = FromTermVector(m.Terms);
  m.ResidualRms = 0.02;
  r.OffsetsOnly.ResidualRms = 0.17;
  r.RmsBefore = 0.41;
  r.Scans.resize(8);
  r.ScansLeftOut = 1;
  return r;
}

CalibrationResult NoiseResult(bool withFlux) {
  CalibrationResult r;
  r.Kind = Procedure::SunNoise;
  r.Where = {180, 30};
  r.YDb = 13.24;
  r.YSpreadDb = 0.08;
  r.Cycles = 4;
  r.FluxJansky = withFlux ? 2.5e6 : NAN;
  r.FluxFrequencyMHz = withFlux ? 10700 : 0;
  r.SizeCorrectionDb = 0.62;
  r.ExpectedYDb = withFlux ? 14.0 : NAN;
  r.GOverTDb = withFlux ? 21.47 : NAN;
  return r;
}

void CheckWords() {
  struct Case {
    double offset, sigma, el;
    const char* az;
    const char* el_;
  };
  // Azimuth in degrees of azimuth: 0.105 sky degrees at elevation 60 is 0.21.
  const Case cases[] = {
      {0.105, 0.01, 60, "Azimuth reads 0.21\u00B0 \u00B1 0.02\u00B0 too far east",
       "Elevation reads 0.10\u00B0 \u00B1 0.01\u00B0 too high"},
      {-0.3, 0.02, 0, "Azimuth reads 0.30\u00B0 \u00B1 0.02\u00B0 too far west",
       "Elevation reads 0.30\u00B0 \u00B1 0.02\u00B0 too low"},
      {0.03, 0.02, 0, "Azimuth reads true within its uncertainty (0.03\u00B0 \u00B1 0.02\u00B0)",
       "Elevation reads true within its uncertainty (0.03\u00B0 \u00B1 0.02\u00B0)"},
      {-0.04, 0.02, 0, "Azimuth reads 0.04\u00B0 \u00B1 0.02\u00B0 too far west",
       "Elevation reads 0.04\u00B0 \u00B1 0.02\u00B0 too low"},
      {0.1, 0.01, 89.5, "Azimuth cannot be told so near the zenith (0.10\u00B0 \u00B1 0.01\u00B0 of sky)",
       "Elevation reads 0.10\u00B0 \u00B1 0.01\u00B0 too high"},
      {NAN, 0.01, 30, "Azimuth: no offset measured", "Elevation: no offset measured"},
      // An uncertainty below the last decimal gets the decimals it needs.
      {-0.3, 0.0034, 0, "Azimuth reads 0.300\u00B0 \u00B1 0.003\u00B0 too far west",
       "Elevation reads 0.300\u00B0 \u00B1 0.003\u00B0 too low"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.az);
    EXPECT_EQ(AzimuthWords(c.offset, c.sigma, c.el), c.az);
    EXPECT_EQ(ElevationWords(c.offset, c.sigma), c.el_);
  }
  EXPECT_EQ(BeamWords(0.68, 0.01, 3, 10368),
            "Beam 0.68\u00B0 \u00B1 0.01\u00B0 (0.67\u00B0 expected for 3 m at 10368 MHz)");
  EXPECT_EQ(BeamWords(1.5, 0.04, 0, 10368), "Beam 1.50\u00B0 \u00B1 0.04\u00B0");

  EXPECT_EQ(NoiseWords(NoiseResult(true), 3),
            (std::vector<std::string>{
                "Sun noise 13.2 dB \u00B1 0.1 dB; a 3 m dish should show 14.0 dB; G/T 21.5 dB/K",
                "Flux taken: 2500000 Jy (the solar flux typed for 10700 MHz), source size correction 0.62 dB",
                "Over 4 cycles"}));
  EXPECT_EQ(NoiseWords(NoiseResult(false), 3),
            (std::vector<std::string>{"Sun noise 13.2 dB \u00B1 0.1 dB",
                                      "No G/T: no solar flux is typed ([Calibration] SolarFlux)"}));

  EXPECT_EQ(ModelWords(ModelResult()),
            (std::vector<std::string>{
                "The azimuth encoder reads 0.05\u00B0 \u00B1 0.01\u00B0 too far west",
                "The elevation encoder reads 0.20\u00B0 \u00B1 0.01\u00B0 too high",
                "The mast leans 0.30\u00B0 \u00B1 0.02\u00B0 toward azimuth 120\u00B0 \u00B1 4\u00B0",
                "The dish sags 0.10\u00B0 \u00B1 0.01\u00B0 at the horizon",
                "Within their uncertainty: collimation, non-perpendicularity",
                "RMS pointing error 0.41\u00B0 with no correction, 0.17\u00B0 with offsets only, 0.02\u00B0 "
                "with the model",
                "From 8 scans (1 left out)"}));

  const auto cells = ResultCells(NoiseResult(true));
  EXPECT_EQ(cells[6], "13.2");
  EXPECT_EQ(cells[7], "21.5");
  EXPECT_EQ(ModelTermLines(PointingError{0.3, -0.2, 0, 0, 0.25, 120, 0.1})[4],
            "mast tilt 0.250\u00B0 toward azimuth 120.0\u00B0");
  EXPECT_EQ(RoundTicks(-1, 1, 5).front().Label, "-1.0");
  EXPECT_EQ(ModelSummary({}), "none");
  EXPECT_EQ(ModelSummary({0.3008, -0.2, 0, 0, 0, 0, 0}),
            "azimuth zero 0.301\u00B0, elevation zero -0.200\u00B0");
}

TEST(CalibrationWords, OffsetsBeamNoiseAndModelInWords) { CheckWords(); }

TEST(CalibrationWords, TextsKeepTheirPointUnderACommaLocale) {
  test::CommaLocale comma;
  ASSERT_TRUE(comma.Active()) << test::kCommaLocaleMissing;
  CheckWords();
}

// The encoders err by `mount` (the mount's true direction from their reading); a
// cross scan with `inForce` applied meets the source S at the encoder reading
// TrueToEncoder(mount, S) and sees its offsets from where `inForce` takes that
// reading. What the result gives to apply must take that reading back to S.
TEST(CalibrationWords, TheModelAppliedTakesTheEncodersToTheSource) {
  struct Case {
    const char* name;
    PointingError mount;
    PointingError inForce;
    Direction source;
  };
  const Case cases[] = {
      {"offsets, no model in force", {0.3, -0.2, 0, 0, 0, 0, 0}, {}, {150, 40}},
      {"part corrected already", {0.3, -0.2, 0, 0, 0, 0, 0}, {0.1, 0.05, 0, 0, 0, 0, 0}, {200, 20}},
      {"over-corrected", {-0.25, 0.1, 0, 0, 0, 0, 0}, {0.4, 0, 0, 0, 0, 0, 0}, {30, 65}},
      {"lean in force", {0.3, -0.2, 0, 0, 0.2, 90, 0}, {0, 0, 0, 0, 0.2, 90, 0}, {100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Direction encoder = TrueToEncoder(c.mount, c.source);
    const Direction believed = EncoderToTrue(c.inForce, encoder);
    CalibrationResult r;
    r.Kind = Procedure::CrossScan;
    r.Where = c.source;
    double dAz = believed.Az - c.source.Az;
    dAz -= 360 * std::round(dAz / 360);
    r.AzOffset = dAz * std::cos(c.source.El * kRad);
    r.ElOffset = believed.El - c.source.El;
    const ApplyPlan plan = PlanApply(c.inForce, r);
    ASSERT_TRUE(plan.Ok) << plan.Why;
    EXPECT_EQ(plan.After, CombineModels(c.inForce, plan.FromResult));
    const Direction seen = EncoderToTrue(plan.After, encoder);
    EXPECT_NEAR(AngularSeparation(seen, c.source), 0, 2e-3);
    EXPECT_NE(plan.Confirmation.find("In force now:"), std::string::npos);
  }
}

TEST(CalibrationWords, WhatAResultGivesToApply) {
  const PointingError inForce{0.1, 0, 0, 0, 0, 0, 0};
  // A pointing model: its terms, over the model in force, with the RMS in the question.
  const CalibrationResult model = ModelResult();
  const ApplyPlan fromModel = PlanApply(inForce, model);
  ASSERT_TRUE(fromModel.Ok);
  EXPECT_EQ(fromModel.FromResult, model.Model.Model);
  EXPECT_NEAR(fromModel.After.AzZero, 0.15, 1e-12);
  EXPECT_NE(fromModel.Confirmation.find("RMS pointing error 0.41\u00B0 before, 0.02\u00B0 with the model"),
            std::string::npos);
  // Nothing from a model that did not fit, from a scan at the zenith or without offsets.
  CalibrationResult failed = model;
  failed.Model.Ok = false;
  CalibrationResult zenith;
  zenith.Where = {0, 89.9};
  CalibrationResult nan;
  nan.Where = {0, 30};
  nan.AzOffset = NAN;
  for (const CalibrationResult& r : {failed, zenith, nan}) {
    const ApplyPlan plan = PlanApply(inForce, r);
    EXPECT_FALSE(plan.Ok);
    EXPECT_FALSE(plan.Why.empty());
  }
  EXPECT_EQ(RemoveConfirmation({}), "");
  EXPECT_NE(RemoveConfirmation(inForce).find("azimuth zero 0.100\u00B0"), std::string::npos);
}

TEST(CalibrationWords, RunStatusSaysWhereTheRunIs) {
  CalibrationProgress p;
  EXPECT_EQ(RunStatusWords(p), "No run yet");
  p.Running = true;
  p.Status = "azimuth sweep, point 3 of 9";
  EXPECT_EQ(RunStatusWords(p), "Cross scan on the Sun: azimuth sweep, point 3 of 9");
  p.Running = false;
  p.Body = CalibrationSource::CasA;
  p.Kind = Procedure::SunNoise;
  p.Status = "stopped by the operator";
  EXPECT_EQ(RunStatusWords(p), "Sun noise on Cas A stopped: stopped by the operator");
  p.LastDone = true;
  EXPECT_EQ(RunStatusWords(p), "Sun noise on Cas A done");
}

TEST(ScanPlot, TicksAtRoundSteps) {
  struct Case {
    double lo, hi;
    int max;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {-2, 2, 7, {"-2", "-1", "0", "1", "2"}},
      {-2, 2, 9, {"-2.0", "-1.5", "-1.0", "-0.5", "0.0", "0.5", "1.0", "1.5", "2.0"}},
      {-0.05, 0.31, 5, {"0.0", "0.1", "0.2", "0.3"}},
      {-61.3, -48.2, 6, {"-60", "-55", "-50"}},
      {3, 3, 5, {}},
      {0, NAN, 5, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    for (const PlotTick& t : RoundTicks(c.lo, c.hi, c.max)) labels.push_back(t.Label);
    EXPECT_EQ(labels, c.labels) << c.lo << " " << c.hi;
  }
}

TEST(ScanPlot, TheCurvePeaksAtTheCentreAndTheScanShownFollowsTheRun) {
  AxisFit fit;
  fit.Centre = 0.2;
  fit.BeamWidth = 0.67;
  fit.PeakDb = 12;
  fit.BaselineDb = -50;
  std::vector<ScanSample> samples;
  for (int i = 0; i <= 20; ++i) samples.push_back({-2 + 0.2 * i, -50 + 0.1 * (i % 2)});
  const ScanPlot plot = MakeScanPlot("Azimuth sweep", samples, fit, 0.53);
  ASSERT_FALSE(plot.Curve.empty());
  ASSERT_TRUE(plot.Centre);
  const auto top =
      std::max_element(plot.Curve.begin(), plot.Curve.end(),
                       [](const ScanSample& a, const ScanSample& b) { return a.PowerDb < b.PowerDb; });
  EXPECT_NEAR(top->Offset, 0.2, 0.03);
  EXPECT_NEAR(top->PowerDb, -38, 0.05);
  EXPECT_LE(plot.YMin, -50);
  EXPECT_GE(plot.YMax, top->PowerDb);
  EXPECT_LT(plot.XMin, -2);
  EXPECT_GT(plot.XMin, -2.2);
  EXPECT_GT(plot.XMax, 2);
  EXPECT_LT(plot.XMax, 2.2);
  EXPECT_TRUE(MakeScanPlot("x", samples, std::nullopt, 0).Curve.empty());

  CalibrationProgress p;
  EXPECT_EQ(ScanToShow(p, std::nullopt).Caption, "");
  CalibrationResult r;
  ScanRecord scan;
  scan.Utc = 46373.0 + 2.0 / 24;
  scan.Fit.Ok = true;
  scan.Fit.Az = fit;
  scan.Fit.El = fit;
  scan.AzSweep = samples;
  scan.ElSweep = samples;
  r.Scans.push_back(scan);
  p.Results.push_back(r);
  ShownScan shown = ScanToShow(p, std::nullopt);
  EXPECT_EQ(shown.Caption, "Scan of 2026-12-17 02:00 UTC");
  EXPECT_FALSE(shown.El.Curve.empty());
  p.Running = true;
  p.AzSweep = {samples.begin(), samples.begin() + 3};
  shown = ScanToShow(p, std::nullopt);
  EXPECT_EQ(shown.Caption, "Scan going on");
  EXPECT_EQ(shown.Az.Points.size(), 3U);
  EXPECT_TRUE(shown.Az.Curve.empty());
}

}  // namespace
}  // namespace zabs::calibration
