// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/CrossScanFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "calibration/BeamModel.h"
#include "calibration/SmallLinearAlgebra.h"
#include "common/NumberText.h"

namespace zabs::calibration {
namespace {

constexpr double kDbPerNeper = 4.342944819032518;  // 10 / ln 10
constexpr int kMaxIterations = 200;
// A peak must stand this many noise deviations over the baseline.
constexpr double kPeakOverNoise = 5;

// The unknowns: baseline dB, ln peak, centre, ln width (logarithms keep peak and
// width positive).
using Params = std::array<double, 4>;

struct Model {
  double disc;

  // Shape at `u` degrees from the centre for a beam of width `w`, with r0 the
  // response on axis for that width.
  double Shape(double u, double w, double r0) const { return DiscResponse(u, w, disc) / r0; }

  // The response on axis for the parameters' width, which every value divides by.
  double OnAxis(const Params& p) const { return DiscResponse(0, std::exp(p[3]), disc); }

  double Value(const Params& p, double x, double r0) const {
    return p[0] + kDbPerNeper * std::log1p(std::exp(p[1]) * Shape(x - p[2], std::exp(p[3]), r0));
  }
};

double SumOfSquares(const Model& model, const Params& p, const std::vector<ScanSample>& s) {
  const double r0 = model.OnAxis(p);
  double sum = 0;
  for (const auto& sample : s) {
    const double r = sample.PowerDb - model.Value(p, sample.Offset, r0);
    sum += r * r;
  }
  return sum;
}

// Rows of the Jacobian of the model for every sample.
std::vector<Params> Jacobian(const Model& model, const Params& p, const std::vector<ScanSample>& s) {
  const double a = std::exp(p[1]);
  const double w = std::exp(p[3]);
  const double hx = w * 1e-4;
  const double hw = 1e-4;  // in ln width
  const double wPlus = w * std::exp(hw), wMinus = w * std::exp(-hw);
  const double r0 = DiscResponse(0, w, model.disc);
  const double r0Plus = DiscResponse(0, wPlus, model.disc);
  const double r0Minus = DiscResponse(0, wMinus, model.disc);
  std::vector<Params> rows(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double u = s[i].Offset - p[2];
    const double shape = model.Shape(u, w, r0);
    const double dShapeDu = (model.Shape(u + hx, w, r0) - model.Shape(u - hx, w, r0)) / (2 * hx);
    const double dShapeDlnW = (model.Shape(u, wPlus, r0Plus) - model.Shape(u, wMinus, r0Minus)) / (2 * hw);
    const double f = kDbPerNeper * a / (1 + a * shape);  // d value / d shape
    rows[i] = {1.0, kDbPerNeper * a * shape / (1 + a * shape), -f * dShapeDu, f * dShapeDlnW};
  }
  return rows;
}

// The noise of the readings from neighbouring differences (the source's slope between
// two neighbours is small beside the noise when the sweep samples the beam finely;
// the median keeps the steep flanks from counting).
// The median of neighbours' differences, as a standard deviation of one reading.
// None from fewer than two differences.
std::optional<double> MedianDifferenceNoise(std::vector<double> d) {
  if (d.size() < 2) return std::nullopt;
  std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
  return d[d.size() / 2] / 0.6745 / std::sqrt(2.0);
}

// The receiver's noise from the sweep sorted by offset: from the differences of
// neighbours over the whole sweep, or over its outer quarters alone where that is
// less. On a coarse sweep through a broad peak most neighbours lie on the peak's
// slopes; the sweep's ends, on cold sky, show the noise alone.
double NoiseEstimate(const std::vector<ScanSample>& s) {
  std::vector<double> all, wings;
  const double span = s.back().Offset - s.front().Offset;
  const double lowEnd = s.front().Offset + span / 4, highEnd = s.back().Offset - span / 4;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const double d = std::fabs(s[i].PowerDb - s[i - 1].PowerDb);
    all.push_back(d);
    if (s[i].Offset <= lowEnd || s[i - 1].Offset >= highEnd) wings.push_back(d);
  }
  const double whole = *MedianDifferenceNoise(all);
  const std::optional<double> ends = MedianDifferenceNoise(wings);
  return ends ? std::min(whole, *ends) : whole;
}

AxisFitResult Refuse(std::string why) {
  AxisFitResult r;
  r.Error = std::move(why);
  return r;
}

}  // namespace

