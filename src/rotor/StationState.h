// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station record shared by every part of the program: the settings kept in the
// settings file and the runtime values of antenna, target and motor lines. One
// instance, owned by the station core (StationCore), read and written in place on
// the thread that runs the core's event loop, in the window program and the
// headless station alike.
//
// Angles are degrees. Azimuth counts from north through east and grows in the
// rotator's "right" direction, on a straight 0..360 scale without wrap-around.
// Elevation is degrees above the horizon. Latitude is positive to the north,
// longitude positive to the WEST.

#include <cstdint>
#include <optional>
#include <string>

#include "rotor/PointingError.h"

namespace zabs {

// Output code of an absolute shaft encoder.
enum class EncoderCode { Binary, Gray, GrayExcess, Bcd360 };

// An axis may be left without a code (an unknown code text in the settings file).
using AxisCode = std::optional<EncoderCode>;

// Which source supplies AzTarget and ElTarget. Network: a client of the rotator
// control server ("P az el").
enum class TargetKind { None, Sun, Cassiopeia, Cygnus, FixedPoint, Moon, WinOrbit, ParkPosition, Network };

// Bits of a drive word: the motor lines on the port's data register.
namespace DriveBit {
inline constexpr std::uint16_t AzRight = 1;  // bit 0, azimuth increasing
inline constexpr std::uint16_t AzLeft = 2;   // bit 1, azimuth decreasing
inline constexpr std::uint16_t ElDown = 4;   // bit 2
inline constexpr std::uint16_t ElUp = 8;     // bit 3
inline constexpr std::uint16_t AzFast = 16;  // bit 4
inline constexpr std::uint16_t ElFast = 32;  // bit 5
inline constexpr std::uint16_t All = 63;     // bits 6..15 are never set
}  // namespace DriveBit

struct StationState {
  // --- settings (kept in the settings file) ---
  int LptPort = 1;            // 1 = LPT1, 2 = LPT2
  double AzPulsesPer360 = 0;  // whole numbers held as doubles
  double ElPulsesPer360 = 0;
  double AzExcessValue = 0;
  double ElExcessValue = 0;
  bool AzInverse = false;
  bool ElInverse = false;
  AxisCode AzCode = EncoderCode::Binary;
  AxisCode ElCode = EncoderCode::Binary;
  double AzOffset = 0;  // degrees added to the target before comparing
  double ElOffset = 0;
  double AzPrecision = 0;  // half-width of the tolerance band, degrees
  double ElPrecision = 0;
  double AzParkPosition = 0;
  double ElParkPosition = 0;
  double QthLatitude = 0;           // degrees, north positive
  double QthLongitude = 0;          // degrees, WEST positive
  std::uint16_t TrackInterval = 0;  // seconds
  std::string CassiopeiaRa;         // texts of at most 10 characters
  std::string CassiopeiaDec;
  std::string CygnusRa;
  std::string CygnusDec;
  // The pointing model in force (the settings file's [Calibration] Model... keys;
  // every term 0: none): where the beam looks beside where the encoders read.
  calibration::PointingError Pointing;

  // --- runtime (never saved) ---
  double AzActual = 0;  // decoded encoder reading, offsets not applied
  double ElActual = 0;
  double AzTarget = 0;  // target as its source delivers it, no offsets
  double ElTarget = 0;
  bool TrackingActive = false;
  zabs::TargetKind TargetKind = zabs::TargetKind::None;
  std::uint16_t MoonBand = 0;  // MHz
};

// The texts the settings file uses for the codes.
const char* EncoderCodeName(EncoderCode code);
// The code whose name equals `text` exactly (case counts), or no code.
AxisCode EncoderCodeFromName(const std::string& text);
// The name of a target kind as the Object label shows it ("Sun", "ParkPosition").
const char* TargetKindName(TargetKind kind);

}  // namespace zabs
