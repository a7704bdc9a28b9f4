// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/NetworkSettings.h"

#include <optional>
#include <string_view>

#include "common/NumberText.h"
#include "settings/Settings.h"

namespace zabs {

namespace {

// A whole number in decimal digits only (no sign, no "0x" or "$"), at most nine
// of them, so that it fits.
std::optional<std::int32_t> ParseDecimalDigits(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return ParseIniInteger(text);
}

// The key's value when it is a decimal number from `lowest` to `highest`. Any
// other text (a number too long for nine digits included) is listed as a problem;
// a missing or empty value is not.
std::optional<std::int32_t> ReadRanged(const IniFile& file, const char* key, std::int32_t lowest,
                                       std::int32_t highest, const std::string& what, std::int32_t fallback,
                                       std::vector<std::string>& problems) {
  const auto text = file.ReadString(kNetworkSection, key);
  if (!text || text->empty()) return std::nullopt;
  const auto value = ParseDecimalDigits(*text);
  if (value && *value >= lowest && *value <= highest) return value;
  problems.push_back(std::string("[") + kNetworkSection + "] " + key + "=" + *text + " is not " + what +
                     " from " + IntegerText(lowest) + " to " + IntegerText(highest) + "; " +
                     IntegerText(fallback) + " is used");
  return std::nullopt;
}

}  // namespace

NetworkLoadResult ReadNetworkSettings(const IniFile& file) {
  NetworkLoadResult result;
  NetworkSettings& s = result.Settings;
  if (const auto on = file.ReadString(kNetworkSection, "Rotctld")) {
    s.Enabled = *on == "1";
    if (*on != "1" && *on != "0" && !on->empty()) {
      result.Problems.push_back(std::string("[") + kNetworkSection + "] Rotctld=" + *on +
                                " is neither 1 (on) nor 0 (off); network control is off");
    }
  }
  if (const auto address = file.ReadString(kNetworkSection, "Address"); address && !address->empty()) {
    s.Address = *address;
  }
  // A port beyond 16 bits cannot be listened on, and a hexadecimal text is more
  // likely a slip than a port: such a text keeps the default, and is told.
  if (const auto port =
          ReadRanged(file, "Port", 0, 65535, "a port number", kDefaultRotctlPort, result.Problems)) {
    s.Port = static_cast<std::uint16_t>(*port);
  }
  if (const auto idle = ReadRanged(file, "IdleSeconds", 0, 86400, "a whole number of seconds",
                                   kDefaultIdleSeconds, result.Problems)) {
    s.IdleSeconds = *idle;
  }
  return result;
}

NetworkLoadResult ReadNetworkSettings(const std::string& path) {
  return ReadNetworkSettings(IniFile::Load(path));
}

NetworkSettings LoadNetworkSettings(const IniFile& file) { return ReadNetworkSettings(file).Settings; }

NetworkSettings LoadNetworkSettings(const std::string& path) {
  return LoadNetworkSettings(IniFile::Load(path));
}

void SaveNetworkEnabled(const std::string& path, bool enabled) {
  IniFile file = IniFile::Load(path);
  file.WriteString(kNetworkSection, "Rotctld", enabled ? "1" : "0");
}

}  // namespace zabs
