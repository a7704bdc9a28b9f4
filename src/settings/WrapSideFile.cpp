// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/WrapSideFile.h"

#include <cmath>

#include "common/NumberText.h"
#include "settings/IniFile.h"

namespace zabs {

namespace {

// How far a recorded travel azimuth may lie from a whole number of turns from its
// reading (the text's rounding only).
constexpr double kTurnSlack = 1e-6;

}  // namespace

WrapSideRead ReadWrapSide(const std::string& path) {
  WrapSideRead read;
  const IniFile file = IniFile::Load(path);
  if (!file.ReadProblem().empty()) {
    read.Problem = file.ReadProblem();
    return read;
  }
  if (!file.Existed()) return read;
  auto number = [&](const char* key) -> std::optional<double> {
    const auto text = file.ReadString(kWrapSideSection, key);
    if (!text) return std::nullopt;
    const auto value = ParseStrictNumber(*text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
  };
  const auto travel = number("TravelAz");
  const auto reading = number("Reading");
  if (!travel || !reading || std::abs(*reading) > 720 || std::abs(*travel) > 1440) {
    read.Problem = "The wrap side record " + path + " is damaged; the side is taken from the reading alone";
    return read;
  }
  const double turns = (*travel - *reading) / 360;
  if (std::abs(turns - std::round(turns)) * 360 > kTurnSlack) {
    read.Problem =
        "The wrap side record " + path +
        " holds a travel azimuth that does not fit its reading; the side is taken from the reading "
        "alone";
    return read;
  }
  read.Record = WrapRecord{*travel, *reading};
  return read;
}

std::string WrapSideText(const WrapRecord& record, std::int64_t utcSeconds) {
  return std::string("[") + kWrapSideSection + "]\nTravelAz=" + FormatGeneral(record.TravelAz, 17) +
         "\nReading=" + FormatGeneral(record.Reading, 17) + "\nUTC=" + IntegerText(utcSeconds) + "\n";
}

void WriteWrapSide(const std::string& path, const WrapRecord& record, std::int64_t utcSeconds) {
  ReplaceFileDurably(path, WrapSideText(record, utcSeconds));
}

}  // namespace zabs
