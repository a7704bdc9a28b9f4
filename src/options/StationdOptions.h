// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless station's command line: which settings file, what to do at start,
// whether to serve network clients.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rotor/StationState.h"

namespace zabs {

struct StationdOptions {
  bool Help = false;
  // The settings file; by default the working folder's.
  std::string SettingsPath = "ZentavorABS.ini";
  // The file was named with --ini: it must exist and be readable (the working
  // folder's may be missing; every setting then has its default).
  bool SettingsNamed = false;
  // At start: follow a celestial target from the time it is above the horizon, or
  // drive to the park position and hold it; or neither (network clients decide).
  TargetKind Track = TargetKind::None;
  std::uint16_t Band = 0;  // MHz, for the Moon
  bool Park = false;
  // The rotctld server, on the address and port of the settings file's [Network].
  bool Rotctld = true;
  // Only switch every motor line of the settings file's port off, read the data
  // register back and end: for after a station that could not do it itself (killed,
  // or the machine's service manager gave up waiting).
  bool LinesOff = false;
  // The folder of the wrap side's file; empty: $STATE_DIRECTORY, else beside the
  // settings file.
  std::string StateDir;
  // The operator's word on the azimuth's wrap side at start (a travel azimuth).
  std::optional<double> WrapSide;
  // A calibration run instead of tracking on the source named ("sun", "moon",
  // "casa", "cyga"): Procedure "cross_scan" or "sun_noise" Scans times one after
  // another, or one "pointing_model" of Scans cross scans (0: the settings' number);
  // each result a line on standard output; the station ends when they are done.
  std::string Calibrate;
  std::string Procedure = "cross_scan";
  int Scans = 0;
};

struct StationdParse {
  std::optional<StationdOptions> Options;  // set when the arguments were usable
  std::string Error;                       // one line, set otherwise
};

StationdParse ParseStationdArgs(const std::vector<std::string>& args);

std::string StationdHelpText();

}  // namespace zabs
