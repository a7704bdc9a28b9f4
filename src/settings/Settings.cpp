// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "common/NumberText.h"
#include "settings/EncoderRules.h"

namespace zabs {

namespace {

// The keys, grouped by their value form. Within the file the groups follow each
// other in this order, so a save writes: port, encoder numbers, reverse flags,
// codes, the eight degree values, the interval, the star texts.
constexpr const char* kLptKey = "LPT-Port";
constexpr const char* kLptDefault = "LPT1";
constexpr std::size_t kLptLength = 4;

struct IntegerKey {  // encoder numbers: whole numbers held as doubles
  const char* key;
  double StationState::*field;
  std::int32_t fallback;
};
constexpr IntegerKey kIntegerKeys[] = {
    {.key = "AZ-Puls/360", .field = &StationState::AzPulsesPer360, .fallback = 360},
    {.key = "EL-Puls/360", .field = &StationState::ElPulsesPer360, .fallback = 360},
    {.key = "AZ-Excess-Value", .field = &StationState::AzExcessValue, .fallback = 0},
    {.key = "EL-Excess-Value", .field = &StationState::ElExcessValue, .fallback = 0},
};

struct FlagKey {
  const char* key;
  bool StationState::*field;
};
constexpr FlagKey kFlagKeys[] = {
    {"AZ-Inverse", &StationState::AzInverse},
    {"EL-Inverse", &StationState::ElInverse},
};

struct CodeKey {
  const char* key;
  AxisCode StationState::*field;
};
constexpr const char* kCodeDefault = "Gray";
constexpr std::size_t kCodeLength = 10;
constexpr CodeKey kCodeKeys[] = {
    {"AZ-Code", &StationState::AzCode},
    {"EL-Code", &StationState::ElCode},
};

struct NumberKey {  // degrees, written with fixed decimals and cut to a length
  const char* key;
  double StationState::*field;
  const char* fallback;
  std::size_t length;
  int decimals;
};
constexpr NumberKey kNumberKeys[] = {
    {.key = "AZ-Offset", .field = &StationState::AzOffset, .fallback = "0.00", .length = 7, .decimals = 2},
    {.key = "EL-Offset", .field = &StationState::ElOffset, .fallback = "0.00", .length = 7, .decimals = 2},
    {.key = "AZ-Precision",
     .field = &StationState::AzPrecision,
     .fallback = "1.00",
     .length = 5,
     .decimals = 2},
    {.key = "EL-Precision",
     .field = &StationState::ElPrecision,
     .fallback = "1.00",
     .length = 5,
     .decimals = 2},
    {.key = "AZ-Parkposition",
     .field = &StationState::AzParkPosition,
     .fallback = "180.00",
     .length = 7,
     .decimals = 2},
    {.key = "EL-Parkposition",
     .field = &StationState::ElParkPosition,
     .fallback = "45.00",
     .length = 7,
     .decimals = 2},
    {.key = "QTH-Lat.",
     .field = &StationState::QthLatitude,
     .fallback = "46.7292",
     .length = 9,
     .decimals = 4},
    {.key = "QTH-Lon.",
     .field = &StationState::QthLongitude,
     .fallback = "-11.6250",
     .length = 9,
     .decimals = 4},
};

constexpr const char* kIntervalKey = "Interval";
constexpr std::int32_t kIntervalDefault = 120;

struct TextKey {
  const char* key;
  std::string StationState::*field;
  const char* fallback;
};
constexpr std::size_t kStarTextLength = 10;
constexpr TextKey kTextKeys[] = {
    {"CassiopeiaRec.", &StationState::CassiopeiaRa, "23:23:00"},
    {"CassiopeiaDec.", &StationState::CassiopeiaDec, "58:49.00"},
    {"CygnusRec.", &StationState::CygnusRa, "19:59:00"},
    {"CygnusDec.", &StationState::CygnusDec, "40:29.00"},
};

// A text key: the default only when the key is missing; present but empty stays empty.
std::string ReadText(const IniFile& file, const char* key, const char* fallback, std::size_t length) {
  const auto value = file.ReadString(kStationSection, key);
  return CutText(value ? *value : std::string(fallback), length);
}

std::int32_t ReadInteger(const IniFile& file, const char* key, std::int32_t fallback) {
  const auto value = file.ReadString(kStationSection, key);
  if (!value) return fallback;
  return ParseIniInteger(*value).value_or(fallback);
}

// Toward zero into 32 bits. Values beyond the range (or not a number at all) cannot
// be converted as they are; they are held at the nearest end of the range (NaN: 0).
std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double cut = std::trunc(value);
  if (cut >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (cut <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(cut);
}

}  // namespace

std::string CurrentDirectoryText() {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  if (error || path.empty()) return ".";
  return path.string();
}

std::string SettingsFilePath(const std::string& directory) { return directory + "/" + kSettingsFileName; }

double ParseSettingNumber(std::string_view text) {
  const auto number = ParseStrictNumber(text);
  if (!number || !std::isfinite(*number)) return 0.0;
  return *number;
}

StationLoadResult LoadStationSettings(const IniFile& file, StationState& state) {
  StationLoadResult result;
  result.ReadProblem = file.ReadProblem();

  const std::string lpt = ReadText(file, kLptKey, kLptDefault, kLptLength);
  if (lpt == "LPT1" || lpt == "LPT2") {
    state.LptPort = lpt == "LPT1" ? 1 : 2;
    result.LptChosen = true;
  }
  // A value that is not a number still reads as it always has (a whole-number key
  // its default, a degree value 0), but is told: a decimal comma typed by hand, or
  // left by a program that wrote numbers in the desktop's language, would otherwise
  // move the station without a word.
  auto refused = [&](const char* key, const std::string& text, const std::string& used) {
    result.Problems.push_back(std::string("[") + kStationSection + "] " + key + "=\"" + text + "\": " + used);
  };
  for (const IntegerKey& k : kIntegerKeys) {
    state.*k.field = ReadInteger(file, k.key, k.fallback);
    const auto text = file.ReadString(kStationSection, k.key);
    if (text && !ParseIniInteger(*text)) {
      refused(k.key, *text, "not a whole number; " + IntegerText(k.fallback) + " is used");
    }
  }
  for (const FlagKey& k : kFlagKeys) {
    state.*k.field = ReadInteger(file, k.key, 0) != 0;
  }
  for (const CodeKey& k : kCodeKeys) {
    state.*k.field = EncoderCodeFromName(ReadText(file, k.key, kCodeDefault, kCodeLength));
  }
  // An encoder its word cannot hold would wrap inside a turn and send the antenna
  // the wrong way: the default encoder is used instead, and said.
  struct EncoderKeys {
    EncoderAxis axis;
    const char* pulsesKey;
    const char* excessKey;
    AxisCode StationState::*code;
    double StationState::*pulses;
    double StationState::*excess;
  };
  const EncoderKeys encoders[] = {
      {EncoderAxis::Az, "AZ-Puls/360", "AZ-Excess-Value", &StationState::AzCode,
       &StationState::AzPulsesPer360, &StationState::AzExcessValue},
      {EncoderAxis::El, "EL-Puls/360", "EL-Excess-Value", &StationState::ElCode,
       &StationState::ElPulsesPer360, &StationState::ElExcessValue},
  };
  for (const EncoderKeys& e : encoders) {
    const std::string problem = EncoderWordProblem(e.axis, state.*e.code, state.*e.pulses, state.*e.excess);
    if (problem.empty()) continue;
    const bool pulsesTooMany = state.*e.pulses > EncoderWordCounts(e.axis);
    const char* key = pulsesTooMany ? e.pulsesKey : e.excessKey;
    const double value = pulsesTooMany ? state.*e.pulses : state.*e.excess;
    if (pulsesTooMany) {
      state.*e.pulses = 360;
      state.*e.excess = 0;
    } else {
      state.*e.excess = 0;
    }
    refused(key, IntegerText(static_cast<std::int64_t>(value)),
            problem + (pulsesTooMany ? "; 360 pulses (excess 0) are used" : "; excess 0 is used"));
  }
  for (const NumberKey& k : kNumberKeys) {
    const std::string text = ReadText(file, k.key, k.fallback, k.length);
    state.*k.field = ParseSettingNumber(text);
    const auto number = ParseStrictNumber(text);
    if (!number || !std::isfinite(*number)) {
      refused(k.key, text, "not a number with a decimal point; 0 is used");
    }
  }
  // Seconds as an unsigned 16-bit count: the low 16 bits of what the file holds.
  state.TrackInterval = static_cast<std::uint16_t>(
      static_cast<std::uint32_t>(ReadInteger(file, kIntervalKey, kIntervalDefault)) & 0xFFFFu);
  if (const auto text = file.ReadString(kStationSection, kIntervalKey); text && !ParseIniInteger(*text)) {
    refused(kIntervalKey, *text, "not a whole number; " + IntegerText(kIntervalDefault) + " is used");
  }
  for (const TextKey& k : kTextKeys) {
    state.*k.field = ReadText(file, k.key, k.fallback, kStarTextLength);
  }
  return result;
}

StationLoadResult LoadStationSettings(const std::string& path, StationState& state) {
  return LoadStationSettings(IniFile::Load(path), state);
}

PortInterfaceSettings LoadPortInterfaceSettings(const IniFile& file) {
  PortInterfaceSettings settings;
  auto take = [&](const char* key, std::string& field) {
    const auto value = file.ReadString(kInterfaceSection, key);
    if (value && !value->empty()) field = *value;
  };
  take("Driver", settings.Driver);
  take("LPT1-Device", settings.Lpt1Device);
  take("LPT2-Device", settings.Lpt2Device);
  return settings;
}

std::vector<IniEntry> StationSettingTexts(const StationState& state) {
  std::vector<IniEntry> entries;
  entries.reserve(22);
  entries.push_back({kLptKey, state.LptPort == 2 ? "LPT2" : "LPT1"});
  for (const IntegerKey& k : kIntegerKeys) {
    entries.push_back({k.key, IntegerText(TruncateToInt32(state.*k.field))});
  }
  for (const FlagKey& k : kFlagKeys) {
    entries.push_back({k.key, state.*k.field ? "1" : "0"});
  }
  for (const CodeKey& k : kCodeKeys) {
    const AxisCode code = state.*k.field;
    entries.push_back({k.key, code ? EncoderCodeName(*code) : ""});
  }
  for (const NumberKey& k : kNumberKeys) {
    entries.push_back({k.key, CutText(FormatFixed(state.*k.field, k.decimals), k.length)});
  }
  entries.push_back({kIntervalKey, IntegerText(state.TrackInterval)});
  for (const TextKey& k : kTextKeys) {
    entries.push_back({k.key, state.*k.field});
  }
  return entries;
}

std::string FailureMessage(const std::exception& failure) {
  const auto* write = dynamic_cast<const IniWriteError*>(&failure);
  if (write == nullptr || write->Reason().empty()) return failure.what();
  return std::string(write->what()) + "\n(" + write->Reason() + ")";
}

void SaveStationSettings(const std::string& path, const StationState& state) {
  IniFile file = IniFile::Load(path);
  file.WriteStrings(kStationSection, StationSettingTexts(state));
}

}  // namespace zabs
