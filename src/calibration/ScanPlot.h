// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a plot of one sweep of a cross scan shows, decided without a window: the
// readings as points (power in dB against the offset in sky degrees), the fitted
// curve where there is a fit, its centre, and the axes' ranges with ticks at round
// steps and their labels (common/NumberText.h). The window only maps it to pixels.
// Also which scan the window shows: the one going on, else the last finished.

#include <optional>
#include <string>
#include <vector>

#include "calibration/CalibrationRun.h"
#include "calibration/CrossScanFit.h"

namespace zabs::calibration {

struct PlotTick {
  double Value = 0;
  std::string Label;
};

struct ScanPlot {
  std::string Title;  // "Azimuth sweep", "Elevation sweep"
  std::vector<ScanSample> Points;
  std::vector<ScanSample> Curve;  // the fit through the offsets' range; empty without one
  std::optional<double> Centre;   // the fitted centre
  double XMin = -1, XMax = 1;     // sky degrees
  double YMin = 0, YMax = 1;      // dB
  std::vector<PlotTick> XTicks;   // none without readings
  std::vector<PlotTick> YTicks;
};

// Ticks at 1, 2 or 5 times a power of ten covering [lo, hi], at most about
// `maxTicks` of them, labelled with the decimals their step needs. Nothing for a
// range that is empty or not finite.
std::vector<PlotTick> RoundTicks(double lo, double hi, int maxTicks);

// The plot of one sweep; `fit` when the sweep was fitted, `sourceDiameter` for its
// curve (CrossScanFit.h's shape).
ScanPlot MakeScanPlot(const std::string& title, const std::vector<ScanSample>& samples,
                      const std::optional<AxisFit>& fit, double sourceDiameter);

struct ShownScan {
  std::string Caption;  // "Scan going on", "Scan of 2026-12-17 02:17 UTC"; empty: none
  ScanPlot Az;
  ScanPlot El;
};

// The scan the window shows: the one going on while a sweep has readings; else the
// selected result's last scan (`selected` an index into progress.Results, none: the
// latest), else a pointing model's last finished scan so far.
ShownScan ScanToShow(const CalibrationProgress& progress, std::optional<std::size_t> selected);

}  // namespace zabs::calibration
