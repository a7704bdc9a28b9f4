// SPDX-License-Identifier: GPL-3.0-or-later
#include "astro/Ephemeris.h"

#include <algorithm>
#include <cmath>

namespace zabs {

namespace {

constexpr double kEarthRadiusKm = 6378.14;
constexpr double kEarthDiameterKm = 12756.28;
constexpr double kMoonRadiusKm = 1738.2;
constexpr double kReferenceDistanceKm = 350012.0;
// 4π·6370: twice the path of a point on the equator per day, km (out and back).
constexpr double kRotationPathKm = 80047.78081346793;
constexpr double kSunDistanceKm = 149600055.0;
// The mean radius for distances along the ground (IUGG).
constexpr double kEarthMeanRadiusKm = 6371.0088;

double WavelengthMetres(std::uint16_t band) { return 300.0 / band; }

// Once into a turn: +360 below 0, then −360 above 360.
double ReduceOnce(double x) {
  if (x < 0) x += 360.0;
  if (x > 360.0) x -= 360.0;
  return x;
}

bool IsGregorianLeapYear(std::int64_t y) { return (y % 4 == 0) && (y % 100 != 0 || y % 400 == 0); }

// a / b rounded toward minus infinity, for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The Gregorian leap years from year 1 to `year` (negative for years before 1 in
// the proleptic calendar, year 0 being a leap year).
std::int64_t GregorianLeapYearsThrough(std::int64_t year) {
  return FloorDiv(year, 4) - FloorDiv(year, 100) + FloorDiv(year, 400);
}

}  // namespace

// ---------------------------------------------------------------- Sun

double SunTrueLongitude(double julianDate) {
  const double T = (julianDate - 2451545.0) / 36525.0;
  const double M = 357.5291 + 35999.0503 * T - 0.0001559 * T * T - 0.00000048 * T * T * T;
  const double L0 = 280.46645 + 36000.76983 * T + 0.0003032 * T * T;
  const double C = (1.9146 - 0.004817 * T - 0.000014 * T * T) * SinDeg(M) +
                   (0.019993 - 0.000101 * T) * SinDeg(2 * M) + 0.00029 * SinDeg(3 * M);
  return Mod360(L0 + C);
}

Equatorial SunEquatorialFromLongitude(double lambda) {
  constexpr double kObliquity = 23.43999;
  const double sinDelta = SinDeg(kObliquity) * SinDeg(lambda);
  const double cosDelta = std::sqrt(1.0 - sinDelta * sinDelta);
  Equatorial e{};
  e.Declination = ArcTanDeg(sinDelta / cosDelta);
  // Half-angle form of the arctangent: no quadrant test needed, −180..180.
  e.RightAscension = 2.0 * ArcTanDeg(CosDeg(kObliquity) * SinDeg(lambda) / (CosDeg(lambda) + cosDelta));
  return e;
}

void SunPosition(double utc, double longitude, double latitude, TrackResult& result) {
  const double jd = JulianDate(utc);
  const Equatorial sun = SunEquatorialFromLongitude(SunTrueLongitude(jd));
  const double theta = GreenwichSiderealTime(jd);
  const double H = theta - longitude - sun.RightAscension;  // local hour angle, not reduced
  const Horizontal h = HorizontalFromEquatorial(sun.Declination, H, latitude);
  result.Azimuth = h.Azimuth;
  result.Elevation = h.Elevation;
  result.Gha = Mod360(H + longitude);
  result.Declination = sun.Declination;
  result.Distance = kSunDistanceKm;
}

// ---------------------------------------------------------------- stars

void RadioSourcePosition(std::string_view raText, std::string_view decText, double utc, double longitude,
                         double latitude, TrackResult& result) {
  const double jd = JulianDate(utc);
  const double alpha = 15.0 * RaTextToHours(raText);
  const double delta = DecTextToDegrees(decText);
  const double theta = GreenwichSiderealTime(jd);
  const double H = theta - longitude - alpha;
  const Horizontal h = HorizontalFromEquatorial(delta, H, latitude);
  result.Azimuth = h.Azimuth;
  result.Elevation = h.Elevation;
  result.Gha = Mod360(H + longitude);
  result.Declination = delta;
}

// ---------------------------------------------------------------- Moon

double MoonEastLongitude(double longitude) {
  double east = 360.0 - longitude;
  if (east > 360.0) east -= 360.0;
  return east;
}

double MoonDayCount(std::int64_t year, int month, int day, double utHours) {
  // A: Gregorian leap years between 1900 and the year: from 1901 on those from 1901
  // to year − 1; before 1900 the ones from the year to 1899, negatively, so the
  // count stays continuous backwards in time. 1900 itself is no leap year, so both
  // are the leap years up to year − 1 less the 460 up to 1900. (2100, 2200, 2300
  // are no leap years either: the count stays equal to Julian date − 2415020.)
  const std::int64_t A = GregorianLeapYearsThrough(year - 1) - GregorianLeapYearsThrough(1900);
  const double m = month;
  const double B = std::trunc(30.6 * m - 32.3 + 0.53 / ((m - 1.55) * (m - 1.55)));
  const double L = (IsGregorianLeapYear(year) && month >= 3) ? 1.0 : 0.0;
  return 365.0 * static_cast<double>(year - 1900) + static_cast<double>(A) + B + day + utHours / 24.0 - 0.5 +
         L;
}

MoonGeocentric MoonGeocentricPosition(double utc, double eastLongitude) {
  MoonGeocentric g{};
  const DateTimeParts t = DecodeDateTime(utc);  // milliseconds dropped
  const double UT = t.Hour + t.Minute / 60.0 + t.Second / 3600.0;
  const double d = MoonDayCount(t.Year, t.Month, t.Day, UT);
  const double T = d / 36525.0;
  g.DayCount = d;

  double lst = 6.645854 + 2400.0513 * T + 0.00002581 * T * T + UT + eastLongitude / 15.0;
  lst -= 24.0 * std::trunc(lst / 24.0);
  if (lst < 0) lst += 24.0;  // instants before 1900
  g.LocalSiderealHours = lst;

  const double eps = 23.452294 - 0.0130125 * T;
  const double Lp = 270.4342 + 481267.88 * T - 0.0011 * T * T;
  const double M = 358.4758 + 35999.05 * T - 0.00015 * T * T;
  const double Mp = 296.1046 + 477198.85 * T + 0.0092 * T * T;
  const double D = 350.7375 + 445267.11 * T - 0.0014 * T * T;
  const double F = 11.2509 + 483202.02 * T - 0.00321 * T * T;
  const double E = 1.0 - 0.002495 * T - 0.00000752 * T * T;

  double lambda = Lp;
  lambda += 6.28875 * SinDeg(Mp);
  lambda += 1.274018 * SinDeg(2 * D - Mp);
  lambda += 0.65831 * SinDeg(2 * D);
  lambda += 0.213616 * SinDeg(2 * Mp);
  lambda += -0.185596 * SinDeg(M) * E;
  lambda += -0.114336 * SinDeg(2 * F);
  lambda += 0.058793 * SinDeg(2 * D - 2 * Mp);
  lambda += 0.057212 * SinDeg(2 * D - M - Mp) * E;
  lambda += 0.05332 * SinDeg(2 * D + Mp);
  lambda += 0.045874 * SinDeg(2 * D - M) * E;
  lambda += 0.041024 * SinDeg(Mp - M) * E;
  lambda += -0.034718 * SinDeg(D);
  lambda += -0.030465 * SinDeg(M + Mp) * E;
  lambda += 0.015326 * SinDeg(2 * D - 2 * F);
  lambda += -0.012528 * SinDeg(2 * F + Mp);
  lambda -= 360.0 * std::trunc(lambda / 360.0);
  g.Longitude = lambda;

  double beta = 5.128189 * SinDeg(F);
  beta += 0.280606 * SinDeg(Mp + F);
  beta += 0.277693 * SinDeg(Mp - F);
  beta += 0.173238 * SinDeg(2 * D - F);
  beta += 0.055413 * SinDeg(2 * D + F - Mp);
  beta += 0.046272 * SinDeg(2 * D - F - Mp);
  beta += 0.032573 * SinDeg(2 * D + F);
  beta += 0.017198 * SinDeg(2 * Mp + F);
  g.Latitude = beta;

  g.Parallax = 0.950724 + 0.051818 * CosDeg(Mp) + 0.00953 * CosDeg(2 * D - Mp) + 0.007843 * CosDeg(2 * D) +
               0.002824 * CosDeg(2 * Mp);
  g.Distance = kEarthRadiusKm / SinDeg(g.Parallax);

  double alpha = ArcTanDeg((CosDeg(eps) * SinDeg(lambda) - SinDeg(eps) * TanDeg(beta)) / CosDeg(lambda));
  if (CosDeg(lambda) < 0) alpha += 180.0;
  if (alpha < 0) alpha += 360.0;
  g.RightAscension = alpha;
  g.Declination = ArcSinDeg(SinDeg(beta) * CosDeg(eps) + CosDeg(beta) * SinDeg(eps) * SinDeg(lambda));
  return g;
}

double MoonRotationTermHz(double latitude, double eastHourAngle, double declination, std::uint16_t band) {
  const double w = WavelengthMetres(band);
  // km per day → m/s: / (24·3.6).
  return kRotationPathKm * CosDeg(latitude) * SinDeg(eastHourAngle) * CosDeg(declination) /
         ((1.0 + 0.034 * CosDeg(eastHourAngle)) * 24.0 * 3.6 * w);
}

double MoonRadialTermHz(double previousCentre, double centre, double intervalMinutes, std::uint16_t band) {
  // No time between the two computations leaves no speed to form.
  if (!(intervalMinutes > 0)) return 0.0;
  const double speed = (previousCentre - centre) * 1000.0 / (intervalMinutes * 60.0);  // m/s
  return std::trunc(2.0 * speed / WavelengthMetres(band));
}

double MoonAttenuation(double distance) { return 40.0 * Log10(distance / kReferenceDistanceKm); }

void MoonEphemeris(std::uint16_t band, double utc, double intervalMinutes, double longitude, double latitude,
                   double previousCentre, TrackResult& result) {
  const double phi = latitude;
  const double eastLongitude = MoonEastLongitude(longitude);
  const MoonGeocentric g = MoonGeocentricPosition(utc, eastLongitude);
  const double theta = 15.0 * g.LocalSiderealHours;
  const double R = g.Distance;
  const double alpha = g.RightAscension;
  const double delta = g.Declination;
  result.MoonCentreDistance = R;

  // Topocentric correction on a spherical Earth.
  const double h =
      ArcSinDeg(SinDeg(phi) * SinDeg(delta) + CosDeg(phi) * CosDeg(delta) * CosDeg(theta - alpha));
  const double S = std::sqrt(kEarthRadiusKm * kEarthRadiusKm + R * R - kEarthDiameterKm * R * SinDeg(h));
  result.Distance = std::trunc((S - kMoonRadiusKm) * 10.0 + 0.5) / 10.0;
  const double deltaTopo = ArcSinDeg((R * SinDeg(delta) - kEarthRadiusKm * SinDeg(phi)) / S);
  result.Declination = deltaTopo + 0.5;

  // The topocentric direction's components in the equator plane; the sign of y
  // chooses the half-circle of the arccosine (the parallax can carry the Moon across
  // 0h or 12h, so the geocentric α cannot decide it).
  const double x = R * CosDeg(delta) * CosDeg(alpha) - kEarthRadiusKm * CosDeg(phi) * CosDeg(theta);
  const double y = R * CosDeg(delta) * SinDeg(alpha) - kEarthRadiusKm * CosDeg(phi) * SinDeg(theta);
  double alphaTopo = ArcCosDeg(x / (S * CosDeg(deltaTopo)));
  if (y < 0) alphaTopo = 360.0 - alphaTopo;
  const double H = ReduceOnce(theta - alphaTopo);

  result.Elevation = ArcSinDeg(SinDeg(phi) * SinDeg(deltaTopo) + CosDeg(phi) * CosDeg(deltaTopo) * CosDeg(H));
  double azimuth = ArcCosDeg((SinDeg(deltaTopo) - SinDeg(result.Elevation) * SinDeg(phi)) /
                             (CosDeg(result.Elevation) * CosDeg(phi)));
  if (H > 0 && H < 180) azimuth = 360.0 - azimuth;  // west of the meridian
  // At a pole cos φ is (all but) 0 and the arccosine's argument 0/0 or far beyond 1;
  // with the Moon in the zenith cos El can do the same. The arctangent form has no
  // such division: at a pole it counts the azimuth from the station's meridian.
  // Everywhere else the value above stands as it always did.
  if (std::isnan(azimuth) || std::fabs(phi) >= 90.0) {
    azimuth = HorizontalFromEquatorial(deltaTopo, H, phi).Azimuth;
  }
  result.Azimuth = azimuth;
  result.Gha = ReduceOnce((360.0 - eastLongitude) + theta - alphaTopo);

  // EME Doppler shift: Earth's rotation plus the change of distance.
  const double eastHourAngle = H >= 180 ? 360.0 - H : -H;
  const double rotation = MoonRotationTermHz(phi, eastHourAngle, result.Declination, band);
  const double radial = MoonRadialTermHz(previousCentre, R, intervalMinutes, band);
  result.Shift = (rotation + radial) / 1000.0;
  result.Attenuation = MoonAttenuation(result.Distance);
}

// ---------------------------------------------------------------- fixed place

FixedPlace FixedPlaceFromStation(double placeLongitude, double placeLatitude, double stationLongitude,
                                 double stationLatitude) {
  // The bearing: the place taken as a body in its own zenith, declination = its
  // latitude, hour angle = place longitude − Mod360(station longitude − 360).
  const double H = placeLongitude - Mod360(stationLongitude - 360.0);
  FixedPlace place;
  place.Azimuth = HorizontalFromEquatorial(placeLatitude, H, stationLatitude).Azimuth;
  // The distance by the haversine, exact also for places a few km away.
  const double halfLat = SinDeg((placeLatitude - stationLatitude) / 2.0);
  const double halfLon = SinDeg((placeLongitude - stationLongitude) / 2.0);
  const double a = halfLat * halfLat + CosDeg(placeLatitude) * CosDeg(stationLatitude) * halfLon * halfLon;
  place.DistanceKm = 2.0 * kEarthMeanRadiusKm * std::asin(std::sqrt(std::clamp(a, 0.0, 1.0)));
  return place;
}

}  // namespace zabs
