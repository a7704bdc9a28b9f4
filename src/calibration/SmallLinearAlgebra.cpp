// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/SmallLinearAlgebra.h"

#include <cmath>

namespace zabs::calibration {
namespace {

// Solves L L^T y = rhs in place.
void CholeskySolve(const SquareMatrix& l, std::vector<double>& y) {
  const std::size_t n = l.N;
  for (std::size_t i = 0; i < n; ++i) {
    double s = y[i];
    for (std::size_t k = 0; k < i; ++k) s -= l(i, k) * y[k];
    y[i] = s / l(i, i);
  }
  for (std::size_t i = n; i-- > 0;) {
    double s = y[i];
    for (std::size_t k = i + 1; k < n; ++k) s -= l(k, i) * y[k];
    y[i] = s / l(i, i);
  }
}

}  // namespace

bool SolveSymmetric(const SquareMatrix& a, const std::vector<double>& b, std::vector<double>& x,
                    SquareMatrix* inverse) {
  const std::size_t n = a.N;
  if (b.size() != n) return false;
  std::vector<double> scale(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(a(i, i) > 0) || !std::isfinite(a(i, i))) return false;
    scale[i] = 1 / std::sqrt(a(i, i));
  }
  // Cholesky factor of the scaled matrix D A D (unit diagonal).
  SquareMatrix l(n);
  for (std::size_t j = 0; j < n; ++j) {
    double d = a(j, j) * scale[j] * scale[j];
    for (std::size_t k = 0; k < j; ++k) d -= l(j, k) * l(j, k);
    if (!(d > 1e-12)) return false;
    l(j, j) = std::sqrt(d);
    for (std::size_t i = j + 1; i < n; ++i) {
      double s = a(i, j) * scale[i] * scale[j];
      for (std::size_t k = 0; k < j; ++k) s -= l(i, k) * l(j, k);
      l(i, j) = s / l(j, j);
    }
  }
  std::vector<double> y(n);
  for (std::size_t i = 0; i < n; ++i) y[i] = b[i] * scale[i];
  CholeskySolve(l, y);
  for (std::size_t i = 0; i < n; ++i) y[i] *= scale[i];
  x = y;
  if (inverse != nullptr) {
    *inverse = SquareMatrix(n);
    for (std::size_t c = 0; c < n; ++c) {
      std::vector<double> e(n, 0.0);
      e[c] = 1;
      CholeskySolve(l, e);
      for (std::size_t r = 0; r < n; ++r) (*inverse)(r, c) = e[r] * scale[r] * scale[c];
    }
  }
  return true;
}

}  // namespace zabs::calibration
