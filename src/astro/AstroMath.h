// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numeric ground floor of the astronomy: trigonometry in degrees, the reduction
// of angles into one turn, the readers of the right-ascension and declination texts
// of the star settings, Julian date, the UTC offset, Greenwich mean sidereal time and
// the conversion of equatorial into horizontal coordinates.
//
// Conventions shared by every astronomy function of the program:
// - Angles are degrees in double precision; right ascension is read in hours and
//   turned into degrees by multiplying by 15.
// - Azimuth counts from north (0) through east (90), south (180) and west (270);
//   elevation is degrees above the horizon, negative below it.
// - Hour angles count westward from the meridian (local sidereal time minus right
//   ascension).
// - Station latitude is positive to the north; station longitude is positive to the
//   WEST. Local sidereal time is Greenwich sidereal time minus the longitude.
// - A date-time is a double counting days since 1899-12-30 00:00, its fraction the
//   time of day; the astronomy works on UTC date-times.

#include <cstdint>
#include <string_view>

namespace zabs {

class Clock;

// π as the trigonometry uses it, in extended precision.
inline constexpr long double kPi = 3.1415926535897932385L;

// The trigonometric functions work in long double with kPi and round their result to
// double. None of them checks its argument.
double SinDeg(double degrees);
double CosDeg(double degrees);
// SinDeg / CosDeg; not guarded at ±90 (gives a huge value or ±inf).
double TanDeg(double degrees);
// arctan in degrees, −90 < result < 90.
double ArcTanDeg(double y);
// Quadrant rules: x > 0 → ArcTanDeg(y/x); x < 0 → ArcTanDeg(y/x) + 180; x = 0 → 90,
// 0 or −90 by the sign of y. Range −90 (included) up to 270 (excluded); callers that
// want a full circle add 180 and reduce with Mod360.
double ArcTan2Deg(double y, double x);
// ArcTanDeg(s / √(1.0000000001 − s²)): the constant keeps the root positive when |s|
// reaches 1, so ±1 gives ±90 within about 6e-4 degrees and never divides by zero.
// |s| beyond about 1.00000000005 gives NaN.
double ArcSinDeg(double s);
// 90 − ArcSinDeg(c), 0 to 180.
double ArcCosDeg(double c);
// Common logarithm, ln x / ln 10; x must be positive.
double Log10(double x);
// x reduced into [0, 360): repeated subtraction or addition of 360 (exact for the
// angles the program meets). A tiny negative x, where adding 360 rounds to 360
// itself, gives 0. NaN and infinities give NaN.
double Mod360(double x);

// Right ascension "hh:mm:ss" (hours, minutes and seconds of time) in hours. Only the
// first 10 characters count; the hours and minutes fields end at the first and second
// ":" and each field is cut to 4 characters. A missing ":" leaves the field before
// it empty, so "12" reads as 12 seconds and "12:30" as 12 hours 30 seconds. Each
// field reads as its leading decimal number (leading blanks and a sign allowed, "2x"
// reads as 2); an empty or non-numeric field reads as 0. Never fails.
double RaTextToHours(std::string_view text);

// Declination "dd:mm.mm" (degrees, then minutes with a decimal fraction) in degrees,
// north positive. Only the first 10 characters count; the degrees field ends at the
// first ":" and is cut to 5 characters, the minutes field is the rest, cut to 5. The
// minutes take the sign of the degrees field, so "-05:30.00" is −5.5 and "-00:30.00"
// is −0.5. Fields read as in RaTextToHours; a text without ":" is read wholly as
// minutes. Never fails.
double DecTextToDegrees(std::string_view text);

// Calendar date and time of day of a date-time.
struct DateParts {
  std::int64_t Year;
  int Month;  // 1..12
  int Day;    // 1..31
};
// Proleptic Gregorian date of day number `days` (days since 1899-12-30).
DateParts DateFromDayNumber(std::int64_t days);
// Day number (days since 1899-12-30) of a proleptic Gregorian date.
std::int64_t DayNumberFromDate(std::int64_t year, int month, int day);

struct DateTimeParts {
  std::int64_t Year;
  int Month, Day, Hour, Minute, Second, Millisecond;
};
// Decodes a date-time the way the platform's date library does: the value is first
// rounded to whole milliseconds, then split into date and time of day.
DateTimeParts DecodeDateTime(double dateTime);

// Astronomical Julian date of a date-time (day number formula of Fliegel and Van
// Flandern minus half a day, plus the time of day): 2000-01-01 12:00 gives
// 2451545.0, date-time 0 gives 2415018.5.
double JulianDate(double dateTime);

// The amount to add to a local date-time to obtain UTC, as a fraction of a day,
// daylight saving included: the clock's time-zone offset (on the system clock the C
// library's tm_gmtoff). Asked afresh on every call.
double UTCOffset(Clock& clock);

// Greenwich mean sidereal time in degrees, 0 ≤ θ < 360, for a Julian date in UTC
// (IAU 1982 expression in degrees).
double GreenwichSiderealTime(double julianDate);

struct Horizontal {
  double Azimuth;    // degrees from north through east, 0 ≤ Az < 360
  double Elevation;  // degrees above the horizon
};

// Geocentric horizontal direction of a body at declination δ and local hour angle H
// (westward), for a station at latitude φ (all degrees); no refraction, no parallax.
Horizontal HorizontalFromEquatorial(double declination, double hourAngle, double latitude);

}  // namespace zabs