AxisFitResult FitScanAxis(const std::vector<ScanSample>& samples, double sourceDiameter) {
  if (std::isnan(sourceDiameter) || sourceDiameter < 0 || !std::isfinite(sourceDiameter))
    return Refuse("the source's diameter is not a size");
  if (samples.size() < static_cast<std::size_t>(kMinScanSamples))
    return Refuse("too few points (" + IntegerText(static_cast<std::int64_t>(samples.size())) +
                  ", at least " + IntegerText(kMinScanSamples) + ")");
  for (const auto& s : samples)
    if (!std::isfinite(s.Offset) || !std::isfinite(s.PowerDb)) return Refuse("a point is not a number");
  std::vector<ScanSample> s = samples;
  std::sort(s.begin(), s.end(), [](const ScanSample& a, const ScanSample& b) { return a.Offset < b.Offset; });
  const double span = s.back().Offset - s.front().Offset;
  if (!(span > 0)) return Refuse("every point lies at the same offset");
  const std::size_t n = s.size();

  // First guesses: the baseline as the readings' lower fifth, the peak from the
  // three-point running mean.
  std::vector<double> sorted;
  for (const auto& x : s) sorted.push_back(x.PowerDb);
  std::sort(sorted.begin(), sorted.end());
  const double baseline = sorted[n / 5];
  const double noise = NoiseEstimate(s);
  std::vector<double> smooth(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t lo = i == 0 ? 0 : i - 1, hi = std::min(n - 1, i + 1);
    double sum = 0;
    for (std::size_t k = lo; k <= hi; ++k) sum += s[k].PowerDb;
    smooth[i] = sum / static_cast<double>(hi - lo + 1);
  }
  const std::size_t top =
      static_cast<std::size_t>(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
  const double peakDb = smooth[top] - baseline;
  if (!(peakDb > kPeakOverNoise * noise) || !(peakDb > 0))
    return Refuse("no peak stands clear of the noise (" + FormatFixed(peakDb, 2) +
                  " dB over the baseline, noise " + FormatFixed(noise, 2) + " dB)");
  if (top < 2 || top + 3 > n)
    return Refuse("the peak lies at an end of the scan: the source was not crossed");
  const double peak = std::pow(10.0, peakDb / 10) - 1;
  const auto overHalf = std::count_if(s.begin(), s.end(), [&](const ScanSample& x) {
    return std::pow(10.0, (x.PowerDb - baseline) / 10) - 1 > peak / 2;
  });
  if (overHalf < 3) return Refuse("the peak is narrower than the scan's steps");
  // Width where the power over the baseline falls to half the peak's.
  auto excess = [&](std::size_t i) { return std::pow(10.0, (smooth[i] - baseline) / 10) - 1; };
  std::size_t left = top, right = top;
  while (left > 0 && excess(left) > peak / 2) --left;
  while (right + 1 < n && excess(right) > peak / 2) ++right;
  const double halfWidth = std::max(s[right].Offset - s[top].Offset, s[top].Offset - s[left].Offset);
  const double measured = std::max(s[right].Offset - s[left].Offset, halfWidth);
  const double width0 = std::max(
      std::sqrt(std::max(measured * measured - 0.5 * sourceDiameter * sourceDiameter, 0.0)), measured / 3);

  const Model model{sourceDiameter};
  Params p = {baseline, std::log(peak), s[top].Offset, std::log(width0)};
  double ssr = SumOfSquares(model, p, s);
  double lambda = 1e-3;
  int iteration = 0;
  bool settled = false;
  for (; iteration < kMaxIterations && !settled; ++iteration) {
    const auto rows = Jacobian(model, p, s);
    const double r0 = model.OnAxis(p);
    SquareMatrix jtj(4);
    std::vector<double> jtr(4, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      const double r = s[i].PowerDb - model.Value(p, s[i].Offset, r0);
      for (std::size_t a = 0; a < 4; ++a) {
        jtr[a] += rows[i][a] * r;
        for (std::size_t b = 0; b < 4; ++b) jtj(a, b) += rows[i][a] * rows[i][b];
      }
    }
    bool improved = false;
    while (lambda < 1e12) {
      SquareMatrix damped = jtj;
      for (std::size_t a = 0; a < 4; ++a) damped(a, a) *= 1 + lambda;
      std::vector<double> step;
      if (!SolveSymmetric(damped, jtr, step)) {
        lambda *= 10;
        continue;
      }
      Params trial = p;
      for (std::size_t a = 0; a < 4; ++a) trial[a] += step[a];
      const double trialSsr = SumOfSquares(model, trial, s);
      if (std::isfinite(trialSsr) && trialSsr <= ssr) {
        settled = ssr - trialSsr <= 1e-12 * (ssr + 1e-30) ||
                  (std::fabs(step[2]) < 1e-9 && std::fabs(step[3]) < 1e-9 && std::fabs(step[0]) < 1e-9);
        p = trial;
        ssr = trialSsr;
        lambda = std::max(lambda / 10, 1e-9);
        improved = true;
        break;
      }
      lambda *= 10;
    }
    if (!improved) settled = true;  // no step lowers the sum: the minimum
  }
  if (!settled || !std::isfinite(ssr)) return Refuse("the fit did not settle");

  const auto rows = Jacobian(model, p, s);
  SquareMatrix jtj(4);
  for (const auto& row : rows)
    for (std::size_t a = 0; a < 4; ++a)
      for (std::size_t b = 0; b < 4; ++b) jtj(a, b) += row[a] * row[b];
  SquareMatrix cov(4);
  std::vector<double> unused;
  if (!SolveSymmetric(jtj, std::vector<double>(4, 0.0), unused, &cov))
    return Refuse("the scan does not determine the peak's centre and width");
  const double variance = ssr / static_cast<double>(n - 4);

  AxisFitResult result;
  AxisFit& f = result.Fit;
  f.BaselineDb = p[0];
  f.PeakDb = kDbPerNeper * std::log1p(std::exp(p[1]));
  f.Centre = p[2];
  f.CentreSigma = std::sqrt(variance * cov(2, 2));
  f.BeamWidth = std::exp(p[3]);
  f.BeamWidthSigma = f.BeamWidth * std::sqrt(variance * cov(3, 3));
  f.ResidualRmsDb = std::sqrt(ssr / static_cast<double>(n));
  f.Iterations = iteration;
  if (f.Centre < s.front().Offset || f.Centre > s.back().Offset)
    return Refuse("the fitted peak lies outside the scan (" + FormatFixed(f.Centre, 3) + " degrees)");
  const double reach = (f.BeamWidth + sourceDiameter) / 2;
  const auto inside = std::count_if(
      s.begin(), s.end(), [&](const ScanSample& x) { return std::fabs(x.Offset - f.Centre) <= reach; });
  if (inside < 3) return Refuse("the peak is narrower than the scan's steps");
  result.Ok = true;
  return result;
}

CrossScanResult FitCrossScan(const std::vector<ScanSample>& azimuthScan,
                             const std::vector<ScanSample>& elevationScan, double sourceDiameter) {
  CrossScanResult r;
  const AxisFitResult az = FitScanAxis(azimuthScan, sourceDiameter);
  if (!az.Ok) {
    r.Error = "azimuth scan: " + az.Error;
    return r;
  }
  const AxisFitResult el = FitScanAxis(elevationScan, sourceDiameter);
  if (!el.Ok) {
    r.Error = "elevation scan: " + el.Error;
    return r;
  }
  r.Ok = true;
  r.Az = az.Fit;
  r.El = el.Fit;
  r.AzOffset = az.Fit.Centre;
  r.AzOffsetSigma = az.Fit.CentreSigma;
  r.ElOffset = el.Fit.Centre;
  r.ElOffsetSigma = el.Fit.CentreSigma;
  const double wa = 1 / std::max(az.Fit.BeamWidthSigma * az.Fit.BeamWidthSigma, 1e-30);
  const double we = 1 / std::max(el.Fit.BeamWidthSigma * el.Fit.BeamWidthSigma, 1e-30);
  r.BeamWidth = (wa * az.Fit.BeamWidth + we * el.Fit.BeamWidth) / (wa + we);
  r.BeamWidthSigma = 1 / std::sqrt(wa + we);
  return r;
}

}  // namespace zabs::calibration
