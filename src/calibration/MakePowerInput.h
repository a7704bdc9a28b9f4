// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The power input the settings choose: rigctld at Address:Port asked for Level every
// PollMs, the UDP feed on Address:Port, or the simulated radiometer with the
// simulated mount's pointing error, seeing what `look` says. SilenceMs is rigctld's
// answer time-out and the feed's silence limit.

#include <memory>

#include "calibration/CalibrationSettings.h"
#include "rotor/PointingError.h"
#include "calibration/PowerInput.h"
#include "calibration/SimulatedPowerInput.h"

namespace zabs::calibration {

std::unique_ptr<PowerInput> MakePowerInput(const CalibrationSettings& settings,
                                           const PointingError& simulatedPointing, LookFunction look);

}  // namespace zabs::calibration
