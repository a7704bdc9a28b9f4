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
// lines gives the true position.

#include <array>
#include <cstdint>

#include "common/Clock.h"
#include "port/PortBus.h"
#include "rotor/StationState.h"

namespace zabs {

class SimulatedRotator final : public PortBus {
 public:
  // Axis limits (degrees) and speeds (degrees per second).
  static constexpr double kAzMin = 0.0, kAzMax = 360.0;
  static constexpr double kElMin = 0.0, kElMax = 90.0;
  static constexpr double kAzSlow = 1.5, kAzFast = 6.0;
  static constexpr double kElSlow = 1.0, kElFast = 4.0;

  // `wiredLpt` 2 wires the rotator to LPT2, any other value to LPT1. The starting
  // position is clamped to the end stops.
  explicit SimulatedRotator(Clock& clock, int wiredLpt = 1, double azimuth = 0.0,
                            double elevation = 0.0);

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

  void Advance();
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
};

}  // namespace zabs
