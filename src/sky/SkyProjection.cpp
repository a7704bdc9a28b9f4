// SPDX-License-Identifier: GPL-3.0-or-later
#include "sky/SkyProjection.h"

#include <cmath>

#include "astro/AstroMath.h"

namespace zabs {

double RadiusOfElevation(double elevation) { return (90.0 - elevation) / 90.0; }

DiscPoint ProjectToDisc(double azimuth, double elevation) {
  const double r = RadiusOfElevation(elevation);
  return {r * SinDeg(azimuth), r * CosDeg(azimuth)};
}

SkyDirection DiscToSky(DiscPoint point) {
  const double r = std::hypot(point.X, point.Y);
  SkyDirection d;
  d.Elevation = 90.0 - 90.0 * r;
  d.Azimuth = r == 0 ? 0.0 : Mod360(std::atan2(point.X, point.Y) * 180.0 / static_cast<double>(kPi));
  return d;
}

SkyDirection NormaliseDirection(double azimuth, double elevation) {
  double el = Mod360(elevation);
  if (el > 180.0) el -= 360.0;
  double az = azimuth;
  if (el > 90.0) {
    el = 180.0 - el;
    az += 180.0;
  } else if (el < -90.0) {
    el = -180.0 - el;
    az += 180.0;
  }
  return {Mod360(az), std::isnan(elevation) ? elevation : el};
}

DiscPoint ClampToChart(DiscPoint point) {
  const double r = std::hypot(point.X, point.Y);
  if (!(r > kChartOuterRadius)) return point;
  const double k = kChartOuterRadius / r;
  return {point.X * k, point.Y * k};
}

}  // namespace zabs
