// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Positions of the Sun, the Moon (with the figures an Earth-Moon-Earth operator
// needs) and fixed radio sources for the station, and the direction of a fixed place
// on the Earth. All angles are degrees; longitudes are positive to the WEST,
// latitudes positive to the north; instants are UTC date-times (days since
// 1899-12-30 00:00). No refraction anywhere.

#include <cstdint>
#include <string_view>

#include "astro/AstroMath.h"
#include "astro/TrackResult.h"

namespace zabs {

// The Sun's position from a low-precision solar theory (mean anomaly, mean longitude,
// equation of centre, fixed obliquity 23.43999), geocentric: no parallax, aberration
// or nutation; about 0.01 degree in declination over this century. Writes Azimuth,
// Elevation, Gha, Declination and Distance (always 149600055 km); leaves Attenuation,
// Shift and MoonCentreDistance as they are. At the single instant of true longitude
// exactly 180 the right ascension is 0/0.
void SunPosition(double utc, double longitude, double latitude, TrackResult& result);

// The Sun's true ecliptic longitude λ (degrees, 0..360) for a Julian date.
double SunTrueLongitude(double julianDate);

struct Equatorial {
  double RightAscension;  // degrees
  double Declination;     // degrees
};
// The Sun's declination and right ascension from its true longitude, with the fixed
// obliquity; the right ascension by the half-angle form, −180..180, not reduced.
Equatorial SunEquatorialFromLongitude(double trueLongitude);

// A fixed source at right ascension `raText` ("hh:mm:ss") and declination `decText`
// ("dd:mm.mm"), taken as written (no precession, nutation or aberration). Writes
// Azimuth, Elevation, Gha and Declination; leaves the other fields as they are.
void RadioSourcePosition(std::string_view raText, std::string_view decText, double utc, double longitude,
                         double latitude, TrackResult& result);

// The Moon as seen from the station on band `band` (MHz), from a truncated series in
// the mean elements of the epoch 1900 January 0.5 UT (errors of a few tenths of a
// degree) and a spherical Earth of radius 6378.14 km. Writes all eight fields:
//   Azimuth, Elevation  topocentric; at a pole (latitude ±90) the azimuth counts
//                       from the station's meridian: local hour angle + 180 at the
//                       north pole, 360 − hour angle at the south pole, as
//                       HorizontalFromEquatorial gives it;
//   Gha                 Greenwich hour angle of the topocentric direction;
//   Declination         topocentric declination + 0.5 (shown value only);
//   Distance            station to the Moon's near surface, km, 0.1 km steps;
//   Attenuation         40·log10(Distance / 350012), dB;
//   Shift               Doppler shift of the echo, kHz: the Earth's rotation term
//                       plus the radial term from the change of the centre distance
//                       since `previousCentre` (km) over `intervalMinutes`;
//   MoonCentreDistance  geocentric distance of the centre, km.
// `previousCentre` is 0 for a first computation, whose Shift then has no meaning. A
// zero, negative or NaN interval gives a radial term of 0. `band` must not be 0.
void MoonEphemeris(std::uint16_t band, double utc, double intervalMinutes, double longitude, double latitude,
                   double previousCentre, TrackResult& result);

// --- the steps of MoonEphemeris, for its callers' checks ---

// East longitude 0..360 from the west-positive longitude: 360 − longitude, less 360
// when above 360.
double MoonEastLongitude(double longitude);

// Days since 1900 January 0.5 UT of the calendar date and UT hours, as the Moon
// series counts them, with the Gregorian calendar's leap years: Julian date −
// 2415020 for every date.
double MoonDayCount(std::int64_t year, int month, int day, double utHours);

// The Moon's geocentric position of an instant.
struct MoonGeocentric {
  double DayCount;            // d, days since 1900 January 0.5 UT
  double LocalSiderealHours;  // 0 ≤ LST < 24, for the station's east longitude
  double Longitude;           // ecliptic λ, degrees
  double Latitude;            // ecliptic β, degrees
  double Parallax;            // horizontal parallax, degrees
  double Distance;            // R, km, centre of the Earth to centre of the Moon
  double RightAscension;      // α, degrees, 0..360
  double Declination;         // δ, degrees
};
MoonGeocentric MoonGeocentricPosition(double utc, double eastLongitude);

// Rotation term of the echo's Doppler shift, Hz, for the station at `latitude`, the
// Moon at eastward hour angle `eastHourAngle` (positive while rising) and shown
// declination `declination`, on band `band` MHz. 0 on the meridian.
double MoonRotationTermHz(double latitude, double eastHourAngle, double declination, std::uint16_t band);

// Radial term of the echo's Doppler shift, whole Hz truncated toward zero: twice the
// approach speed (previous − present centre distance over the interval) divided by
// the wavelength. 0 when the interval is not positive.
double MoonRadialTermHz(double previousCentre, double centre, double intervalMinutes, std::uint16_t band);

// Extra two-way path loss, dB, of a Moon at `distance` km against 350012 km.
double MoonAttenuation(double distance);

// A fixed place on the Earth (longitude west positive, latitude) seen from the
// station: the great-circle bearing (degrees from north, 0..360; no meaning when
// the place is the station itself) and the great-circle distance on a sphere of the
// Earth's mean radius, km. A directional antenna aimed at such a place looks along
// the horizon; its elevation is the operator's choice, not the place's.
struct FixedPlace {
  double Azimuth = 0;
  double DistanceKm = 0;
};
FixedPlace FixedPlaceFromStation(double placeLongitude, double placeLatitude, double stationLongitude,
                                 double stationLatitude);

}  // namespace zabs
