// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Section "Simulator" of the settings file: faults of the simulated rotator
// (port/SimulatedRotator.h), so that the motion guards can be watched at work
// without hardware, and where the rotator keeps its position between runs
// (settings/SimulatorState.h). Read only; the program never writes the section.
//
//   [Simulator]
//   AzStuckAt=120           the azimuth encoder reads 120 degrees whatever the antenna
//                           does (0 to 360); missing or empty: no such fault
//   ElStuckAt=30            the same for elevation (0 to 90)
//   AzReversed=1            1: the azimuth motor runs the other way; 0 (default): not
//   ElReversed=1            the same for elevation
//   EncoderNoiseDegrees=0.2 each reading is off by up to this many degrees either
//                           way, pseudo-random (0 to 10; default 0)
//   CoastDegrees=1          the antenna runs on this many degrees after its motor
//                           stops (0 to 30; default 0)
//   StateFile=rotator.sim   the file the rotator keeps its position in when the
//                           program ends; a relative path lies in the settings
//                           file's folder; missing or empty: the settings file's
//                           name with ".sim" (ZentavorABS.sim beside ZentavorABS.ini)
//   StartAz=0               travel azimuth where the antenna stands when there is no
//                           usable state file (-360 to 1080; default 0)
//   StartEl=0               the same for elevation (0 to 180; default 0)
//
// A key that is missing takes its default (no fault). A value that is not usable
// also takes it and is reported as a problem naming the key.

#include <string>
#include <vector>

#include "port/SimulatedRotator.h"
#include "settings/IniFile.h"

namespace zabs {

inline constexpr const char* kSimulatorSection = "Simulator";

struct SimulatorLoad {
  SimulatorFaults Faults;
  // The state file's path; empty when the settings file has no path.
  std::string StateFile;
  // Travel position without a state file (the rotator clamps it to its end stops).
  double StartAz = 0;
  double StartEl = 0;
  // One sentence per unusable value, e.g. "[Simulator] ElStuckAt=\"95\": degrees from 0 to 90".
  std::vector<std::string> Problems;
};

SimulatorLoad LoadSimulatorFaults(const IniFile& file);
SimulatorLoad LoadSimulatorFaults(const std::string& path);

}  // namespace zabs
