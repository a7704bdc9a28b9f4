// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The motion guards switched off in a test's settings file: the station then drives
// as the plain pointing rules alone say. Tests of those rules run on a port whose encoders
// stand still (the watchdog would rightly stop every motor after 5 s) and at an
// azimuth of 0 (the default soft limit would rightly refuse "left"); the guards have
// tests of their own.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zabs::test {

inline constexpr const char* kGuardsOffSection =
    "[Motion]\nStallSeconds=0\nAzMin=-360\nAzMax=720\nElMin=-90\nElMax=180\n";

// Adds the section to the settings file at `path` (creating the file) unless the
// file already has a [Motion] section; a path that is no regular file is left alone.
inline void SwitchGuardsOff(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return;
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (text.find("[Motion]") != std::string::npos) return;
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!text.empty() && text.back() != '\n') out << '\n';
  out << kGuardsOffSection;
}

}  // namespace zabs::test
