// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CalibrationSection.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include "calibration/RigctldInput.h"
#include "calibration/SocketAddress.h"
#include "common/AsciiLower.h"
#include "common/NumberText.h"

namespace zabs {

namespace {

using calibration::CalibrationSettings;
using calibration::FluxPoint;
using calibration::PointingError;
using calibration::PowerInputKind;

struct NumberKey {
  const char* key;
  double lowest, highest;
  const char* unit;
  bool whole;
};

constexpr NumberKey kNumbers[] = {
    {"DishDiameter", 0.1, 100, "metres", false},
    {"Band", 1, 1e6, "MHz", false},
    {"Port", 1, 65535, "", true},
    {"PollMs", 20, 60000, "ms", true},
    {"SilenceMs", 100, 600000, "ms", true},
    {"ColdSkyOffset", 1, 45, "degrees", false},
    {"ScanWidth", 0.1, 30, "degrees", false},
    {"ScanSteps", 8, 1001, "", true},
    {"SettleMs", 0, 60000, "ms", true},
    {"YCycles", 1, 100, "", true},
    {"ReadingsPerPoint", 1, 100, "", true},
    {"ModelScans", 2, 100, "", true},
    {"ModelInterval", 0, 720, "minutes", false},
    {"SystemTemperature", 1, 100000, "kelvin", false},
    {"PointingAzZero", -10, 10, "degrees", false},
    {"PointingElZero", -10, 10, "degrees", false},
    {"MastTilt", 0, 10, "degrees", false},
    {"MastTiltAz", 0, 360, "degrees", false},
    {"Sag", -10, 10, "degrees", false},
    {"ModelAzZero", -10, 10, "degrees", false},
    {"ModelElZero", -10, 10, "degrees", false},
    {"ModelCollimation", -10, 10, "degrees", false},
    {"ModelNonPerpendicularity", -10, 10, "degrees", false},
    {"ModelTilt", 0, 10, "degrees", false},
    {"ModelTiltAz", 0, 360, "degrees", false},
    {"ModelSag", -10, 10, "degrees", false},
};

const NumberKey* FindNumber(std::string_view key) {
  for (const NumberKey& n : kNumbers)
    if (key == n.key) return &n;
  return nullptr;
}

std::optional<double> Number(const NumberKey& n, std::string_view text) {
  const auto value = ParseNumberInRange(TrimBlanks(text), n.lowest, n.highest);
  if (!value || (n.whole && *value != std::floor(*value))) return std::nullopt;
  return *value == 0 ? 0 : *value;
}

double* NumberField(CalibrationSettings& s, std::string_view key) {
  if (key == "DishDiameter") return &s.DishDiameter;
  if (key == "Band") return &s.BandMHz;
  if (key == "ColdSkyOffset") return &s.ColdSkyOffset;
  if (key == "ScanWidth") return &s.ScanWidth;
  if (key == "ModelInterval") return &s.ModelIntervalMinutes;
  if (key == "SystemTemperature") return &s.SystemTemperature;
  return nullptr;
}

int* WholeField(CalibrationSettings& s, std::string_view key) {
  if (key == "Port") return &s.Port;
  if (key == "PollMs") return &s.PollMs;
  if (key == "SilenceMs") return &s.SilenceMs;
  if (key == "ScanSteps") return &s.ScanSteps;
  if (key == "SettleMs") return &s.SettleMs;
  if (key == "YCycles") return &s.YCycles;
  if (key == "ReadingsPerPoint") return &s.ReadingsPerPoint;
  if (key == "ModelScans") return &s.ModelScans;
  return nullptr;
}

double* PointingField(PointingError& e, std::string_view key) {
  if (key == "PointingAzZero") return &e.AzZero;
  if (key == "PointingElZero") return &e.ElZero;
  if (key == "MastTilt") return &e.Tilt;
  if (key == "MastTiltAz") return &e.TiltTowardAz;
  if (key == "Sag") return &e.Sag;
  return nullptr;
}

double* ModelField(PointingError& e, std::string_view key) {
  if (key == "ModelAzZero") return &e.AzZero;
  if (key == "ModelElZero") return &e.ElZero;
  if (key == "ModelCollimation") return &e.Collimation;
  if (key == "ModelNonPerpendicularity") return &e.NonPerpendicularity;
  if (key == "ModelTilt") return &e.Tilt;
  if (key == "ModelTiltAz") return &e.TiltTowardAz;
  if (key == "ModelSag") return &e.Sag;
  return nullptr;
}

std::string Problem(const char* section, const char* key, const std::string& value,
                    const std::string& expected) {
  return std::string("[") + section + "] " + key + "=\"" + value + "\": " + expected;
}

}  // namespace

std::optional<std::vector<FluxPoint>> ParseSolarFlux(std::string_view text, double bandMHz) {
  std::vector<FluxPoint> flux;
  text = TrimBlanks(text);
  if (text.empty()) return flux;
  if (text.find(':') == std::string_view::npos) {
    const auto sfu = ParseNumberInRange(text, 0, 1e6);
    if (!sfu || !(*sfu > 0)) return std::nullopt;
    flux.push_back({bandMHz, *sfu});
    return flux;
  }
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view part = TrimBlanks(text.substr(0, comma));
    const std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto mhz = ParseNumberInRange(TrimBlanks(part.substr(0, colon)), 1, 1e6);
    const auto sfu = ParseNumberInRange(TrimBlanks(part.substr(colon + 1)), 0, 1e6);
    if (!mhz || !sfu || !(*sfu > 0)) return std::nullopt;
    flux.push_back({*mhz, *sfu});
    if (comma == std::string_view::npos) return flux;
    text.remove_prefix(comma + 1);
  }
}

