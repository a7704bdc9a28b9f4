// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/NetworkSettings.h"

#include "settings/Settings.h"

namespace zabs {

NetworkSettings LoadNetworkSettings(const IniFile& file) {
  NetworkSettings s;
  if (const auto on = file.ReadString(kNetworkSection, "Rotctld")) s.Enabled = *on == "1";
  if (const auto address = file.ReadString(kNetworkSection, "Address"); address && !address->empty()) {
    s.Address = *address;
  }
  if (const auto port = file.ReadString(kNetworkSection, "Port")) {
    // A port beyond 16 bits cannot be listened on; such a text keeps the default.
    const auto value = ParseIniInteger(*port);
    if (value && *value >= 0 && *value <= 65535) s.Port = static_cast<std::uint16_t>(*value);
  }
  if (const auto idle = file.ReadString(kNetworkSection, "IdleSeconds")) {
    const auto value = ParseIniInteger(*idle);
    if (value && *value >= 0 && *value <= 86400) s.IdleSeconds = *value;
  }
  return s;
}

NetworkSettings LoadNetworkSettings(const std::string& path) {
  return LoadNetworkSettings(IniFile::Load(path));
}

void SaveNetworkEnabled(const std::string& path, bool enabled) {
  IniFile file = IniFile::Load(path);
  file.WriteString(kNetworkSection, "Rotctld", enabled ? "1" : "0");
}

}  // namespace zabs
