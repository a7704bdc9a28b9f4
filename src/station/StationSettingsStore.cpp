// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/StationSettingsStore.h"

#include <exception>

#include "settings/AstronomySection.h"
#include "settings/CalibrationSection.h"
#include "settings/IniFile.h"
#include "settings/MechanicsSection.h"
#include "settings/MotionSection.h"
#include "settings/Settings.h"
#include "settings/TrackingDataSection.h"
#include "wsjtx/WsjtxFollow.h"

namespace zabs {

namespace {

// Reads the station's settings file into the state and a load structure, and passes each save on
// to the writer of its section. Load parses the file once and hands that same copy to each
// section's reader, then gathers their problems into one list. Lines folds several problems into a
// single message, while Append keeps them apart. The path and the write flag are all a store
// holds, and with the flag off the saves return without doing anything.
std::string Lines(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& t : texts) text += (text.empty() ? "" : "\n") + t;
  return text;
}

// StationCore::ReadSettings raises one notice per entry, so each text added here reaches the user
// separately.
void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

StationSettingsLoad StationSettingsStore::Load(StationState& state) const {
  StationSettingsLoad load;
  if (writes_) {
    // Temporary files of saves that were killed half-way go first.
    const StaleFileCleanup cleanup = RemoveStaleTemporaryFiles(path_);
    // A failed cleanup is only reported, and the settings are read all the same.
    if (!cleanup.Problems.empty()) load.Problems.push_back(Lines(cleanup.Problems));
  }
  const IniFile file = IniFile::Load(path_);
  const StationLoadResult station = LoadStationSettings(file, state);
  load.LptChosen = station.LptChosen;
  const NetworkLoadResult network = ReadNetworkSettings(file);
  load.NetworkControl = network.Settings.Enabled;
  const AstronomyLoad astronomy = LoadAstronomySettings(file);
  load.Astronomy = astronomy.Settings;
  const EmeLoad eme = LoadEmeSettings(file);
  load.Eme = eme.Settings;
  const SkyViewLoad sky = LoadSkyViewGeometry(file);
  load.SkyPlace = sky.Geometry;
  const TrackingDataLoad tracking = LoadTrackingDataSettings(file);
  load.TrackingColumns = tracking.Columns;
  const MotionLoad motion = LoadMotionSettings(file);
  load.Motion = motion.Settings;
  const PointingModelLoad model = LoadPointingModel(file);
  // The pointing model goes into the state, not the load, so code handed only a StationState has
  // it too.
  state.Pointing = model.Model;
  MechanicsLoad mechanics = LoadMechanicsSettings(file);
  load.Mechanics = mechanics.Settings;
  // Kept apart from the values because ConfigureTravel turns the travel mode on for a section that
  // is given, even if its values equal the defaults.
  load.MechanicsGiven = mechanics.Given;
  // The problems are added only after every section is read, so this block alone sets the order of
  // the messages: astronomy comes before network here, though it is read after it.
  if (!station.ReadProblem.empty()) load.Problems.push_back(station.ReadProblem);
  // One message for the station's values: a file written with decimal commas has eight.
  if (!station.Problems.empty()) load.Problems.push_back(Lines(station.Problems));
  Append(load.Problems, astronomy.Problems);
  Append(load.Problems, network.Problems);
  Append(load.Problems, motion.Problems);
  Append(load.Problems, model.Problems);
  Append(load.Problems, mechanics.Problems);
  Append(load.Problems, eme.Problems);
  Append(load.Problems, sky.Problems);
  Append(load.Problems, tracking.Problems);
  return load;
}

// Goes to the path directly, so it needs no StationState and removes no temporary files.
NetworkSettings StationSettingsStore::Network() const { return LoadNetworkSettings(path_); }

// A store that does not write gives the caller no sign of it; StationCore::SaveSettings therefore
// asks Writes() first, or its listeners would be told of a save that never happened.
void StationSettingsStore::SaveStation(const StationState& state) const {
  if (writes_) SaveStationSettings(path_, state);
}
void StationSettingsStore::SaveNetworkControl(bool on) const {
  if (writes_) SaveNetworkEnabled(path_, on);
}
void StationSettingsStore::SaveWsjtxListen(bool on) const {
  if (writes_) wsjtx::SaveLinkListen(path_, on);
}
void StationSettingsStore::SaveWsjtxMoveRule(const wsjtx::MoveRule& rule) const {
  if (writes_) wsjtx::SaveLinkMoveRule(path_, rule);
}
void StationSettingsStore::SaveAstronomyModel(AstronomyModel model) const {
  // The qualifier is needed: inside the class the plain name finds this one-argument member and
  // hides the free function.
  if (writes_) zabs::SaveAstronomyModel(path_, model);
}
void StationSettingsStore::SaveMechanics(const Mechanics& settings) const {
  if (writes_) SaveMechanicsSettings(path_, settings);
}

void StationSettingsStore::SavePointing(const calibration::PointingError& model) const {
  if (writes_) SavePointingModel(path_, model);
}

void StationSettingsStore::SaveMotion(const MotionSettings& settings) const {
  if (writes_) SaveMotionSettings(path_, settings);
}
void StationSettingsStore::SaveSkyPlace(const SkyViewGeometry& geometry) const {
  if (writes_) SaveSkyViewGeometry(path_, geometry);
}
// StationCore::ApplyDxLocator puts the new locator in force before calling this, so a throw here
// does not undo it in the running station.
void StationSettingsStore::SaveEme(const EmeSettings& settings) const {
  if (writes_) SaveEmeSettings(path_, settings);
}
void StationSettingsStore::SaveTrackingColumns(const std::vector<EmeColumn>& columns) const {
  if (writes_) SaveTrackingDataSettings(path_, columns);
}

std::string StationSettingsStore::SaveStationNoThrow(const StationState& state) const noexcept {
  // Empty stands both for a save that succeeded and for a store that does not write.
  if (!writes_) return {};
  try {
    SaveStationSettings(path_, state);
  } catch (const std::exception& e) {
    // Building the message can itself throw, and an exception leaving a noexcept function ends the
    // program, so a fixed text stands in.
    try {
      return FailureMessage(e);
    } catch (...) {
      return "the settings could not be saved";
    }
  } catch (...) {
    return "the settings could not be saved";
  }
  return {};
}

}  // namespace zabs