bool SetCalibrationValue(CalibrationSettings& s, std::string_view key, std::string_view text) {
  if (key == "Input") {
    const std::string lower = AsciiLower(TrimBlanks(text));
    if (lower == "simulator")
      s.Input = PowerInputKind::Simulator;
    else if (lower == "rigctld")
      s.Input = PowerInputKind::Rigctld;
    else if (lower == "udp")
      s.Input = PowerInputKind::Udp;
    else
      return false;
    return true;
  }
  if (key == "Address") {
    const std::string address(TrimBlanks(text));
    if (!calibration::ParseSocketAddress(address, 0, true)) return false;
    s.Address = address;
    return true;
  }
  if (key == "Level") {
    const std::string level(TrimBlanks(text));
    if (!calibration::ValidLevelName(level)) return false;
    s.Level = level;
    return true;
  }
  if (key == "HistoryFile") {
    s.HistoryFile = std::string(TrimBlanks(text));
    return true;
  }
  if (key == "SolarFlux") {
    auto flux = ParseSolarFlux(text, s.BandMHz);
    if (!flux) return false;
    s.SolarFlux = std::move(*flux);
    return true;
  }
  const NumberKey* n = FindNumber(key);
  if (n == nullptr) return false;
  double* number = NumberField(s, key);
  int* whole = WholeField(s, key);
  if (number == nullptr && whole == nullptr) return false;
  const auto value = Number(*n, text);
  if (!value) return false;
  if (number != nullptr) *number = *value;
  if (whole != nullptr) *whole = static_cast<int>(*value);
  return true;
}

bool SetSimulatedPointingValue(PointingError& error, std::string_view key, std::string_view text) {
  const NumberKey* n = FindNumber(key);
  double* field = PointingField(error, key);
  if (n == nullptr || field == nullptr) return false;
  const auto value = Number(*n, text);
  if (!value) return false;
  *field = *value;
  return true;
}

std::string CalibrationValueRange(std::string_view key) {
  if (key == "Input") return "simulator, rigctld or udp";
  if (key == "Address") return "a numeric IPv4 or IPv6 address, \"localhost\" or \"any\"";
  if (key == "Level") return "a level name of 1 to 32 letters, digits or \"_\"";
  if (key == "HistoryFile") return "a file name; empty: none";
  if (key == "SolarFlux") {
    return "solar flux units above 0, alone or as MHz:sfu pairs separated by \",\"; empty: none";
  }
  const NumberKey* n = FindNumber(key);
  if (n == nullptr) return {};
  std::string range = n->whole ? "a whole number from " : "from ";
  range += FormatGeneral(n->lowest, 8) + " to " + FormatGeneral(n->highest, 8);
  if (*n->unit != '\0') range = std::string(n->unit) + ", " + range;
  return range;
}

