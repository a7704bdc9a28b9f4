// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated radiometer as a power input: where the antenna points (its encoders'
// sky direction, turned into where it truly looks by an injected pointing error) and
// where the source stands come from the caller at each poll; a reading is given every
// PollMs. Each source is seen as it would be by the dish at the band: the Sun as its
// disc with the set solar flux, the Moon as a warm disc of its apparent size, Cas A
// and Cyg A as points with their spectra, through a station whose G/T is that of the
// dish at 55 % efficiency with the set system temperature, with 0.1 dB of receiver
// noise.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "calibration/CalibrationSettings.h"
#include "rotor/PointingError.h"
#include "calibration/PowerInput.h"
#include "calibration/RadioSources.h"
#include "calibration/SimulatedRadiometer.h"

namespace zabs::calibration {

struct SimulatedLook {
  Direction Antenna;  // the encoders' direction in the sky's frame
  Direction Source;
  CalibrationSource Body = CalibrationSource::Sun;
  double Diameter = 0.53;  // the source's apparent diameter, degrees
};

// Where antenna and source stand at an instant of the caller's steady clock; none
// when not known (no reading is given then).
using LookFunction = std::function<std::optional<SimulatedLook>(std::int64_t micros)>;

// The Sun's flux the simulator takes when the settings give none, solar flux units.
inline constexpr double kSimulatorQuietSunSfu = 250;

class SimulatedPowerInput final : public PowerInput {
 public:
  SimulatedPowerInput(const CalibrationSettings& settings, const PointingError& injected, LookFunction look,
                      std::uint32_t seed = 1, double noiseDb = 0.1);

  bool Start(std::int64_t nowMicros) override;
  void Stop() override;
  PowerPoll Poll(std::int64_t nowMicros) override;
  std::string Describe() const override;

  // The G/T the simulated station has, dB/K, and the Y it shows on a source on axis.
  double InjectedGOverT() const { return gOverT_; }
  double OnAxisY(CalibrationSource body, double diameter) const;
  double BeamWidth() const;

 private:
  CalibrationSettings settings_;
  PointingError injected_;
  LookFunction look_;
  std::uint32_t seed_;
  double noiseDb_;
  double gOverT_;
  bool running_ = false;
  std::int64_t next_ = 0;
  std::optional<CalibrationSource> body_;
  double diameter_ = -1;
  std::unique_ptr<SimulatedRadiometer> radiometer_;
};

}  // namespace zabs::calibration
