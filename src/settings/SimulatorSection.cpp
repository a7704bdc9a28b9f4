// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SimulatorSection.h"

#include <filesystem>

#include "common/NumberText.h"
#include "settings/SimulatorState.h"

namespace zabs {

namespace {

// Reads the simulator's settings from the ini section into a result that starts at its defaults.
// Small lambdas, one per form of value, look up a key, check its text and either store the value
// or leave the default and add a sentence to the problem list, so one bad value doesn't stop the
// rest. The state file's path is worked out last, because it depends on where the settings file
// lies.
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
  // Takes an empty text as "not stuck" and reports nothing, so a key may stay in the file without
  // a value. The field is set only from a number between 0 and the highest.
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
    // The text must match exactly: "01" or "true" is reported and the flag keeps its default.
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
  auto start = [&](const char* key, double lowest, double highest, double& field) {
    const auto text = file.ReadString(kSimulatorSection, key);
    if (!text) return;
    const auto value = ParseNumberInRange(*text, lowest, highest);
    if (value)
      field = *value;
    else
      load.Problems.push_back(Problem(key, *text, Range(lowest, highest)));
  };
  // The start is a travel position, so StartAz=370 is accepted, while AzStuckAt=370 lies beyond
  // its range and is reported.
  start("StartAz", kSimulatorStateAzMin, kSimulatorStateAzMax, load.StartAz);
  start("StartEl", SimulatedRotator::kElMin, SimulatedRotator::kElFlipMax, load.StartEl);
  if (!file.Path().empty()) {
    const std::filesystem::path settings(file.Path());
    const auto text = file.ReadString(kSimulatorSection, "StateFile");
    if (text && !text->empty()) {
      const std::filesystem::path named(*text);
      load.StateFile = named.is_absolute() ? named.string() : (settings.parent_path() / named).string();
      // The rotator's state must never replace the settings themselves.
      std::error_code error;
      // The comparison of normalized paths also works when neither file exists yet; equivalent()
      // finds one file under two names, such as a link, and with the error code it gives false
      // instead of throwing.
      const bool same =
          std::filesystem::path(load.StateFile).lexically_normal() == settings.lexically_normal() ||
          std::filesystem::equivalent(load.StateFile, settings, error);
      if (same) {
        load.Problems.push_back(Problem("StateFile", *text, "a file other than the settings file"));
        load.StateFile.clear();
      }
    }
    // Reached with an empty path when the key is missing, empty or was refused above.
    if (load.StateFile.empty()) {
      load.StateFile = std::filesystem::path(settings).replace_extension(".sim").string();
    }
  }
  return load;
}

SimulatorLoad LoadSimulatorFaults(const std::string& path) {
  return LoadSimulatorFaults(IniFile::Load(path));
}

}  // namespace zabs
