// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An independent reduction of geometric positions to the apparent place and the
// station's horizon, coded from Jean Meeus, Astronomical Algorithms (2nd ed., 1998),
// for checking the precise model. It shares no code with ERFA and uses older
// models: IAU 1976 precession (ch. 21), the short IAU 1980 nutation (ch. 22, 0.5" in
// Δψ, 0.1" in Δε), Greenwich mean sidereal time IAU 1982 (ch. 12) plus the equation
// of the equinoxes, annual aberration of stars with the e-terms (ch. 23) and of the
// Sun (ch. 25, 20.4898"/R), WGS84 station coordinates (ch. 11). Diurnal aberration
// (≤ 0.32") and polar motion are left out. Its own error against a full reduction is
// below 1" in direction; the geometric positions it is given (ELP 2000-82B and
// VSOP87, see oracle/MakeMoonSunFixture.c) add about 1" and, for the Moon, a few
// hundred metres in distance.

#include <cmath>

namespace zabs::meeus {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kRad = kPi / 180.0;
inline constexpr double kArcsec = kRad / 3600.0;
inline constexpr double kLightKmS = 299792.458;
inline constexpr double kKmPerAu = 149597870.7;

struct Vec {
  double x, y, z;
};

inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Norm(Vec a) { return std::sqrt(Dot(a, a)); }

// Rotation of the coordinate frame about its x or z axis by `angle` radians.
inline Vec FrameX(Vec v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {v.x, c * v.y + s * v.z, -s * v.y + c * v.z};
}
inline Vec FrameZ(Vec v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {c * v.x + s * v.y, -s * v.x + c * v.y, v.z};
}

// Julian centuries of TT from J2000.0.
inline double Centuries(double jdTt) { return (jdTt - 2451545.0) / 36525.0; }

// Mean obliquity of the ecliptic (22.2), radians.
inline double MeanObliquity(double T) {
  return (84381.448 - 46.8150 * T - 0.00059 * T * T + 0.001813 * T * T * T) * kArcsec;
}

// Nutation in longitude and obliquity, radians (ch. 22, the four largest terms).
struct Nutation {
  double Psi, Eps;
};
inline Nutation ShortNutation(double T) {
  const double omega = (125.04452 - 1934.136261 * T) * kRad;
  const double L = (280.4665 + 36000.7698 * T) * kRad;
  const double Lm = (218.3165 + 481267.8813 * T) * kRad;
  return {(-17.20 * std::sin(omega) - 1.32 * std::sin(2 * L) - 0.23 * std::sin(2 * Lm) +
           0.21 * std::sin(2 * omega)) *
              kArcsec,
          (9.20 * std::cos(omega) + 0.57 * std::cos(2 * L) + 0.10 * std::cos(2 * Lm) -
           0.09 * std::cos(2 * omega)) *
              kArcsec};
}

// Equatorial J2000 → mean equator and equinox of date, IAU 1976 (21.2, 21.3): the
// frame turned by −ζ about z, θ about y, −z about z.
inline Vec Precess(Vec v, double T) {
  const double zeta = (2306.2181 * T + 0.30188 * T * T + 0.017998 * T * T * T) * kArcsec;
  const double z = (2306.2181 * T + 1.09468 * T * T + 0.018203 * T * T * T) * kArcsec;
  const double theta = (2004.3109 * T - 0.42665 * T * T - 0.041833 * T * T * T) * kArcsec;
  Vec a = FrameZ(v, -zeta);
  const double c = std::cos(theta), s = std::sin(theta);
  a = {c * a.x - s * a.z, a.y, s * a.x + c * a.z};  // frame about y by +θ
  return FrameZ(a, -z);
}

// Mean ecliptic and equinox of J2000 → true equator and equinox of date, adding
// `extraLongitude` (radians) to the ecliptic longitude of date besides the nutation.
inline Vec EclipticJ2000ToTrueOfDate(Vec ecliptic, double T, double extraLongitude = 0) {
  const Vec meanDate = Precess(FrameX(ecliptic, -MeanObliquity(0)), T);
  const double eps0 = MeanObliquity(T);
  const Nutation n = ShortNutation(T);
  // To the ecliptic of date, longitude + Δψ (+ extra), back with the true obliquity.
  Vec e = FrameX(meanDate, eps0);
  e = FrameZ(e, -(n.Psi + extraLongitude));
  return FrameX(e, -(eps0 + n.Eps));
}

// Apparent Greenwich sidereal time, radians (12.4 plus Δψ cos ε).
inline double ApparentSiderealTime(double jdUt1, double jdTt) {
  const double d = jdUt1 - 2451545.0;
  const double T = d / 36525.0;
  const double gmst = 280.46061837 + 360.98564736629 * d + 0.000387933 * T * T - T * T * T / 38710000.0;
  const double Tt = Centuries(jdTt);
  const Nutation n = ShortNutation(Tt);
  return std::fmod(gmst * kRad, 2 * kPi) + n.Psi * std::cos(MeanObliquity(Tt) + n.Eps);
}

// A star's apparent place of date from its J2000 place (radians), with annual
// aberration by 23.3 (κ = 20.49552", with the terms of the eccentric orbit);
// `sunLongitude` is the Sun's true geometric longitude of date, radians.
inline Vec StarApparent(double ra, double dec, double jdTt, double sunLongitude) {
  const double T = Centuries(jdTt);
  const Vec j2000 = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
  const Vec meanDate = Precess(j2000, T);
  // Nutation of the mean place (as a vector through the ecliptic of date).
  const double eps0 = MeanObliquity(T);
  const Nutation n = ShortNutation(T);
  Vec e = FrameX(meanDate, eps0);
  e = FrameZ(e, -n.Psi);
  const Vec trueDate = FrameX(e, -(eps0 + n.Eps));
  double a = std::atan2(trueDate.y, trueDate.x);
  double d = std::asin(trueDate.z);
  const double eps = eps0 + n.Eps;
  const double kappa = 20.49552 * kArcsec;
  const double ecc = 0.016708634 - 0.000042037 * T - 0.0000001267 * T * T;
  const double pi = (102.93735 + 1.71946 * T + 0.00046 * T * T) * kRad;
  const double sl = sunLongitude;
  const double da =
      -kappa * (std::cos(a) * std::cos(sl) * std::cos(eps) + std::sin(a) * std::sin(sl)) / std::cos(d) +
      ecc * kappa * (std::cos(a) * std::cos(pi) * std::cos(eps) + std::sin(a) * std::sin(pi)) / std::cos(d);
  const double dd =
      -kappa * (std::cos(sl) * std::cos(eps) * (std::tan(eps) * std::cos(d) - std::sin(a) * std::sin(d)) +
                std::cos(a) * std::sin(d) * std::sin(sl)) +
      ecc * kappa *
          (std::cos(pi) * std::cos(eps) * (std::tan(eps) * std::cos(d) - std::sin(a) * std::sin(d)) +
           std::cos(a) * std::sin(d) * std::sin(pi));
  a += da;
  d += dd;
  return {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
}

// WGS84 station in the Earth-fixed frame, km; east longitude and geodetic latitude
// in radians, height in m.
inline Vec StationEarthFixed(double eastLon, double lat, double heightM) {
  constexpr double a = 6378.137, f = 1 / 298.257223563;
  const double e2 = f * (2 - f);
  const double N = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
  const double h = heightM / 1000.0;
  return {(N + h) * std::cos(lat) * std::cos(eastLon), (N + h) * std::cos(lat) * std::sin(eastLon),
          (N * (1 - e2) + h) * std::sin(lat)};
}

struct Horizon {
  double Azimuth, Elevation;
};  // degrees

// A true-of-date vector seen from the station whose local sidereal angle is `lst`
// (radians, GAST + east longitude) at geodetic latitude `lat`.
inline Horizon ToHorizon(Vec v, double lst, double lat) {
  const double c = std::cos(lst), s = std::sin(lst);
  const double east = -s * v.x + c * v.y;
  const double north = -std::sin(lat) * (c * v.x + s * v.y) + std::cos(lat) * v.z;
  const double up = std::cos(lat) * (c * v.x + s * v.y) + std::sin(lat) * v.z;
  double az = std::atan2(east, north) / kRad;
  if (az < 0) az += 360;
  return {az, std::atan2(up, std::hypot(east, north)) / kRad};
}

// Angle between two directions given as azimuth and elevation, degrees.
inline double Separation(Horizon a, Horizon b) {
  const Vec u = {std::cos(a.Elevation * kRad) * std::cos(a.Azimuth * kRad),
                 std::cos(a.Elevation * kRad) * std::sin(a.Azimuth * kRad), std::sin(a.Elevation * kRad)};
  const Vec w = {std::cos(b.Elevation * kRad) * std::cos(b.Azimuth * kRad),
                 std::cos(b.Elevation * kRad) * std::sin(b.Azimuth * kRad), std::sin(b.Elevation * kRad)};
  const Vec x = {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
  return std::atan2(Norm(x), Dot(u, w)) / kRad;
}

}  // namespace zabs::meeus
