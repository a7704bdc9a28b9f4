// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/PointingModelFit.h"

#include <algorithm>
#include <cmath>

#include "calibration/SmallLinearAlgebra.h"
#include "common/NumberText.h"

namespace zabs::calibration {
namespace {

constexpr double kRad = 3.14159265358979323846 / 180;

PointingModelResult Refuse(std::string why) {
  PointingModelResult r;
  r.Error = std::move(why);
  return r;
}

}  // namespace

PointingModelResult FitPointingModel(const std::vector<ScanObservation>& scans,
                                     const std::vector<PointingTerm>& terms) {
  if (terms.empty()) return Refuse("no terms to fit");
  std::array<bool, kPointingTermCount> chosen{};
  for (PointingTerm t : terms) {
    const auto i = static_cast<std::size_t>(t);
    if (i >= chosen.size()) return Refuse("an unknown term");
    if (chosen[i]) return Refuse(std::string("the term ") + TermName(t) + " twice");
    chosen[i] = true;
  }
  const std::size_t p = terms.size();
  const std::size_t equations = 2 * scans.size();
  if (equations < p + 1)
    return Refuse("too few scans (" + IntegerText(static_cast<std::int64_t>(scans.size())) + ") for " +
                  IntegerText(static_cast<std::int64_t>(p)) + " terms: at least " +
                  IntegerText(static_cast<std::int64_t>(p / 2 + 1)));
  bool weighted = true;
  for (const auto& s : scans) {
    for (double v : {s.Encoder.Az, s.Encoder.El, s.AzOffset, s.ElOffset, s.AzSigma, s.ElSigma})
      if (!std::isfinite(v)) return Refuse("a scan holds a value that is not a number");
    if (std::fabs(s.Encoder.El) > 90) return Refuse("a scan's elevation lies beyond the zenith");
    if (!(s.AzSigma > 0) || !(s.ElSigma > 0)) weighted = false;
  }

  // Rows: the difference the model gives at the peak's encoder direction, which is
  // minus the offsets.
  struct Row {
    std::array<double, kPointingTermCount> a;
    double y;
    double w;
  };
  std::vector<Row> rows;
  for (const auto& s : scans) {
    const double cosE = std::max(std::cos(s.Encoder.El * kRad), 1e-6);
    const Direction peak{NormaliseAzimuth(s.Encoder.Az + s.AzOffset / cosE), s.Encoder.El + s.ElOffset};
    const auto d = TermDerivatives(peak);
    rows.push_back({d[0], -s.AzOffset, weighted ? 1 / s.AzSigma : 1.0});
    rows.push_back({d[1], -s.ElOffset, weighted ? 1 / s.ElSigma : 1.0});
  }
  SquareMatrix ata(p);
  std::vector<double> aty(p, 0.0);
  for (const auto& r : rows) {
    const double w2 = r.w * r.w;
    for (std::size_t i = 0; i < p; ++i) {
      const double ai = r.a[static_cast<std::size_t>(terms[i])];
      aty[i] += w2 * ai * r.y;
      for (std::size_t j = 0; j < p; ++j) ata(i, j) += w2 * ai * r.a[static_cast<std::size_t>(terms[j])];
    }
  }
  std::vector<double> x;
  SquareMatrix cov(p);
  if (!SolveSymmetric(ata, aty, x, &cov))
    return Refuse(
        "the scans do not separate the terms: spread them over more azimuth and elevation, or fit fewer");

  PointingModelResult result;
  result.Observations = static_cast<int>(scans.size());
  for (std::size_t i = 0; i < p; ++i) result.Terms[static_cast<std::size_t>(terms[i])] = x[i];
  double plain = 0, weightedSum = 0;
  for (const auto& r : rows) {
    double fit = 0;
    for (std::size_t k = 0; k < kPointingTermCount; ++k) fit += r.a[k] * result.Terms[k];
    const double e = r.y - fit;
    plain += e * e;
    weightedSum += e * e * r.w * r.w;
  }
  result.ResidualRms = std::sqrt(plain / static_cast<double>(rows.size()));
  const double variance = weightedSum / static_cast<double>(rows.size() - p);
  for (std::size_t i = 0; i < p; ++i)
    result.Sigmas[static_cast<std::size_t>(terms[i])] = std::sqrt(std::max(variance * cov(i, i), 0.0));
  result.Model = FromTermVector(result.Terms);
  result.Ok = true;
  return result;
}

}  // namespace zabs::calibration
