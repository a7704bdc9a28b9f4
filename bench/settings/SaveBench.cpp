// SPDX-License-Identifier: GPL-3.0-or-later
// Time of one save of the station settings into a large settings file: 10 MB of
// other sections (a log some users keep in the same file) around the station
// section. The save runs at every program end, so this is the wait at shut-down.
// The file lies in a folder under TMPDIR (or /tmp) on whatever disk holds it; every
// save is flushed to that disk.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/Settings.h"

namespace {

constexpr std::size_t kFileBytes = 10 * 1024 * 1024;

std::string MakeFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zabs-save-bench-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return buffer.data();
}

// A settings file of about kFileBytes: the interface section, the station section
// and a long foreign section of short lines after it.
std::string LargeFileText() {
  std::string text = "[Interface]\nDriver=simulator\n\n[Zentavor ABS]\nLPT-Port=LPT1\n\n[Log]\n";
  const std::string line = "Entry=2024-05-01 12:00:00 AZ 123.45 EL 45.67 moved\n";
  while (text.size() < kFileBytes) text += line;
  return text;
}

void BM_SaveStationSettingsInto10MB(benchmark::State& state) {
  const std::string folder = MakeFolder();
  const std::string path = zabs::SettingsFilePath(folder);
  {
    std::ofstream out(path, std::ios::binary);
    out << LargeFileText();
  }
  zabs::StationState station;
  zabs::LoadStationSettings(path, station);
  int round = 0;
  for (auto _ : state) {
    // A changed value in every round, as after a session at the rotator.
    station.AzOffset = ++round % 2 ? 1.5 : -1.5;
    zabs::SaveStationSettings(path, station);
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveStationSettingsInto10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
