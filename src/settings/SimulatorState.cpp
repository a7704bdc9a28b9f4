// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SimulatorState.h"

#include <utility>

#include "common/NumberText.h"
#include "settings/FileReplacement.h"
#include "settings/IniFile.h"

namespace zabs {

namespace {

// Carries the simulated antenna's position from one run to the next in a small ini file. Reading
// yields the stored position only when both values are usable, otherwise the given start position,
// with a sentence saying why if a file was there. The keeper takes the position from the rotator
// at each save and replaces the file; its destructor and its move assignment save too.
constexpr const char* kAzimuthKey = "Azimuth";
constexpr const char* kElevationKey = "Elevation";

std::string Damaged(const std::string& path, const std::string& reason, double startAz, double startEl) {
  return "The simulated rotator's state file \"" + path + "\" cannot be used (" + reason +
         "); the antenna starts at StartAz=" + FormatGeneral(startAz, 10) +
         ", StartEl=" + FormatGeneral(startEl, 10) + " of section \"Simulator\" of the settings file.";
}

}  // namespace

SimulatorPlacement ReadSimulatorState(const std::string& path, double startAz, double startEl) {
  SimulatorPlacement placement;
  placement.Azimuth = startAz;
  placement.Elevation = startEl;
  if (path.empty()) return placement;
  const IniFile file = IniFile::Load(path);
  // Asked before Existed(), so that a file which is there but can't be read is reported, while a
  // missing one passes silently below.
  if (!file.ReadProblem().empty()) {
    placement.Problem = Damaged(path, file.ReadProblem(), startAz, startEl);
    return placement;
  }
  if (!file.Existed()) return placement;
  struct Value {
    const char* key;
    double lowest, highest;
    double read = 0;
  };
  Value values[] = {{kAzimuthKey, kSimulatorStateAzMin, kSimulatorStateAzMax},
                    {kElevationKey, SimulatedRotator::kElMin, SimulatedRotator::kElFlipMax}};
  for (Value& v : values) {
    const auto text = file.ReadString(kSimulatorStateSection, v.key);
    const auto number = text ? ParseNumberInRange(*text, v.lowest, v.highest) : std::nullopt;
    if (!number) {
      const std::string what = text ? "\"" + *text + "\" is not a number from " + FormatGeneral(v.lowest, 6) +
                                          " to " + FormatGeneral(v.highest, 6)
                                    : "it has no value";
      placement.Problem = Damaged(
          path, std::string("[") + kSimulatorStateSection + "] " + v.key + ": " + what, startAz, startEl);
      return placement;
    }
    // Held aside until both keys have passed: with Azimuth=370.25 and Elevation=200 the second is
    // refused, and the placement still holds the start position, not a mix.
    v.read = *number;
  }
  placement.Azimuth = values[0].read;
  placement.Elevation = values[1].read;
  placement.FromStateFile = true;
  return placement;
}

std::string SimulatorStateText(double azimuth, double elevation) {
  // 17 significant digits give every double back exactly.
  return std::string("[") + kSimulatorStateSection + "]\n" + kAzimuthKey + "=" + FormatGeneral(azimuth, 17) +
         "\n" + kElevationKey + "=" + FormatGeneral(elevation, 17) + "\n";
}

SimulatorStateKeeper::SimulatorStateKeeper(SimulatedRotator* rotator, std::string path)
    : rotator_(rotator), path_(std::move(path)) {}

// Leaves the other keeper without rotator and path, so its destructor writes nothing.
SimulatorStateKeeper::SimulatorStateKeeper(SimulatorStateKeeper&& other) noexcept
    : rotator_(std::exchange(other.rotator_, nullptr)), path_(std::move(other.path_)) {
  other.path_.clear();
}

// Saves for the rotator held so far before taking over the other's. An exception must not leave a
// noexcept function, so it is dropped here. Without the self check, clearing the other's path
// would end this keeper's own saving.
SimulatorStateKeeper& SimulatorStateKeeper::operator=(SimulatorStateKeeper&& other) noexcept {
  if (this != &other) {
    try {
      Save();
    } catch (...) {}
    rotator_ = std::exchange(other.rotator_, nullptr);
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

SimulatorStateKeeper::~SimulatorStateKeeper() {
  try {
    Save();
  } catch (...) {
    // Nobody to tell at the program's end (out of memory while building the text).
  }
}

std::string SimulatorStateKeeper::Save() {
  if (rotator_ == nullptr || path_.empty()) return {};
  const double azimuth = rotator_->TrueAzimuth();
  const double elevation = rotator_->TrueElevation();
  // Only a write failure becomes a sentence; other exceptions reach the caller, which is why the
  // destructor and the move assignment catch everything.
  try {
    ReplaceFileDurably(path_, SimulatorStateText(azimuth, elevation));
  } catch (const FileWriteError& error) {
    return "The simulated rotator's position could not be kept: " + std::string(error.what()) + " (" +
           error.Reason() + ").";
  }
  return {};
}

}  // namespace zabs
