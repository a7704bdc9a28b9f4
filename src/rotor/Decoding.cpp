// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/Decoding.h"

#include <limits>
#include <utility>

#include "common/NumberText.h"
#include "rotor/GrayCode.h"

namespace zabs {
namespace {

// What decoding one axis gave this tick.
struct AxisOutcome {
  bool read = false;    // the axis has an encoder code and its lines were taken
  bool glitch = false;  // its word was refused: reading and label stay as they were
  std::optional<std::string> text;
};

bool CountBased(const AxisCode& code) {
  return code == EncoderCode::Binary || code == EncoderCode::Gray || code == EncoderCode::GrayExcess;
}

// One axis of the count-based decoding (plain binary, Gray, Gray with excess).
struct AxisParams {
  const AxisCode& code;
  double pulses;
  double excess;
  bool inverse;
  std::uint16_t mask;  // 32767 or 1023
  double& actual;
};

AxisOutcome DecodeCountAxis(bool azimuth, AxisParams axis, std::uint16_t rawWord, std::uint16_t& word,
                            std::int32_t& count) {
  AxisOutcome out;
  out.read = CountBased(axis.code);
  word = axis.inverse ? static_cast<std::uint16_t>(axis.mask - rawWord) : rawWord;
  std::int32_t decoded = count;  // Bcd360 and an axis without a code keep their count
  if (axis.code == EncoderCode::Gray || axis.code == EncoderCode::GrayExcess) {
    decoded = GrayToCount(word);
  } else if (axis.code == EncoderCode::Binary) {
    decoded = word;
  }
  if (axis.pulses == 0) {
    // No degree value exists for this setting; keep the last position.
    count = decoded;
    out.text = PositionText(azimuth, axis.actual, true);
    return out;
  }
  // Pulses from 0 degrees.
  const double steps =
      static_cast<double>(decoded) - (axis.code == EncoderCode::GrayExcess ? axis.excess : 0.0);
  if (out.read && !(steps >= 0 && steps < axis.pulses)) {
    // A single-turn encoder counts 0 .. pulses - 1 (from the excess value on);
    // anything else on its lines is a fault of the lines, not a position.
    out.glitch = true;
    return out;
  }
  count = decoded;
  axis.actual = 360.0 / axis.pulses * steps;
  out.text = PositionText(azimuth, axis.actual);
  return out;
}

template <std::size_t N>
AxisOutcome DecodeBcdAxis(bool azimuth, const std::array<bool, N>& bits, double& actual) {
  auto b = [&](std::size_t i) -> int { return bits[i] ? 1 : 0; };
  int units = b(0) + 2 * b(1) + 4 * b(2) + 8 * b(3);
  int tens = 10 * b(4) + 20 * b(5) + 40 * b(6) + 80 * b(7);
  int hundreds = 100 * b(8) + 200 * b(9);
  if (units == 0 && tens == 0 && hundreds == 0) {
    units = 15;
    tens = 150;
    hundreds = 300;
  }
  AxisOutcome out;
  out.read = true;
  // The low digits are sent as digit + 6: a code below 6 is no digit. The value is
  // the whole degree plus 40.
  const int value = units - 6 + tens - 60 + hundreds - 40;
  if (units < 6 || tens < 60 || value < 0 || value > 359) {
    out.glitch = true;
    return out;
  }
  actual = value;
  out.text = PositionText(azimuth, actual);
  return out;
}

// Counts a refused reading, or the end of a run of them, and fills the result's
// fields of one axis.
void Tally(AxisOutcome&& outcome, int& inRow, std::uint64_t& total, std::optional<std::string>& text,
           bool& glitch, bool& fault) {
  if (outcome.glitch) {
    if (inRow < std::numeric_limits<int>::max()) ++inRow;
    ++total;
  } else {
    inRow = 0;  // a good reading, or no encoder to read
  }
  text = std::move(outcome.text);
  glitch = outcome.glitch;
  fault = inRow >= kEncoderFaultTicks;
}

}  // namespace

DecodeResult DecodeEncoders(StationState& st, const EncoderLines& lines, DecodeState& work) {
  const bool countPass = CountBased(st.AzCode) || CountBased(st.ElCode);
  AxisOutcome az;
  AxisOutcome el;
  if (st.AzCode == EncoderCode::Bcd360) {
    std::array<bool, 10> low{};
    for (std::size_t i = 0; i < low.size(); ++i) low[i] = lines.AzBits[i];
    az = DecodeBcdAxis(true, low, st.AzActual);
  } else if (countPass) {
    const auto azRaw = static_cast<std::uint16_t>(lines.AzGroups[0] + lines.AzGroups[1] + lines.AzGroups[2]);
    az = DecodeCountAxis(true,
                         {st.AzCode, st.AzPulsesPer360, st.AzExcessValue, st.AzInverse, 32767, st.AzActual},
                         azRaw, work.AzWord, work.AzCount);
  }
  if (st.ElCode == EncoderCode::Bcd360) {
    el = DecodeBcdAxis(false, lines.ElBits, st.ElActual);
  } else if (countPass) {
    const auto elRaw = static_cast<std::uint16_t>(lines.ElGroups[0] + lines.ElGroups[1]);
    el = DecodeCountAxis(false,
                         {st.ElCode, st.ElPulsesPer360, st.ElExcessValue, st.ElInverse, 1023, st.ElActual},
                         elRaw, work.ElWord, work.ElCount);
  }
  DecodeResult result;
  Tally(std::move(az), work.AzGlitchesInRow, work.AzGlitchesTotal, result.AzText, result.AzGlitch,
        result.AzFault);
  Tally(std::move(el), work.ElGlitchesInRow, work.ElGlitchesTotal, result.ElText, result.ElGlitch,
        result.ElFault);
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
