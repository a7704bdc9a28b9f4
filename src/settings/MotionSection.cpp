// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/MotionSection.h"

#include <algorithm>

#include "common/NumberText.h"

namespace zabs {

namespace {

// A degree or second setting of the section: its field and its range.
struct NumberKey {
  const char* key;
  double MotionSettings::*field;
  double lowest;
  double highest;
  const char* unit;
};
constexpr NumberKey kNumberKeys[] = {
    {"StallDegrees", &MotionSettings::StallDegrees, kStallDegreesMin, kStallDegreesMax, "degrees"},
    {"HysteresisDegrees", &MotionSettings::HysteresisDegrees, kHysteresisMin, kHysteresisMax, "degrees"},
    {"AzMin", &MotionSettings::AzMin, kAzLimitLowest, kAzLimitHighest, "degrees"},
    {"AzMax", &MotionSettings::AzMax, kAzLimitLowest, kAzLimitHighest, "degrees"},
    {"ElMin", &MotionSettings::ElMin, kElLimitLowest, kElLimitHighest, "degrees"},
    {"ElMax", &MotionSettings::ElMax, kElLimitLowest, kElLimitHighest, "degrees"},
};

const NumberKey* NumberKeyFor(std::string_view key) {
  for (const NumberKey& k : kNumberKeys) {
    if (key == k.key) return &k;
  }
  return nullptr;
}

std::string Range(double lowest, double highest) {
  return "from " + FormatGeneral(lowest, 6) + " to " + FormatGeneral(highest, 6);
}

std::string Problem(const char* key, const std::string& value, const std::string& expected) {
  return std::string("[") + kMotionSection + "] " + key + "=\"" + value + "\": " + expected;
}

std::string NumberText(double value) { return FormatGeneral(value, 15); }

}  // namespace

bool SetMotionValue(MotionSettings& s, std::string_view key, std::string_view text) {
  if (key == "StallSeconds") {
    const auto value = ParseStrictNumber(text);
    if (!value || !(*value == 0 || (*value >= kStallSecondsMin && *value <= kStallSecondsMax))) return false;
    s.StallSeconds = *value == 0 ? 0 : *value;  // no "-0" in the file
    return true;
  }
  if (key == "ReversalMs") {
    const auto value = ParseIniInteger(text);
    if (!value || *value < kReversalMsMin || *value > kReversalMsMax) return false;
    s.ReversalMs = *value;
    return true;
  }
  if (key == "MoveSeconds") {
    const auto window = QuietSchedule::Parse(text);
    if (!window) return false;
    s.MoveSeconds = *window;
    return true;
  }
  if (const NumberKey* k = NumberKeyFor(key)) {
    const auto value = ParseNumberInRange(text, k->lowest, k->highest);
    if (!value) return false;
    s.*k->field = *value == 0 ? 0 : *value;
    return true;
  }
  return false;
}

std::string MotionValueRange(std::string_view key) {
  if (key == "StallSeconds") return "seconds, 0 (off) or " + Range(kStallSecondsMin, kStallSecondsMax);
  if (key == "ReversalMs") {
    return "whole milliseconds " + Range(kReversalMsMin, kReversalMsMax);
  }
  if (key == "MoveSeconds") return "seconds of the minute from 0 to 59, as 50-59 or 0-9,30-39; empty: always";
  if (const NumberKey* k = NumberKeyFor(key))
    return std::string(k->unit) + " " + Range(k->lowest, k->highest);
  return {};
}

bool LimitsInOrder(const MotionSettings& s) { return s.AzMin < s.AzMax && s.ElMin < s.ElMax; }

MotionLoad LoadMotionSettings(const IniFile& file) {
  MotionLoad load;
  MotionSettings& s = load.Settings;
  for (const char* key : kMotionKeys) {
    const auto text = file.ReadString(kMotionSection, key);
    if (!text) continue;
    if (!SetMotionValue(s, key, *text)) load.Problems.push_back(Problem(key, *text, MotionValueRange(key)));
  }
  // An axis whose limits are the wrong way round could never be driven: both of
  // its limits go back to their defaults.
  const MotionSettings defaults;
  auto order = [&](double MotionSettings::*min, double MotionSettings::*max, const char* minKey,
                   const char* maxKey) {
    if (s.*min < s.*max) return;
    load.Problems.push_back(std::string("[") + kMotionSection + "] " + minKey + "=" + NumberText(s.*min) +
                            ", " + maxKey + "=" + NumberText(s.*max) + ": " + minKey + " must lie below " +
                            maxKey);
    s.*min = defaults.*min;
    s.*max = defaults.*max;
  };
  order(&MotionSettings::AzMin, &MotionSettings::AzMax, "AzMin", "AzMax");
  order(&MotionSettings::ElMin, &MotionSettings::ElMax, "ElMin", "ElMax");
  return load;
}

MotionLoad LoadMotionSettings(const std::string& path) { return LoadMotionSettings(IniFile::Load(path)); }

std::vector<IniEntry> MotionSettingTexts(const MotionSettings& s) {
  std::vector<IniEntry> entries;
  entries.push_back({"StallSeconds", NumberText(s.StallSeconds)});
  entries.push_back({"StallDegrees", NumberText(s.StallDegrees)});
  entries.push_back({"ReversalMs", IntegerText(s.ReversalMs)});
  entries.push_back({"HysteresisDegrees", NumberText(s.HysteresisDegrees)});
  for (const char* key : {"AzMin", "AzMax", "ElMin", "ElMax"}) {
    const NumberKey* k = NumberKeyFor(key);
    entries.push_back({key, NumberText(std::clamp(s.*k->field, k->lowest, k->highest))});
  }
  entries.push_back({"MoveSeconds", s.MoveSeconds.Text()});
  return entries;
}

void SaveMotionSettings(const std::string& path, const MotionSettings& settings) {
  IniFile file = IniFile::Load(path);
  file.WriteStrings(kMotionSection, MotionSettingTexts(settings));
}

}  // namespace zabs
