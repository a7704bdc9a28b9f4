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
// 4 az fast, 5 el fast. Opposite lines on together leave the axis standing. Speeds
// are 1.5 / 6 deg/s (azimuth) and 1 / 4 deg/s (elevation), slow / fast.
//
// Mechanics (SimulatedMechanics): the true position is kept in the travel frame.
// Azimuth runs from its end stop at AzStop to the one at AzStop + 360 + AzOverlap
// on an unwrapped scale (by default 0..360); elevation runs 0..90, or 0..180 when
// the mount flips over the top (a travel elevation e above 90 points at sky
// elevation 180 - e, at sky azimuth travel azimuth + 180). At an end stop the motor
// line may stay on but the antenna stands: the readings stop changing, as the
// program's stall watchdog expects of real hardware.
//
// Motion is integrated lazily on every access from the injected clock's steady time,
// applying the drive state that was in force over each interval.
//
// The encoders follow the station's encoder settings (code, pulses per 360, excess
// value, inversion) as they stand at each read, so the program's decoding of the
// lines gives the true position. Like real single-turn encoders they count 0 up to
// one below the pulses per 360 degrees and turn through 0: a reading a little below
// 0 degrees (encoder noise at the end stop) is one a little below 360, and the
// 360 degree end stop reads 0. The azimuth encoder sits on the azimuth shaft: it
// reads the travel azimuth wrapped into 0..360 (370 and 10 read alike; a flipped
// elevation does not change it). The elevation encoder sits on the elevation shaft:
// it reads the travel elevation, 0..180 with flip (120 reads 120, not the sky's 60),
// so a program that knows the mount flips can tell the two halves apart.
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

// The rotator's travel. The defaults are a straight 0..360 azimuth with its stop at
// the encoder's zero and an elevation of 0..90.
struct SimulatedMechanics {
  // Travel azimuth of the end stop where azimuth cannot decrease further
  // (-360..360; any other value is brought into that range, a NaN gives 0).
  double AzStop = 0;
  // Travel beyond one turn (0..360): the other end stop is at AzStop + 360 + AzOverlap.
  double AzOverlap = 0;
  // Elevation travels 0..180 over the top instead of 0..90.
  bool Flip = false;
};

// A position in the sky frame: azimuth 0..360 from north, elevation 0..90.
struct SimulatedSkyPosition {
  double Azimuth = 0;
  double Elevation = 0;
};

class SimulatedRotator final : public PortBus {
 public:
  // Axis limits of the default mechanics (degrees) and speeds (degrees per second).
  static constexpr double kAzMin = 0.0, kAzMax = 360.0;
  static constexpr double kElMin = 0.0, kElMax = 90.0;
  static constexpr double kElFlipMax = 180.0;
  static constexpr double kAzSlow = 1.5, kAzFast = 6.0;
  static constexpr double kElSlow = 1.0, kElFast = 4.0;

  // `wiredLpt` 2 wires the rotator to LPT2, any other value to LPT1. The mechanics
  // are the defaults; the starting position is clamped to their end stops.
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
  // Mechanics in force from now on, brought into their ranges (the motion up to now
  // is taken into account first). The antenna keeps its travel position, clamped to
  // the new end stops: set the mechanics before placing the antenna.
  void SetMechanics(const SimulatedMechanics& mechanics);
  const SimulatedMechanics& Mechanics() const { return mechanics_; }
  // End stops of the travel frame in force.
  double AzTravelMin() const { return azLo_; }
  double AzTravelMax() const { return azHi_; }
  double ElTravelMax() const { return elHi_; }
  // True antenna position in degrees in the travel frame, brought up to the clock's
  // present (with the default mechanics the same as the sky frame).
  double TrueAzimuth();
  double TrueElevation();
  // Where the antenna points in the sky frame, brought up to the clock's present.
  SimulatedSkyPosition TrueSky();
  // Puts the antenna at a travel position (clamped to the end stops); the motion up
  // to now is taken into account first.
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
  SimulatedMechanics mechanics_;
  double azLo_ = kAzMin;
  double azHi_ = kAzMax;
  double elHi_ = kElMax;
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
