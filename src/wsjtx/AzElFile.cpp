// SPDX-License-Identifier: GPL-3.0-or-later
#include "wsjtx/AzElFile.h"

#include <cmath>

#include "common/NumberText.h"
#include "settings/FileReplacement.h"

namespace zabs::wsjtx {

namespace {

constexpr int kSecondsPerDay = 86400;

// `text` right-aligned in `width` characters, or `width` stars when it is longer.
std::string InWidth(std::string text, int width) {
  const auto size = static_cast<std::size_t>(width);
  if (text.size() > size) return std::string(size, '*');
  return std::string(size - text.size(), ' ') + text;
}

std::string Fixed(double value, int decimals, int width) {
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
  return InWidth(FormatFixed(value, decimals), width);
}

double CompassAzimuth(double degrees) {
  if (!std::isfinite(degrees)) return degrees;
  double azimuth = std::fmod(degrees, 360.0);
  if (azimuth < 0) azimuth += 360.0;
  if (azimuth >= 360.0) azimuth -= 360.0;  // a tiny negative value plus 360 rounds to 360
  return azimuth;
}

// An azimuth just below north that rounds up to 360.0 is written as north, 0.0.
std::string AzimuthText(double degrees) {
  std::string text = Fixed(CompassAzimuth(degrees), 1, 5);
  return text == "360.0" ? "  0.0" : text;
}

std::string BodyLine(const std::string& time, double azimuth, double elevation, const char* name) {
  return time + "," + AzimuthText(azimuth) + "," + Fixed(elevation, 1, 5) + "," + name + "\n";
}

}  // namespace

int UtcSecondOfDay(double utcDays) {
  if (!std::isfinite(utcDays)) return 0;
  const double fraction = utcDays - std::floor(utcDays);
  // A microsecond's allowance, so that a time that is a whole second but stored just
  // below it (12:00:00 as 11:59:59.9999999) keeps its second.
  const auto second = static_cast<long long>(std::floor(fraction * kSecondsPerDay + 1e-6));
  return static_cast<int>(second % kSecondsPerDay);
}

std::string AzElText(const AzElValues& values) {
  int second = values.utcSecondOfDay % kSecondsPerDay;
  if (second < 0) second += kSecondsPerDay;
  const std::string time = IntegerText(second / 3600, 2) + ":" + IntegerText(second / 60 % 60, 2) + ":" +
                           IntegerText(second % 60, 2);

  std::string text;
  text += BodyLine(time, values.moonAzimuth, values.moonElevation, "Moon");
  text += BodyLine(time, values.sunAzimuth, values.sunElevation, "Sun");
  text += BodyLine(time, values.sourceAzimuth, values.sourceElevation, "Source");
  text += InWidth(IntegerText(values.frequencyMHz), 5) + "," + Fixed(values.dxDopplerHz, 1, 8) + "," +
          Fixed(values.dxDopplerRateHzPerMinute, 2, 8) + "," + Fixed(values.selfDopplerHz, 1, 8) + "," +
          Fixed(values.selfDopplerRateHzPerMinute, 2, 8) + ",Doppler, " + (values.transmitting ? "T" : "R") +
          "\n";
  return text;
}

std::optional<std::string> WriteAzElFile(const std::string& path, const AzElValues& values) {
  try {
    ReplaceFileDurably(path, AzElText(values));
  } catch (const FileWriteError& error) {
    if (error.Reason().empty()) return std::string(error.what());
    return std::string(error.what()) + " (" + error.Reason() + ")";
  } catch (const std::exception& error) {
    return "Unable to write to " + path + " (" + error.what() + ")";
  }
  return std::nullopt;
}

}  // namespace zabs::wsjtx
