// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/Decoding.h"

#include "common/NumberText.h"
#include "rotor/GrayCode.h"

namespace zabs {
namespace {

// One axis of the count-based decoding (plain binary, Gray, Gray with excess).
struct AxisParams {
  const AxisCode& code;
  double pulses;
  double excess;
  bool inverse;
  std::uint16_t mask;  // 32767 or 1023
  double& actual;
};

std::optional<std::string> DecodeCountAxis(bool azimuth, AxisParams axis, std::uint16_t rawWord,
                                           std::uint16_t& word, std::int32_t& count) {
  word = axis.inverse ? static_cast<std::uint16_t>(axis.mask - rawWord) : rawWord;
  if (axis.code == EncoderCode::Gray || axis.code == EncoderCode::GrayExcess) {
    count = GrayToCount(word);
  } else if (axis.code == EncoderCode::Binary) {
    count = word;
  }
  // Bcd360 and an axis without a code keep their count.
  if (axis.pulses == 0) {
    // No degree value exists for this setting; keep the last position.
    return PositionText(azimuth, axis.actual, true);
  }
  const double step = 360.0 / axis.pulses;
  if (axis.code == EncoderCode::GrayExcess) {
    axis.actual = step * (static_cast<double>(count) - axis.excess);
  } else {
    axis.actual = step * static_cast<double>(count);
  }
  return PositionText(azimuth, axis.actual);
}

template <std::size_t N>
std::string DecodeBcdAxis(bool azimuth, const std::array<bool, N>& bits, double& actual) {
  auto b = [&](std::size_t i) -> std::uint16_t { return bits[i] ? 1 : 0; };
  std::uint16_t units = static_cast<std::uint16_t>(b(0) + 2 * b(1) + 4 * b(2) + 8 * b(3));
  std::uint16_t tens = static_cast<std::uint16_t>(10 * b(4) + 20 * b(5) + 40 * b(6) + 80 * b(7));
  std::uint16_t hundreds = static_cast<std::uint16_t>(100 * b(8) + 200 * b(9));
  if (units == 0 && tens == 0 && hundreds == 0) {
    units = 15;
    tens = 150;
    hundreds = 300;
  }
  // The low digits are stored as code + 6; a code below 6 wraps around in 16 bits
  // and yields an implausible reading, shown as "error".
  units = static_cast<std::uint16_t>(units - 6);
  tens = static_cast<std::uint16_t>(tens - 60);
  const std::int32_t value = static_cast<std::int32_t>(units) + static_cast<std::int32_t>(tens) +
                             static_cast<std::int32_t>(hundreds) - 40;
  actual = value;
  return PositionText(azimuth, actual, value < 0 || value > 360);
}

bool CountBased(const AxisCode& code) {
  return code == EncoderCode::Binary || code == EncoderCode::Gray || code == EncoderCode::GrayExcess;
}

}  // namespace

DecodeResult DecodeEncoders(StationState& st, const EncoderLines& lines, DecodeState& work) {
  DecodeResult result;
  if (CountBased(st.AzCode) || CountBased(st.ElCode)) {
    const auto azRaw = static_cast<std::uint16_t>(lines.AzGroups[0] + lines.AzGroups[1] + lines.AzGroups[2]);
    const auto elRaw = static_cast<std::uint16_t>(lines.ElGroups[0] + lines.ElGroups[1]);
    result.AzText = DecodeCountAxis(
        true, {st.AzCode, st.AzPulsesPer360, st.AzExcessValue, st.AzInverse, 32767, st.AzActual}, azRaw,
        work.AzWord, work.AzCount);
    result.ElText = DecodeCountAxis(
        false, {st.ElCode, st.ElPulsesPer360, st.ElExcessValue, st.ElInverse, 1023, st.ElActual}, elRaw,
        work.ElWord, work.ElCount);
  }
  if (st.AzCode == EncoderCode::Bcd360) {
    std::array<bool, 10> low{};
    for (std::size_t i = 0; i < low.size(); ++i) low[i] = lines.AzBits[i];
    result.AzText = DecodeBcdAxis(true, low, st.AzActual);
  }
  if (st.ElCode == EncoderCode::Bcd360) {
    result.ElText = DecodeBcdAxis(false, lines.ElBits, st.ElActual);
  }
  return result;
}

std::string PositionText(bool azimuth, double value, bool error) {
  std::string text = azimuth ? "Az= " : "El= ";
  text += error ? std::string("error") : CutText(FormatFixed(value, 1, 3), 6);
  text += "\u00B0";
  return text;
}

std::string TargetAzText(double value) { return "AZ = " + FormatFixed(value, 1, 3) + "\u00B0"; }
std::string TargetElText(double value) { return "EL = " + FormatFixed(value, 1, 3) + "\u00B0"; }

std::string TargetLabelText(bool azimuth, double value, int decimals) {
  return std::string(azimuth ? "AZ = " : "EL = ") + CutText(FormatFixed(value, decimals, 3), 6) + "\u00B0";
}

}  // namespace zabs
