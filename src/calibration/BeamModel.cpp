// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/BeamModel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zabs::calibration {
namespace {

constexpr double kSpeedOfLight = 299.792458;  // metres per microsecond: wavelength = c / MHz
constexpr double kFourLn2 = 2.772588722239781;

// 8-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr std::array<double, 8> kNodes = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                          -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                          0.7966664774136267,  0.9602898564975363};
constexpr std::array<double, 8> kWeights = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                                            0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                                            0.2223810344533745, 0.1012285362903763};

}  // namespace

double HalfPowerBeamWidth(double dishDiameterMetres, double frequencyMHz) {
  if (!(dishDiameterMetres > 0) || !(frequencyMHz > 0)) return 0;
  return 70.0 * (kSpeedOfLight / frequencyMHz) / dishDiameterMetres;
}

double ScaledBesselI0(double x) {
  // Abramowitz and Stegun 9.8.1 and 9.8.2.
  const double ax = std::fabs(x);
  if (ax < 3.75) {
    const double t = (x / 3.75) * (x / 3.75);
    const double i0 =
        1.0 + t * (3.5156229 +
                   t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
    return i0 * std::exp(-ax);
  }
  const double t = 3.75 / ax;
  const double p =
      0.39894228 +
      t * (0.01328592 +
           t * (0.00225319 +
                t * (-0.00157565 +
                     t * (0.00916281 +
                          t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))));
  return p / std::sqrt(ax);
}

double DiscResponse(double offset, double beamWidth, double discDiameter) {
  if (!(beamWidth > 0) || std::isnan(offset) || std::isnan(discDiameter)) return std::nan("");
  const double k = kFourLn2 / (beamWidth * beamWidth);
  const double d = std::fabs(offset);
  const double a = std::fabs(discDiameter) / 2;
  if (a < beamWidth * 1e-4) return std::exp(-k * d * d);
  // Mean of the beam over the disc: (2 / a^2) * integral over r in [0, a] of
  // exp(-k (r^2 + d^2)) I0(2 k r d) r dr, written as exp(-k (r - d)^2) e^-x I0(x)
  // with x = 2 k r d so that no term overflows. The integrand changes over about a
  // beam width, so the panels are at most a quarter beam wide.
  const int panels = std::clamp(static_cast<int>(std::ceil(4 * a / beamWidth)), 2, 256);
  const double h = a / panels;
  double sum = 0;
  for (int p = 0; p < panels; ++p) {
    const double mid = (p + 0.5) * h;
    double part = 0;
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
      const double r = mid + kNodes[i] * h / 2;
      const double dr = r - d;
      part += kWeights[i] * std::exp(-k * dr * dr) * ScaledBesselI0(2 * k * r * d) * r;
    }
    sum += part * h / 2;
  }
  return 2 * sum / (a * a);
}

double NormalisedDiscResponse(double offset, double beamWidth, double discDiameter) {
  return DiscResponse(offset, beamWidth, discDiameter) / DiscResponse(0, beamWidth, discDiameter);
}

}  // namespace zabs::calibration
