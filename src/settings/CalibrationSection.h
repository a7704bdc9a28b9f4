// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Section "Calibration" of the settings file (calibration/CalibrationSettings.h), and
// the simulated mount's pointing error in section "Simulator" (what the simulated
// radiometer's antenna truly does; rotor/PointingError.h).
//
//   [Calibration]
//   Input=simulator      where the noise power comes from: simulator, rigctld or udp
//   DishDiameter=3       metres, 0.1 to 100
//   Band=10368           MHz, 1 to 1000000
//   Address=127.0.0.1    rigctld's address, or where the UDP feed listens ("any":
//                        every interface); numeric or "localhost", never looked up
//   Port=4532            1 to 65535
//   Level=STRENGTH       the level rigctld is asked for (letters, digits, "_")
//   PollMs=200           how often rigctld is asked, ms, 20 to 60000
//   SilenceMs=5000       no answer or reading for this long is an error, ms, 100 to 600000
//   HistoryFile=         the results' CSV file; a relative path lies in the settings
//                        file's folder; missing: the settings file's name with
//                        "-calibration.csv"; empty: none kept
//   ColdSkyOffset=10     degrees of sky between the source and the cold sky, 1 to 45
//   ScanWidth=4          degrees, the whole of each sweep, 0.1 to 30
//   ScanSteps=41         points per sweep, 8 to 1001
//   SettleMs=1000        wait at a point after the antenna reached it, ms, 0 to 60000
//   YCycles=4            on-source and cold-sky pairs of a Sun noise run, 1 to 100
//   ReadingsPerPoint=3   readings averaged at each stay, 1 to 100
//   ModelScans=8         cross scans for a pointing model, 2 to 100
//   ModelInterval=30     minutes from one model scan to the next, 0 to 720
//   SolarFlux=           the Sun's flux in solar flux units, "250" (at the band) or
//                        "MHz:sfu" pairs separated by ",": "2800:95,10700:250"; the
//                        entry nearest the band counts; empty: none (no G/T from the Sun)
//   SystemTemperature=150  kelvin, 1 to 100000: the Y a dish should show, and the
//                        simulated receiver's
//
//   The pointing model in force (written when the operator applies a fitted model;
//   every term 0 or missing: none), degrees:
//   ModelAzZero=0  ModelElZero=0     the encoders' zero errors, -10 to 10
//   ModelCollimation=0               -10 to 10
//   ModelNonPerpendicularity=0       -10 to 10
//   ModelTilt=0  ModelTiltAz=0       the mast's lean, 0 to 10, toward 0 to 360
//   ModelSag=0                       -10 to 10
//
//   [Simulator]
//   PointingAzZero=0     the azimuth encoder's zero error, degrees, -10 to 10
//   PointingElZero=0     the elevation encoder's, -10 to 10
//   MastTilt=0           the mast's lean from the vertical, degrees, 0 to 10
//   MastTiltAz=0         the azimuth it leans toward, 0 to 360
//   Sag=0                the dish's droop at the horizon, degrees, -10 to 10
//
// Every key is optional; a missing one takes its default. A value that is not of its
// form or lies outside its range also takes the default and is reported as a
// problem naming the section and the key.

#include <string>
#include <string_view>
#include <vector>

#include "calibration/CalibrationSettings.h"
#include "rotor/PointingError.h"
#include "settings/IniFile.h"

namespace zabs {

inline constexpr const char* kCalibrationSection = "Calibration";

inline constexpr const char* kCalibrationKeys[] = {
    "Input",      "DishDiameter",  "Band",      "Address",          "Port",
    "Level",      "PollMs",        "SilenceMs", "HistoryFile",      "ColdSkyOffset",
    "ScanWidth",  "ScanSteps",     "SettleMs",  "YCycles",          "ReadingsPerPoint",
    "ModelScans", "ModelInterval", "SolarFlux", "SystemTemperature"};

inline constexpr const char* kPointingModelKeys[] = {
    "ModelAzZero", "ModelElZero", "ModelCollimation", "ModelNonPerpendicularity",
    "ModelTilt",   "ModelTiltAz", "ModelSag"};

inline constexpr const char* kSimulatedPointingKeys[] = {"PointingAzZero", "PointingElZero", "MastTilt",
                                                         "MastTiltAz", "Sag"};

struct CalibrationLoad {
  calibration::CalibrationSettings Settings;
  calibration::PointingError SimulatedPointing;
  // One sentence per unusable value, e.g. "[Calibration] Port=\"0\": from 1 to 65535".
  std::vector<std::string> Problems;
};

CalibrationLoad LoadCalibrationSettings(const IniFile& file);
CalibrationLoad LoadCalibrationSettings(const std::string& path);

struct PointingModelLoad {
  calibration::PointingError Model;
  std::vector<std::string> Problems;  // as CalibrationLoad's
};
// The pointing model in force. A key that is not of its form or out of its range
// leaves the whole model out (a model with a term missing would point wrongly), and
// is reported.
PointingModelLoad LoadPointingModel(const IniFile& file);

// The model's keys and values as the settings file keeps them, in kPointingModelKeys'
// order: ("ModelAzZero", "0.3"), ...
std::vector<IniEntry> PointingModelEntries(const calibration::PointingError& model);

// The model as the settings file gives it back (each term at the written digits).
calibration::PointingError PointingModelAsKept(const calibration::PointingError& model);

// Writes the model's keys into [Calibration] in one write, leaving every other line
// as it is (all 0 for no model). Throws IniWriteError when it cannot.
void SavePointingModel(const std::string& path, const calibration::PointingError& model);

// Takes the text of one key of [Calibration] into `settings` when it is acceptable
// for that key; false, and `settings` unchanged, when it is not or the key is not
// one of kCalibrationKeys. HistoryFile is taken as written (a load resolves it).
bool SetCalibrationValue(calibration::CalibrationSettings& settings, std::string_view key,
                         std::string_view text);
// The same for a key of kSimulatedPointingKeys.
bool SetSimulatedPointingValue(calibration::PointingError& error, std::string_view key,
                               std::string_view text);

// What the value of `key` (of any of the lists) must be. Empty for an unknown key.
std::string CalibrationValueRange(std::string_view key);

// "2800:95,10700:250" or "250" (at `bandMHz`); none when not of that form.
std::optional<std::vector<calibration::FluxPoint>> ParseSolarFlux(std::string_view text, double bandMHz);

}  // namespace zabs
