// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few linear algebra pieces the fits need, for systems of a handful of unknowns:
// a symmetric positive definite matrix's Cholesky factor, a solve with it and its
// inverse (the covariance of a least-squares fit).

#include <cstddef>
#include <vector>

namespace zabs::calibration {

// An n x n matrix, row by row.
struct SquareMatrix {
  explicit SquareMatrix(std::size_t n) : N(n), Values(n * n, 0.0) {}
  double& operator()(std::size_t r, std::size_t c) { return Values[r * N + c]; }
  double operator()(std::size_t r, std::size_t c) const { return Values[r * N + c]; }
  std::size_t N;
  std::vector<double> Values;
};

// Solves `a` x = `b` for a symmetric positive definite `a` after scaling it to a unit
// diagonal; false (x untouched) when `a` is not positive definite or so ill
// conditioned that a pivot falls below 1e-12 of its diagonal. On success `inverse`,
// when given, receives a's inverse.
bool SolveSymmetric(const SquareMatrix& a, const std::vector<double>& b, std::vector<double>& x,
                    SquareMatrix* inverse = nullptr);

}  // namespace zabs::calibration
