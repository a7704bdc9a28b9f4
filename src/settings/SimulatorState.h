// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated rotator's own state file: where the antenna stood, in the travel
// frame, when the program ended, so that the next run finds it there as a real
// rotator would be found. The settings file's [Simulator] section names the file and
// the start position without one (settings/SimulatorSection.h).
//
//   [Simulated rotator]
//   Azimuth=370.25
//   Elevation=12
//
// The file is replaced whole and durably (settings/FileReplacement.h), so a crash
// while saving leaves the old position or the new one.

#include <string>

#include "port/SimulatedRotator.h"

namespace zabs {

inline constexpr const char* kSimulatorStateSection = "Simulated rotator";
// The widest travel azimuth any mechanics give (stop -360 .. stop 360 + 720).
inline constexpr double kSimulatorStateAzMin = -360.0;
inline constexpr double kSimulatorStateAzMax = 1080.0;

struct SimulatorPlacement {
  // Travel position to put the antenna at.
  double Azimuth = 0;
  double Elevation = 0;
  // True when the position came from the state file.
  bool FromStateFile = false;
  // Empty, or one sentence: the state file could not be used and the start position
  // of the settings stands instead. A missing file is no problem (the first run).
  std::string Problem;
};

// The position in the state file at `path`, or (`startAz`, `startEl`) when there is
// none or it cannot be read or used. An empty `path` gives the start position.
SimulatorPlacement ReadSimulatorState(const std::string& path, double startAz, double startEl);

// The file's text for a travel position; exact enough to give the same doubles back.
std::string SimulatorStateText(double azimuth, double elevation);

// Keeps a simulated rotator's position in its state file: Save() writes it now, and
// the keeper saves once more when it goes (the program's end). Moves hand the duty
// on; a keeper made without a rotator or path does nothing.
class SimulatorStateKeeper {
 public:
  SimulatorStateKeeper() = default;
  // `rotator` must outlive the keeper.
  SimulatorStateKeeper(SimulatedRotator* rotator, std::string path);
  SimulatorStateKeeper(SimulatorStateKeeper&& other) noexcept;
  SimulatorStateKeeper& operator=(SimulatorStateKeeper&& other) noexcept;
  SimulatorStateKeeper(const SimulatorStateKeeper&) = delete;
  SimulatorStateKeeper& operator=(const SimulatorStateKeeper&) = delete;
  // Saves; a failure can be told to nobody at this point and is dropped (call Save()
  // before to hear of it).
  ~SimulatorStateKeeper();

  // Writes the rotator's present travel position. Empty when it was written (or there
  // is nothing to keep), otherwise a sentence naming the file and the reason.
  std::string Save();
  const std::string& Path() const { return path_; }

 private:
  SimulatedRotator* rotator_ = nullptr;
  std::string path_;
};

}  // namespace zabs
