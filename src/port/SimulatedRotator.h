// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A rotator with its encoder interface, simulated at register level behind a PortBus,
// for machines without a parallel port and for tests.
//
// Two ports exist, LPT1 (0x378) and LPT2 (0x278), each with a data and a control
// register; the rotator is wired to one of them, the other is an empty port.
//
// Encoder interface: the control register selects a group of five encoder lines,
//   2, 1, 0 -> azimuth word bits 0-4, 5-9, 10-14
//   7, 6    -> elevation word bits 0-4, 5-9
//   anything else selects no group (all lines 0).
// The group appears on status bits 7..3, highest weight first. A line that is 1 reads
// as bit 7 set or as bit 6, 5, 4 or 3 clear (pins low at the connector; BUSY on bit 7
// is inverted by the port), so a port with nothing selected, like an unconnected one,
// reads 0x7F.
//
// Motors: data bits 0 az right (azimuth increasing), 1 az left, 2 el down, 3 el up,
// 4 az fast, 5 el fast. Opposite lines on together leave the axis standing. Azimuth
// runs on a straight 0..360 degree scale, elevation on 0..90, both with end stops;
// speeds are 1.5 / 6 deg/s (azimuth) and 1 / 4 deg/s (elevation), slow / fast.
//
// Motion is integrated lazily on every access from the injected clock's steady time,
// applying the drive state that was in force over each interval.
//
// The encoders follow the station's encoder settings (code, pulses per 360, excess
// value, inversion) as they stand at each read, so the program's decoding of the
// lines gives the true position. Like real single-turn encoders they count 0 up to
// one below the pulses per 360 degrees and turn through 0: a reading a little below
// 0 degrees (encoder noise at the end stop) is one a little below 360, and the
// 360 degree end stop reads 0.
//
// Faults can be switched on (SimulatorFaults) so that the motion guards can be seen
// at work without hardware; by default there are none.

#include <array>
#include <cstdint>
#include <optional>

#include "common/Clock.h"
#include "port/PortBus.h"
#include "rotor/StationState.h"

namespace zabs {

// Faults of the simulated rotator. Each is off by default.
struct SimulatorFaults {
  // A stuck encoder (a slipped shaft coupling, a frozen encoder): the axis's reading
  // stays at this many degrees whatever the antenna does, while the antenna itself
  // turns with its motor as usual, up to its end stops. (A jammed gear looks the
  // same to the program: the reading stands still; drive an axis against its end
  // stop to see that.) Azimuth 0..360, elevation 0..90.
  std::optional<double> AzStuckAt;
  std::optional<double> ElStuckAt;
  // A motor wired the other way round: the increasing line turns the axis towards
  // decreasing values and the decreasing line the other way.
  bool AzReversed = false;
  bool ElReversed = false;
  // Encoder noise: each reading of an axis is taken at the true position plus an
  // offset drawn evenly from -n..+n degrees, the same for all groups of that reading
  // (a new offset is drawn whenever the control register selects the axis's lowest
  // group, select 2 for azimuth, 7 for elevation, after selecting anything else).
  // The offsets are pseudo-random from NoiseSeed, so a run repeats exactly.
  double EncoderNoiseDegrees = 0;
  std::uint64_t NoiseSeed = 1;
  // Coasting: after an axis's motor stops (its line goes off, or the opposite line
  // comes on), the antenna runs on this many degrees at the speed it had, then
  // stops (earlier at an end stop). A motor switched on in the other direction
  // meanwhile drives only once the coasting is over.
  double CoastDegrees = 0;
};

class SimulatedRotator final : public PortBus {
 public:
  // Axis limits (degrees) and speeds (degrees per second).
  static constexpr double kAzMin = 0.0, kAzMax = 360.0;
  static constexpr double kElMin = 0.0, kElMax = 90.0;
  static constexpr double kAzSlow = 1.5, kAzFast = 6.0;
  static constexpr double kElSlow = 1.0, kElFast = 4.0;

  // `wiredLpt` 2 wires the rotator to LPT2, any other value to LPT1. The starting
  // position is clamped to the end stops.
  explicit SimulatedRotator(Clock& clock, int wiredLpt = 1, double azimuth = 0.0, double elevation = 0.0);

  // Encoder settings to follow from now on (the station record must outlive this
  // object). Null goes back to the program's defaults: Gray, 360 pulses, excess 0,
  // not inverted, on both axes.
  void FollowStation(const StationState* station) { station_ = station; }

  void PortOut(std::uint16_t address, std::uint8_t value) override;
  std::uint8_t PortIn(std::uint16_t address) override;
  // Brings the motion up to now, then clears both data registers. Signal-safe as long
  // as the clock's SteadyMicros is (the system clock's is a clock_gettime).
  void EmergencyStop() noexcept override;

  int WiredLpt() const { return wiredLpt_; }
  // True antenna position in degrees, brought up to the clock's present.
  double TrueAzimuth();
  double TrueElevation();
  // Puts the antenna at a position (clamped to the end stops); the motion up to now is
  // taken into account first.
  void SetTruePosition(double azimuth, double elevation);
  // Faults in force from now on (the motion up to now is taken into account first).
  void SetFaults(const SimulatorFaults& faults);
  const SimulatorFaults& Faults() const { return faults_; }
  // Register contents of port `lpt` (1 or 2; any other value gives 0).
  std::uint8_t DataRegister(int lpt) const;
  std::uint8_t ControlRegister(int lpt) const;

 private:
  struct Port {
    std::uint16_t base;
    std::uint8_t data = 0;
    std::uint8_t control = 0;
  };
  // Encoder settings of one axis.
  struct Encoder {
    AxisCode code;
    double pulsesPer360;
    double excessValue;
    bool inverse;
  };

  // Coasting of one axis: degrees still to run, direction (+1/-1), speed (deg/s).
  struct Coast {
    double left = 0;
    int dir = 0;
    double speed = 0;
  };

  void Advance();
  // Motion of one axis over `seconds` with the motor's direction and speed, after
  // its coasting; returns the new position within [lo, hi].
  static double Move(double position, Coast& coast, int motorDir, double speed, double seconds, double lo,
                     double hi);
  // Starts coasting on the axes whose motor stops or turns as `newData` replaces the
  // wired port's data register.
  void StartCoasting(std::uint8_t oldData, std::uint8_t newData);
  // The motor directions and speeds a data register value gives, faults applied.
  int AzMotorDir(std::uint8_t data) const;
  int ElMotorDir(std::uint8_t data) const;
  // The next pseudo-random offset in -noise..+noise.
  double NextNoise();
  // The position an encoder reads: stuck value, or true position plus noise.
  double AzReading() const;
  double ElReading() const;
  // One byte written to one register address (the halves of a 16-bit output).
  void WriteByte(std::uint16_t address, std::uint8_t value);
  Port* PortOf(std::uint16_t address, std::uint16_t& offset);
  std::uint8_t Status(const Port& port) const;
  Encoder AzEncoder() const;
  Encoder ElEncoder() const;
  static std::uint16_t EncoderWord(double position, const Encoder& encoder, int bits);

  Clock& clock_;
  const StationState* station_ = nullptr;
  int wiredLpt_;
  std::array<Port, 2> ports_{{{kLpt1Base}, {kLpt2Base}}};
  double az_;
  double el_;
  std::int64_t lastMicros_;
  SimulatorFaults faults_;
  Coast azCoast_;
  Coast elCoast_;
  std::uint64_t noiseState_ = 1;
  double azNoise_ = 0;
  double elNoise_ = 0;
};

}  // namespace zabs
