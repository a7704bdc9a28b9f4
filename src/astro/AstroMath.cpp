// SPDX-License-Identifier: GPL-3.0-or-later
#include "astro/AstroMath.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/Clock.h"
#include "common/NumberText.h"

namespace zabs {

namespace {

constexpr long double kDegPerRad = 180.0L / kPi;

long double RadFromDeg(double degrees) { return static_cast<long double>(degrees) * kPi / 180.0L; }

// Floor division and remainder for day and millisecond arithmetic before 1899.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The leading decimal number of a field: leading blanks, an optional sign, digits
// with an optional "." fraction and an optional exponent. What follows is ignored;
// a field without digits reads as 0.
double LeadingNumber(std::string_view field) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  while (i < n && field[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < n && (field[i] == '+' || field[i] == '-')) ++i;
  std::size_t digits = 0;
  auto isDigit = [&](std::size_t k) { return k < n && field[k] >= '0' && field[k] <= '9'; };
  while (isDigit(i)) {
    ++i;
    ++digits;
  }
  if (i < n && field[i] == '.') {
    ++i;
    while (isDigit(i)) {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return 0.0;
  if (i < n && (field[i] == 'e' || field[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < n && (field[k] == '+' || field[k] == '-')) ++k;
    if (isDigit(k)) {
      while (isDigit(k)) ++k;
      i = k;
    }
  }
  // The prefix holds only the characters checked above, so strict reading succeeds
  // unless the number lies beyond the range of a double.
  return ParseStrictNumber(field.substr(start, i - start)).value_or(0.0);
}

// True when the field's first character after leading blanks is a minus sign.
bool FieldIsNegative(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  return i < field.size() && field[i] == '-';
}

// Splits off the part of `rest` before its first ":" (cut to `width` characters) and
// removes it with the ":". Without a ":" the field is empty and nothing is removed.
std::string_view TakeField(std::string_view& rest, std::size_t width) {
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view field = rest.substr(0, colon).substr(0, width);
  rest.remove_prefix(colon + 1);
  return field;
}

}  // namespace

double SinDeg(double degrees) { return static_cast<double>(std::sin(RadFromDeg(degrees))); }

double CosDeg(double degrees) { return static_cast<double>(std::cos(RadFromDeg(degrees))); }

double TanDeg(double degrees) { return SinDeg(degrees) / CosDeg(degrees); }

double ArcTanDeg(double y) {
  return static_cast<double>(std::atan(static_cast<long double>(y)) * kDegPerRad);
}

double ArcTan2Deg(double y, double x) {
  if (x > 0) return ArcTanDeg(y / x);
  if (x < 0) return ArcTanDeg(y / x) + 180.0;
  if (y > 0) return 90.0;
  if (y < 0) return -90.0;
  return 0.0;
}

double ArcSinDeg(double s) {
  const long double ls = s;
  const long double ratio = ls / std::sqrt(1.0000000001L - ls * ls);
  return static_cast<double>(std::atan(ratio) * kDegPerRad);
}

double ArcCosDeg(double c) { return 90.0 - ArcSinDeg(c); }

double Log10(double x) {
  return static_cast<double>(std::log(static_cast<long double>(x)) / std::log(10.0L));
}

double Mod360(double x) {
  if (!std::isfinite(x)) return std::nan("");
  // Far outside one turn the subtraction loop would take long (or, beyond 2^53,
  // never end); fmod is exact and gives what the loop gives.
  if (std::fabs(x) > 360000.0) x = std::fmod(x, 360.0);
  while (x >= 360.0) x -= 360.0;
  while (x < 0.0) x += 360.0;
  // A tiny negative angle plus 360 rounds to 360 itself, which is 0 in one turn.
  if (x >= 360.0) x = 0.0;
  return x + 0.0;  // no negative zero
}

double RaTextToHours(std::string_view text) {
  std::string_view rest = text.substr(0, 10);
  const std::string_view hours = TakeField(rest, 4);
  const std::string_view minutes = TakeField(rest, 4);
  const std::string_view seconds = rest.substr(0, 4);
  return LeadingNumber(hours) + LeadingNumber(minutes) / 60.0 + LeadingNumber(seconds) / 3600.0;
}

double DecTextToDegrees(std::string_view text) {
  std::string_view rest = text.substr(0, 10);
  const std::string_view degreesField = TakeField(rest, 5);
  const std::string_view minutesField = rest.substr(0, 5);
  const double degrees = LeadingNumber(degreesField);
  const double minutes = LeadingNumber(minutesField) / 60.0;
  // A southern declination is written with the sign on the degrees only; the
  // minutes count in the same direction.
  return FieldIsNegative(degreesField) ? degrees - minutes : degrees + minutes;
}

DateParts DateFromDayNumber(std::int64_t days) {
  // Civil date from days since 1970-01-01 (era-based algorithm, proleptic Gregorian).
  const std::int64_t z = days - static_cast<std::int64_t>(kUnixEpochAsDateTime) + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

std::int64_t DayNumberFromDate(std::int64_t year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = month > 2 ? month - 3 : month + 9;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + static_cast<std::int64_t>(kUnixEpochAsDateTime);
}

DateTimeParts DecodeDateTime(double dateTime) {
  constexpr std::int64_t kMsPerDay = 86400000;
  // Beyond about 1e11 days (far outside any calendar use) the millisecond count
  // would not fit; such values decode as date-time 0.
  const double ms =
      std::isfinite(dateTime) && std::fabs(dateTime) < 1e11 ? std::round(dateTime * 86400000.0) : 0.0;
  const std::int64_t total = static_cast<std::int64_t>(ms);
  const std::int64_t day = FloorDiv(total, kMsPerDay);
  std::int64_t msOfDay = total - day * kMsPerDay;
  const DateParts date = DateFromDayNumber(day);
  DateTimeParts parts{};
  parts.Year = date.Year;
  parts.Month = date.Month;
  parts.Day = date.Day;
  parts.Hour = static_cast<int>(msOfDay / 3600000);
  msOfDay %= 3600000;
  parts.Minute = static_cast<int>(msOfDay / 60000);
  msOfDay %= 60000;
  parts.Second = static_cast<int>(msOfDay / 1000);
  parts.Millisecond = static_cast<int>(msOfDay % 1000);
  return parts;
}

double JulianDate(double dateTime) {
  const double whole = std::floor(dateTime);
  const double fraction = dateTime - whole;
  const DateParts d = DateFromDayNumber(static_cast<std::int64_t>(whole));
  const std::int64_t Y = d.Year;
  const std::int64_t M = d.Month;
  const std::int64_t D = d.Day;
  const std::int64_t a = (M - 14) / 12;  // truncates toward zero: −1 for Jan, Feb
  const std::int64_t dayNumber =
      1461 * (Y + 4800 + a) / 4 + 367 * (M - 2 - 12 * a) / 12 - 3 * ((Y + 4900 + a) / 100) / 4 + D - 32075;
  return (static_cast<double>(dayNumber) - 0.5) + fraction;
}

double UTCOffset(Clock& clock) { return clock.UtcOffsetDays(); }

double GreenwichSiderealTime(double julianDate) {
  const double days = julianDate - 2451545.0;
  const double T = days / 36525.0;
  const double theta = 280.46061837 + 360.98564736629 * days + 0.000387933 * T * T - T * T * T / 38710000.0;
  return Mod360(theta);
}

Horizontal HorizontalFromEquatorial(double declination, double hourAngle, double latitude) {
  Horizontal h{};
  h.Elevation = ArcSinDeg(SinDeg(latitude) * SinDeg(declination) +
                          CosDeg(latitude) * CosDeg(declination) * CosDeg(hourAngle));
  // The arctangent counts from the south toward the west; +180 turns it to north.
  h.Azimuth = Mod360(ArcTan2Deg(SinDeg(hourAngle), SinDeg(latitude) * CosDeg(hourAngle) -
                                                       CosDeg(latitude) * TanDeg(declination)) +
                     180.0);
  return h;
}

}  // namespace zabs
