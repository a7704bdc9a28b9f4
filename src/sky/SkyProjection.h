// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The polar chart of the sky view: a direction (azimuth, elevation) as a point of
// the unit disc and back. Zenith in the centre, the horizon on the unit circle, the
// elevation linear in the radius (an azimuthal equidistant chart); north up, east to
// the right, as on a compass rose seen from above with the sky behind it. Directions
// below the horizon lie outside the unit circle (elevation −10 at radius 100/90).
//
// Angles are degrees, azimuth from north through east. The disc's Y axis points up
// (north); a caller that draws on a screen turns it over.

namespace zabs {

struct DiscPoint {
  double X = 0;  // east positive, the horizon at ±1 on the east-west line
  double Y = 0;  // north positive
  bool operator==(const DiscPoint&) const = default;
};

struct SkyDirection {
  double Azimuth = 0;    // degrees, 0 ≤ Az < 360 after NormaliseDirection
  double Elevation = 0;  // degrees, −90..90 after NormaliseDirection
  bool operator==(const SkyDirection&) const = default;
};

// The lowest elevation the chart shows, degrees: a band below the horizon that holds
// the elevation stop and an antenna pointing slightly below the horizon.
inline constexpr double kChartLowestElevation = -10.0;
// The chart's outer radius in units of the horizon's radius.
inline constexpr double kChartOuterRadius = (90.0 - kChartLowestElevation) / 90.0;

// Radius of the circle of elevation `elevation`: (90 − El) / 90.
double RadiusOfElevation(double elevation);

// The point of a direction: r = (90 − El) / 90, X = r·sin Az, Y = r·cos Az.
DiscPoint ProjectToDisc(double azimuth, double elevation);

// The direction of a point: El = 90 − 90·r, Az = atan2(X, Y) in 0..360; the centre
// gives azimuth 0. A point beyond radius 2 (below the nadir) gives an elevation
// below −90 as the formula does; the chart never draws there.
SkyDirection DiscToSky(DiscPoint point);

// A direction as an antenna reading may give it, brought onto the sphere's usual
// ranges: the elevation taken modulo 360 into −180..180 (an encoder that reads 359
// for one degree below the horizon), one beyond 90 folded over the zenith (elevation
// 180 − El, azimuth + 180) and one below −90 over the nadir, the azimuth modulo 360.
// NaN stays NaN.
SkyDirection NormaliseDirection(double azimuth, double elevation);

// A point moved onto the chart's outer rim when it lies beyond it (radius
// kChartOuterRadius), so that a marker below the chart's lowest elevation still shows
// at its azimuth.
DiscPoint ClampToChart(DiscPoint point);

}  // namespace zabs
