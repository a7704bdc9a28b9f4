// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning the encoder lines read in one poll tick into antenna positions, and the
// position texts of the main window.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "rotor/StationState.h"

namespace zabs {

// The lines of both encoders as read in one poll tick, before any reversal.
// Group values hold their lines already multiplied by their weights.
struct EncoderLines {
  std::array<std::uint16_t, 3> AzGroups{};  // bits 0-4, 5-9, 10-14
  std::array<std::uint16_t, 2> ElGroups{};  // bits 0-4, 5-9
  std::array<bool, 15> AzBits{};
  std::array<bool, 10> ElBits{};
};

// Refused readings in a row after which an axis's encoder is in fault.
inline constexpr int kEncoderFaultTicks = 3;

// Work values kept between ticks: the assembled words, the decoded counts and the
// refused readings. A tick that decodes no count for an axis, or refuses its
// reading, leaves its count as it was.
struct DecodeState {
  std::uint16_t AzWord = 0;  // 0..32767, after the optional reversal
  std::uint16_t ElWord = 0;  // 0..1023
  std::int32_t AzCount = 0;
  std::int32_t ElCount = 0;
  // Readings refused as impossible for the axis's encoder: in a row up to the last
  // tick (0 after a good one), and in all.
  int AzGlitchesInRow = 0;
  int ElGlitchesInRow = 0;
  std::uint64_t AzGlitchesTotal = 0;
  std::uint64_t ElGlitchesTotal = 0;
};

// What a tick shows: the new label text of each axis, or nothing where the label
// stays as it is; and whether a reading was refused.
struct DecodeResult {
  std::optional<std::string> AzText;
  std::optional<std::string> ElText;
  // The axis's word is no position its encoder can give (a count at or beyond the
  // pulses per turn, below the excess value, a BCD digit out of its range): the
  // axis keeps its previous reading and label.
  bool AzGlitch = false;
  bool ElGlitch = false;
  // kEncoderFaultTicks or more readings refused in a row; cleared by the next good
  // reading. No reading of the axis can be trusted meanwhile: its lines stay off.
  bool AzFault = false;
  bool ElFault = false;
};

// The status line while an axis's encoder is in fault.
inline constexpr const char* kAzEncoderFaultStatus = "Status = AZ encoder fault";
inline constexpr const char* kElEncoderFaultStatus = "Status = EL encoder fault";
constexpr const char* EncoderFaultStatus(bool azimuth) {
  return azimuth ? kAzEncoderFaultStatus : kElEncoderFaultStatus;
}

// Decodes both axes according to their codes and the station's encoder settings,
// writing AzActual and ElActual. A pulses-per-360 value of 0 leaves the axis's
// position as it was and shows "error" in its label. A word its encoder cannot
// give is refused (see DecodeResult) and counted in `work`.
//
// Counts that are positions: plain binary and Gray 0 <= count < pulses; Gray with
// excess 0 <= count - excess < pulses (a pulses value below 0 admits none); BCD
// every low digit's code 6..15 (digit + 6) and the value 0..359 (all lines 0 read
// 359).
DecodeResult DecodeEncoders(StationState& station, const EncoderLines& lines, DecodeState& work);

// "Az= " / "El= " and the value with one decimal, at least 3 wide, cut to 6
// characters, then "°" (UTF-8). `error` puts "error" in place of the number.
std::string PositionText(bool azimuth, double value, bool error = false);

// The placeholders of the position and target labels: no value shown.
inline constexpr const char* kAzPlaceholder = "AZ = ***.*\u00B0";
inline constexpr const char* kElPlaceholder = "EL = ***.*\u00B0";
inline constexpr const char* kObjectPlaceholder = "Object = ******";

// The target label texts of the park command and the target sources:
// "AZ = 180.0°", "EL = 45.0°" (one decimal, at least 3 wide).
std::string TargetAzText(double value);
std::string TargetElText(double value);

// The target label texts of a computed target: "AZ = " / "EL = ", the value with
// `decimals` decimals, at least 3 wide, cut to 6 characters, then "°" (UTF-8).
// The tracking data window shows one decimal ("AZ = 63.6°"), the fixed point two
// ("AZ = 63.63°").
std::string TargetLabelText(bool azimuth, double value, int decimals);

}  // namespace zabs
