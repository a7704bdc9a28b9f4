// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/ScanPlot.h"

#include <algorithm>
#include <cmath>

#include "calibration/BeamModel.h"
#include "common/NumberText.h"

namespace zabs::calibration {

namespace {

constexpr int kCurvePoints = 161;

}  // namespace

std::vector<PlotTick> RoundTicks(double lo, double hi, int maxTicks) {
  std::vector<PlotTick> ticks;
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || maxTicks < 2) return ticks;
  const double rough = (hi - lo) / (maxTicks - 1);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * power;
    if (step >= rough) break;
  }
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  const double first = std::ceil(lo / step - 1e-9);
  for (double k = first; k * step <= hi + step * 1e-9; k += 1) {
    const double v = k * step;
    std::string label = FormatFixed(v, decimals);
    if (label.find_first_not_of("-0.") == std::string::npos) label = FormatFixed(0.0, decimals);  // no "-0.0"
    ticks.push_back({v, label});
  }
  return ticks;
}

ScanPlot MakeScanPlot(const std::string& title, const std::vector<ScanSample>& samples,
                      const std::optional<AxisFit>& fit, double sourceDiameter) {
  ScanPlot plot;
  plot.Title = title;
  for (const ScanSample& s : samples) {
    if (std::isfinite(s.Offset) && std::isfinite(s.PowerDb)) plot.Points.push_back(s);
  }
  if (plot.Points.empty()) return plot;  // no scales for no readings
  auto [xLo, xHi] =
      std::minmax_element(plot.Points.begin(), plot.Points.end(),
                          [](const ScanSample& a, const ScanSample& b) { return a.Offset < b.Offset; });
  auto [yLo, yHi] =
      std::minmax_element(plot.Points.begin(), plot.Points.end(),
                          [](const ScanSample& a, const ScanSample& b) { return a.PowerDb < b.PowerDb; });
  double x0 = xLo->Offset, x1 = xHi->Offset;
  double y0 = yLo->PowerDb, y1 = yHi->PowerDb;
  if (fit && std::isfinite(fit->Centre) && fit->BeamWidth > 0 && std::isfinite(fit->PeakDb) &&
      std::isfinite(fit->BaselineDb)) {
    const double peak = std::pow(10.0, fit->PeakDb / 10.0) - 1;
    const double disc = std::isfinite(sourceDiameter) && sourceDiameter > 0 ? sourceDiameter : 0;
    for (int i = 0; i < kCurvePoints; ++i) {
      const double x = x0 + (x1 - x0) * i / (kCurvePoints - 1);
      const double shape = NormalisedDiscResponse(x - fit->Centre, fit->BeamWidth, disc);
      const double db = fit->BaselineDb + 10 * std::log10(1 + peak * shape);
      if (!std::isfinite(db)) continue;
      plot.Curve.push_back({x, db});
      y0 = std::min(y0, db);
      y1 = std::max(y1, db);
    }
    plot.Centre = fit->Centre;
  }
  if (!(x1 > x0)) {
    x0 -= 0.5;
    x1 += 0.5;
  }
  if (!(y1 - y0 > 0.5)) {
    const double mid = (y0 + y1) / 2;
    y0 = mid - 0.25;
    y1 = mid + 0.25;
  }
  // A little room around the readings, so that no point sits on the frame.
  const double pad = (y1 - y0) * 0.08;
  const double side = (x1 - x0) * 0.03;
  plot.XMin = x0 - side;
  plot.XMax = x1 + side;
  plot.YMin = y0 - pad;
  plot.YMax = y1 + pad;
  plot.XTicks = RoundTicks(plot.XMin, plot.XMax, 7);
  plot.YTicks = RoundTicks(plot.YMin, plot.YMax, 6);
  return plot;
}

ShownScan ScanToShow(const CalibrationProgress& p, std::optional<std::size_t> selected) {
  ShownScan shown;
  if (p.Running && (!p.AzSweep.empty() || !p.ElSweep.empty())) {
    shown.Caption = "Scan going on";
    shown.Az = MakeScanPlot("Azimuth sweep", p.AzSweep, std::nullopt, p.SourceDiameter);
    shown.El = MakeScanPlot("Elevation sweep", p.ElSweep, std::nullopt, p.SourceDiameter);
    return shown;
  }
  const ScanRecord* scan = nullptr;
  double diameter = p.SourceDiameter;
  if (p.Running && !p.Scans.empty()) {
    scan = &p.Scans.back();
  } else if (!p.Results.empty()) {
    const std::size_t i = selected && *selected < p.Results.size() ? *selected : p.Results.size() - 1;
    const CalibrationResult& r = p.Results[i];
    if (!r.Scans.empty()) scan = &r.Scans.back();
    // The disc of the run that just ended, else the source's usual one.
    if (p.Running || i + 1 != p.Results.size() || p.Body != r.Body) diameter = TypicalSourceDiameter(r.Body);
  }
  if (scan == nullptr) {
    shown.Az = MakeScanPlot("Azimuth sweep", {}, std::nullopt, 0);
    shown.El = MakeScanPlot("Elevation sweep", {}, std::nullopt, 0);
    return shown;
  }
  std::string when = UtcText(scan->Utc);
  if (when.size() >= 16 && when[10] == 'T') {
    when[10] = ' ';
    when.resize(16);
  }
  shown.Caption = "Scan of " + when + " UTC";
  const std::optional<AxisFit> az = scan->Fit.Ok ? std::optional<AxisFit>(scan->Fit.Az) : std::nullopt;
  const std::optional<AxisFit> el = scan->Fit.Ok ? std::optional<AxisFit>(scan->Fit.El) : std::nullopt;
  shown.Az = MakeScanPlot("Azimuth sweep", scan->AzSweep, az, diameter);
  shown.El = MakeScanPlot("Elevation sweep", scan->ElSweep, el, diameter);
  return shown;
}

}  // namespace zabs::calibration