CalibrationLoad LoadCalibrationSettings(const IniFile& file) {
  CalibrationLoad load;
  // The band first: a single solar flux value is taken at it.
  std::vector<const char*> keys = {"Band"};
  for (const char* key : kCalibrationKeys)
    if (std::string_view(key) != "Band") keys.push_back(key);
  bool historyGiven = false;
  for (const char* key : keys) {
    const auto text = file.ReadString(kCalibrationSection, key);
    if (!text) continue;
    if (std::string_view(key) == "HistoryFile") historyGiven = true;
    if (!SetCalibrationValue(load.Settings, key, *text)) {
      load.Problems.push_back(Problem(kCalibrationSection, key, *text, CalibrationValueRange(key)));
    }
  }
  for (const char* key : kSimulatedPointingKeys) {
    const auto text = file.ReadString("Simulator", key);
    if (!text) continue;
    if (!SetSimulatedPointingValue(load.SimulatedPointing, key, *text)) {
      load.Problems.push_back(Problem("Simulator", key, *text, CalibrationValueRange(key)));
    }
  }
  // The history beside the settings file; never the settings file itself.
  std::string& history = load.Settings.HistoryFile;
  if (file.Path().empty()) {
    if (!historyGiven) history.clear();
  } else {
    const std::filesystem::path settings(file.Path());
    if (!historyGiven) {
      history = (settings.parent_path() / (settings.stem().string() + "-calibration.csv")).string();
    } else if (!history.empty()) {
      const std::filesystem::path named(history);
      const std::string given = history;
      history = named.is_absolute() ? named.string() : (settings.parent_path() / named).string();
      std::error_code error;
      if (std::filesystem::path(history).lexically_normal() == settings.lexically_normal() ||
          std::filesystem::equivalent(history, settings, error)) {
        load.Problems.push_back(
            Problem(kCalibrationSection, "HistoryFile", given, "a file other than the settings file"));
        history = (settings.parent_path() / (settings.stem().string() + "-calibration.csv")).string();
      }
    }
  }
  return load;
}

CalibrationLoad LoadCalibrationSettings(const std::string& path) {
  return LoadCalibrationSettings(IniFile::Load(path));
}

PointingModelLoad LoadPointingModel(const IniFile& file) {
  PointingModelLoad load;
  PointingError model;
  for (const char* key : kPointingModelKeys) {
    const auto text = file.ReadString(kCalibrationSection, key);
    if (!text) continue;
    const NumberKey* n = FindNumber(key);
    const auto value = Number(*n, *text);
    if (!value) {
      load.Problems.push_back(Problem(kCalibrationSection, key, *text, CalibrationValueRange(key)) +
                              "; the pointing model is left out");
      continue;
    }
    *ModelField(model, key) = *value;
  }
  if (load.Problems.empty()) load.Model = model;
  return load;
}

std::vector<IniEntry> PointingModelEntries(const PointingError& model) {
  PointingError copy = model;
  std::vector<IniEntry> entries;
  for (const char* key : kPointingModelKeys) {
    // Nine significant digits: far finer than any term is known, and read back as written.
    entries.push_back({key, FormatGeneral(*ModelField(copy, key), 9)});
  }
  return entries;
}

PointingError PointingModelAsKept(const PointingError& model) {
  PointingError kept;
  for (const IniEntry& e : PointingModelEntries(model))
    *ModelField(kept, e.Key) = *ParseStrictNumber(e.Value);
  return kept;
}

void SavePointingModel(const std::string& path, const PointingError& model) {
  IniFile file = IniFile::Load(path);
  file.WriteStrings(kCalibrationSection, PointingModelEntries(model));
}

}  // namespace zabs
