// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SimulatorSection.h"

#include "common/NumberText.h"

namespace zabs {

namespace {

std::string Problem(const char* key, const std::string& value, const std::string& expected) {
  return std::string("[") + kSimulatorSection + "] " + key + "=\"" + value + "\": " + expected;
}

std::string Range(double lowest, double highest) {
  return "degrees from " + FormatGeneral(lowest, 6) + " to " + FormatGeneral(highest, 6);
}

}  // namespace

SimulatorLoad LoadSimulatorFaults(const IniFile& file) {
  SimulatorLoad load;
  SimulatorFaults& f = load.Faults;
  auto stuck = [&](const char* key, double highest, std::optional<double>& field) {
    const auto text = file.ReadString(kSimulatorSection, key);
    if (!text || text->empty()) return;
    const auto value = ParseNumberInRange(*text, 0, highest);
    if (value)
      field = *value;
    else
      load.Problems.push_back(Problem(key, *text, Range(0, highest) + "; empty: not stuck"));
  };
  stuck("AzStuckAt", SimulatedRotator::kAzMax, f.AzStuckAt);
  stuck("ElStuckAt", SimulatedRotator::kElMax, f.ElStuckAt);
  auto flag = [&](const char* key, bool& field) {
    const auto text = file.ReadString(kSimulatorSection, key);
    if (!text) return;
    if (*text == "1" || *text == "0")
      field = *text == "1";
    else
      load.Problems.push_back(Problem(key, *text, "0 or 1"));
  };
  flag("AzReversed", f.AzReversed);
  flag("ElReversed", f.ElReversed);
  auto number = [&](const char* key, double highest, double& field) {
    const auto text = file.ReadString(kSimulatorSection, key);
    if (!text) return;
    const auto value = ParseNumberInRange(*text, 0, highest);
    if (value)
      field = *value;
    else
      load.Problems.push_back(Problem(key, *text, Range(0, highest)));
  };
  number("EncoderNoiseDegrees", 10, f.EncoderNoiseDegrees);
  number("CoastDegrees", 30, f.CoastDegrees);
  return load;
}

SimulatorLoad LoadSimulatorFaults(const std::string& path) {
  return LoadSimulatorFaults(IniFile::Load(path));
}

}  // namespace zabs
