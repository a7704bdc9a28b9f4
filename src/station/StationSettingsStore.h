// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station's settings file: every section the core reads at start, with one
// list of the problems met, and the saves of each section the program changes. A
// store that does not write (the headless station's) reads the file and never
// touches it.

#include <string>
#include <vector>

#include "astro/AstronomySettings.h"
#include "astro/EmeFigures.h"
#include "motion/MotionSettings.h"
#include "rotor/Mechanics.h"
#include "rotor/StationState.h"
#include "settings/NetworkSettings.h"
#include "settings/EmeSection.h"
#include "settings/SkyViewSection.h"
#include "wsjtx/MoveRule.h"

namespace zabs {

struct StationSettingsLoad {
  bool LptChosen = false;  // [Zentavor ABS] names a port
  bool NetworkControl = false;
  AstronomySettings Astronomy;
  EmeSettings Eme;
  SkyViewGeometry SkyPlace;
  std::vector<EmeColumn> TrackingColumns;  // [Tracking Data] Columns
  MotionSettings Motion;
  zabs::Mechanics Mechanics;
  bool MechanicsGiven = false;  // [Mechanics] names a key
  // The problems met, one message each, in the order the user should read them:
  // temporary files of killed saves that could not be removed, the file itself,
  // the station's values (one message for all of them), then the other sections.
  std::vector<std::string> Problems;
};

class StationSettingsStore {
 public:
  StationSettingsStore(std::string path, bool writes) : path_(std::move(path)), writes_(writes) {}

  const std::string& Path() const { return path_; }
  bool Writes() const { return writes_; }

  // Reads every section into `state` and the load (a writing store first removes
  // the temporary files of saves that were killed half-way).
  StationSettingsLoad Load(StationState& state) const;
  // [Network] as the file has it now.
  NetworkSettings Network() const;

  // Each save writes its section durably, or throws IniWriteError; a store that does
  // not write does nothing.
  void SaveStation(const StationState& state) const;
  void SaveNetworkControl(bool on) const;
  void SaveWsjtxListen(bool on) const;
  void SaveWsjtxMoveRule(const wsjtx::MoveRule& rule) const;
  void SaveAstronomyModel(AstronomyModel model) const;
  void SaveMotion(const MotionSettings& settings) const;
  void SaveMechanics(const Mechanics& settings) const;
  // The pointing model's keys of [Calibration] (throws IniWriteError).
  void SavePointing(const calibration::PointingError& model) const;
  void SaveSkyPlace(const SkyViewGeometry& geometry) const;
  void SaveEme(const EmeSettings& settings) const;
  void SaveTrackingColumns(const std::vector<EmeColumn>& columns) const;
  // Within an exit() that skipped the shut-down: the station's values, no
  // exception. The failure's text, or empty.
  std::string SaveStationNoThrow(const StationState& state) const noexcept;

 private:
  std::string path_;
  bool writes_;
};

}  // namespace zabs
