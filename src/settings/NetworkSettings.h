// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Section "Network" of the settings file: the rotator control server that lets
// network clients (satellite trackers, logging programs) read and set the antenna
// position with Hamlib's rotctld protocol.
//
//   [Network]
//   Rotctld=1          "1" on, anything else off; missing: off
//   Address=127.0.0.1  the address to listen on; missing or empty: 127.0.0.1
//   Port=4533          TCP port, decimal digits only; missing, empty or not a
//                      number from 0 to 65535: 4533
//   IdleSeconds=300    a client that sends no complete command for this long is
//                      closed; 0 keeps idle clients; decimal digits only; missing,
//                      empty or not a whole number from 0 to 86400: 300
//
// A value that is there but not taken (a port of 70000, "0x1F", Rotctld=yes) is
// listed among the load's problems, so the start-up messages can say so.
//
// Only the settings file can name an address other than the loopback one: the
// program itself saves nothing but the on/off choice.

#include <cstdint>
#include <string>
#include <vector>

#include "settings/IniFile.h"

namespace zabs {

inline constexpr const char* kNetworkSection = "Network";
inline constexpr const char* kDefaultRotctlAddress = "127.0.0.1";
inline constexpr std::uint16_t kDefaultRotctlPort = 4533;
inline constexpr std::int32_t kDefaultIdleSeconds = 300;

struct NetworkSettings {
  bool Enabled = false;
  std::string Address = kDefaultRotctlAddress;
  std::uint16_t Port = kDefaultRotctlPort;
  std::int32_t IdleSeconds = kDefaultIdleSeconds;
};

struct NetworkLoadResult {
  NetworkSettings Settings;
  // One sentence per value not taken, naming the key, the value and what is used
  // instead: "[Network] Port=70000 is not a port number from 0 to 65535; 4533 is
  // used".
  std::vector<std::string> Problems;
};

NetworkLoadResult ReadNetworkSettings(const IniFile& file);
NetworkLoadResult ReadNetworkSettings(const std::string& path);

// The settings alone, for callers that do not report problems.
NetworkSettings LoadNetworkSettings(const IniFile& file);
NetworkSettings LoadNetworkSettings(const std::string& path);

// Writes "Rotctld" ("1" or "0") into the "Network" section of the file at `path`,
// durably, leaving every other line as it is. Throws IniWriteError when the file
// cannot be written.
void SaveNetworkEnabled(const std::string& path, bool enabled);

}  // namespace zabs
