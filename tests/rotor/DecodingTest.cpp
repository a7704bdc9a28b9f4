// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/Decoding.h"

#include <gtest/gtest.h>

#include <optional>

#include "rotor/GrayCode.h"

namespace zabs {
namespace {

// Sets the lines of a word into the group values and line bits as the read cycle
// records them.
EncoderLines LinesFor(std::uint16_t azWord, std::uint16_t elWord) {
  // Bits are copied one line at a time, and each group keeps the full weight of its bits instead
  // of a value shifted down to 0..31. The groups of an axis therefore add up to the word: 12345
  // gives azimuth groups 25, 32 and 12288.
  EncoderLines l;
  for (int b = 0; b < 15; ++b) {
    if (azWord & (1u << b)) {
      l.AzBits[b] = true;
      l.AzGroups[b / 5] = static_cast<std::uint16_t>(l.AzGroups[b / 5] + (1u << b));
    }
  }
  // Elevation has ten lines, so bits of elWord from 1024 up would be dropped without notice. Words
  // given to both axes must stay below 1024 or elevation would see a different number.
  for (int b = 0; b < 10; ++b) {
    if (elWord & (1u << b)) {
      l.ElBits[b] = true;
      l.ElGroups[b / 5] = static_cast<std::uint16_t>(l.ElGroups[b / 5] + (1u << b));
    }
  }
  return l;
}

// The digits are packed as they come, four bits for units and four for tens, with no offset added.
// The callers add the code's 6 to units and tens themselves, while hundreds are plain.
std::uint16_t Bcd(int units, int tens, int hundreds) {
  return static_cast<std::uint16_t>(units | (tens << 4) | (hundreds << 8));
}

class DecodingTest : public ::testing::Test {
 protected:
  // With 360 pulses per turn one count is one degree, so the tests that keep this setting can
  // write expected positions as plain counts.
  void SetUp() override {
    st.AzPulsesPer360 = 360;
    st.ElPulsesPer360 = 360;
  }
  StationState st;
  // Carries the counts and the refusal counters from one DecodeEncoders call to the next.
  // GoogleTest builds a new fixture for each test, so nothing leaks between tests, but loops
  // inside a test share it.
  DecodeState work;
};

TEST(GrayCode, InvertsTheReflectedGrayCodeForEveryWord) {
  for (unsigned n = 0; n < 32768; ++n) {
    // n ^ (n >> 1) is the Gray word of n, so decoding it must give n back. ASSERT ends the test at
    // the first wrong word, where EXPECT could print thousands of failures.
    ASSERT_EQ(GrayToCount(static_cast<std::uint16_t>(n ^ (n >> 1))), n) << n;
  }
  // Only the 15 encoder bits count.
  EXPECT_EQ(GrayToCount(0x8000), 0);
  EXPECT_EQ(GrayToCount(0xFFFF), GrayToCount(0x7FFF));
}

struct AxisCase {
  const char* name;
  AxisCode code;
  bool inverse;
  double pulses;
  double excess;
  std::uint16_t azWord;
  double expected;
  const char* text;
};

TEST_F(DecodingTest, AzimuthCodes) {
  // Inversion flips the 15 bits before the code is read: word 0 becomes 32767, or 32767 * 360 /
  // 32768 = 359.989, which the label rounds to 360.0 without wrapping to 0. The inverted Gray case
  // only reaches 180 in that order, since 32767 - 0x6000 flips back to 0x6000, the Gray word of
  // 16384. The excess is taken off after Gray decoding: 140 - 100 = 40.
  const AxisCase cases[] = {
      {"binary inverted, all lines 0", EncoderCode::Binary, true, 32768, 0, 0, 359.989013671875,
       "Az= 360.0\u00B0"},
      {"binary", EncoderCode::Binary, false, 360, 0, 123, 123.0, "Az= 123.0\u00B0"},
      {"gray 0x6000", EncoderCode::Gray, false, 32768, 0, 0x6000, 180.0, "Az= 180.0\u00B0"},
      {"gray inverted", EncoderCode::Gray, true, 32768, 0, static_cast<std::uint16_t>(32767 - 0x6000), 180.0,
       "Az= 180.0\u00B0"},
      {"gray excess", EncoderCode::GrayExcess, false, 360, 100, static_cast<std::uint16_t>(140 ^ (140 >> 1)),
       40.0, "Az= 40.0\u00B0"},
      {"binary, fine pulses", EncoderCode::Binary, false, 32768, 0, 12345, 135.626220703125,
       "Az= 135.6\u00B0"},
  };
  for (const auto& c : cases) {
    st.AzCode = c.code;
    // Elevation reads word 0 in plain binary, a valid 0 degrees, so a failure here can only come
    // from the azimuth settings.
    st.ElCode = EncoderCode::Binary;
    st.AzInverse = c.inverse;
    st.AzPulsesPer360 = c.pulses;
    st.AzExcessValue = c.excess;
    const DecodeResult r = DecodeEncoders(st, LinesFor(c.azWord, 0), work);
    EXPECT_NEAR(st.AzActual, c.expected, 1e-9) << c.name;
    // The next line dereferences the optional, so a missing label has to end the test here.
    ASSERT_TRUE(r.AzText.has_value()) << c.name;
    EXPECT_EQ(*r.AzText, c.text) << c.name;
  }
}

TEST_F(DecodingTest, Bcd360Readings) {
  struct BcdCase {
    const char* name;
    std::uint16_t word;
    double expected;
    const char* text;
  };
  // Apart from the word 0, the expected degrees follow (units - 6) + 10 * (tens - 6) + 100 *
  // hundreds - 40. For 9/12/1 that is 3 + 60 + 100 - 40 = 123, and for 15/15/3 it is 9 + 90 + 300
  // - 40 = 359. The word 0 would come out negative and is read as 359 instead.
  const BcdCase cases[] = {
      {"all lines 0", 0, 359, "Az= 359.0\u00B0"},
      {"units 6, tens 10, hundreds 0", Bcd(6, 10, 0), 0, "Az= 0.0\u00B0"},
      {"359 written as 15/15/3", Bcd(15, 15, 3), 359, "Az= 359.0\u00B0"},
      {"123 degrees", Bcd(3 + 6, 6 + 6, 1), 123, "Az= 123.0\u00B0"},
  };
  st.AzCode = EncoderCode::Bcd360;
  st.ElCode = EncoderCode::Bcd360;
  st.AzInverse = true;  // reversal never applies to the BCD code
  for (const auto& c : cases) {
    // The same word goes to both axes. The mask matches the ten elevation lines and loses nothing,
    // because hundreds up to 3 end at bit 9.
    const DecodeResult r = DecodeEncoders(st, LinesFor(c.word, c.word & 0x3FF), work);
    EXPECT_DOUBLE_EQ(st.AzActual, c.expected) << c.name;
    EXPECT_EQ(r.AzText.value_or("none"), c.text) << c.name;
    EXPECT_DOUBLE_EQ(st.ElActual, c.expected) << c.name;
  }
}

TEST_F(DecodingTest, MixedCodesAreBothRightAfterOneTick) {
  st.AzCode = EncoderCode::Bcd360;
  st.ElCode = EncoderCode::Gray;
  // 45 ^ 22 = 59, the Gray word that must decode to 45 degrees.
  const std::uint16_t el = 45 ^ (45 >> 1);
  // The azimuth inversion must touch neither axis: azimuth is BCD, which ignores it, and elevation
  // must not pick up the flag of the other axis. Each pass makes one call, so a label that lagged
  // a tick behind would show.
  for (bool inverse : {false, true}) {
    st.AzInverse = inverse;
    const DecodeResult r = DecodeEncoders(st, LinesFor(Bcd(3 + 6, 6 + 6, 1), el), work);
    EXPECT_EQ(r.AzText.value_or(""), "Az= 123.0\u00B0");
    EXPECT_EQ(r.ElText.value_or(""), "El= 45.0\u00B0");
  }
}

TEST_F(DecodingTest, AxisWithoutCodeKeepsItsCount) {
  st.AzCode = std::nullopt;
  st.ElCode = EncoderCode::Binary;
  // The count stands in for an earlier reading. The azimuth word 300 below must not replace it,
  // since no code says how to read that word.
  work.AzCount = 90;
  const DecodeResult r = DecodeEncoders(st, LinesFor(300, 10), work);
  EXPECT_EQ(work.AzCount, 90);
  // Elevation is count-based here, so azimuth is worked out again from its kept count: 90 counts
  // of 360 are 90 degrees.
  EXPECT_DOUBLE_EQ(st.AzActual, 90.0);
  EXPECT_EQ(r.AzText.value_or(""), "Az= 90.0\u00B0");

  // With no count-based axis at all, the axis without a code is left as it is.
  st.ElCode = EncoderCode::Bcd360;
  // 7 differs from the 90 that the kept count would give, so a recalculation of the azimuth would
  // be noticed.
  st.AzActual = 7;
  const DecodeResult r2 = DecodeEncoders(st, LinesFor(300, 0), work);
  EXPECT_FALSE(r2.AzText.has_value());
  EXPECT_DOUBLE_EQ(st.AzActual, 7.0);
}

TEST_F(DecodingTest, ZeroPulsesKeepsThePositionAndShowsError) {
  st.AzCode = EncoderCode::Binary;
  st.ElCode = EncoderCode::Binary;
  st.AzActual = 42.5;
  // No angle can be worked out from 0 pulses. This is not a refused word: the label is still
  // given, with "error" in place of the number, while the position stays at 42.5.
  st.AzPulsesPer360 = 0;
  const DecodeResult r = DecodeEncoders(st, LinesFor(100, 20), work);
  EXPECT_DOUBLE_EQ(st.AzActual, 42.5);
  EXPECT_EQ(r.AzText.value_or(""), "Az= error\u00B0");
  EXPECT_EQ(r.ElText.value_or(""), "El= 20.0\u00B0");
}

// Words no single-turn encoder gives with its code and settings are refused: the
// axis keeps its reading and label, and the refusal is counted.
TEST_F(DecodingTest, WordsOutsideTheEncodersRangeAreRefused) {
  struct RangeCase {
    const char* name;
    AxisCode code;
    double pulses;
    double excess;
    std::uint16_t word;              // the same on both axes
    std::optional<double> position;  // nullopt: refused
  };
  const auto gray = [](int n) { return static_cast<std::uint16_t>(n ^ (n >> 1)); };
  // The rows sit on both sides of each limit. A count is accepted from 0 up to but not including
  // the pulses, after the excess is taken off: with excess 100, Gray counts 100 to 459 give 0 to
  // 359, while 460 and 40 are refused. With 1024 pulses the count 1023 is still valid and gives
  // 1023 * 360 / 1024 = 359.6484375. For BCD, 6/6/0 has valid digits but means -40 degrees.
  const RangeCase cases[] = {
      {"binary, last pulse", EncoderCode::Binary, 360, 0, 359, 359.0},
      {"binary, at the pulses", EncoderCode::Binary, 360, 0, 360, std::nullopt},
      {"binary, beyond", EncoderCode::Binary, 360, 0, 1022, std::nullopt},
      {"binary, pulses below 0 admit none", EncoderCode::Binary, -360, 0, 10, std::nullopt},
      {"gray, first pulse", EncoderCode::Gray, 360, 0, gray(0), 0.0},
      {"gray, last pulse", EncoderCode::Gray, 360, 0, gray(359), 359.0},
      {"gray, at the pulses", EncoderCode::Gray, 360, 0, gray(360), std::nullopt},
      {"gray, beyond", EncoderCode::Gray, 360, 0, gray(1023), std::nullopt},
      {"gray, every word of a full-width encoder", EncoderCode::Gray, 1024, 0, gray(1023), 359.6484375},
      {"gray excess, at the excess", EncoderCode::GrayExcess, 360, 100, gray(100), 0.0},
      {"gray excess, last pulse", EncoderCode::GrayExcess, 360, 100, gray(459), 359.0},
      {"gray excess, at the pulses", EncoderCode::GrayExcess, 360, 100, gray(460), std::nullopt},
      {"gray excess, below the excess", EncoderCode::GrayExcess, 360, 100, gray(40), std::nullopt},
      {"bcd, 0", EncoderCode::Bcd360, 360, 0, Bcd(6, 4 + 6, 0), 0.0},
      {"bcd, 319", EncoderCode::Bcd360, 360, 0, Bcd(9 + 6, 5 + 6, 3), 319.0},
      {"bcd, units code below 6", EncoderCode::Bcd360, 360, 0, Bcd(5, 10, 1), std::nullopt},
      {"bcd, tens code below 6", EncoderCode::Bcd360, 360, 0, Bcd(6, 0, 1), std::nullopt},
      {"bcd, below 0 degrees", EncoderCode::Bcd360, 360, 0, Bcd(6, 6, 0), std::nullopt},
  };
  for (const auto& c : cases) {
    st.AzCode = st.ElCode = c.code;
    st.AzPulsesPer360 = st.ElPulsesPer360 = c.pulses;
    st.AzExcessValue = st.ElExcessValue = c.excess;
    // 12.5 degrees and the count 7 match no accepted result in the table, so a value left
    // untouched cannot be mistaken for a decoded one.
    st.AzActual = st.ElActual = 12.5;
    // Without a fresh state the refusals of neighbouring rows would add up, breaking the expected
    // counters of 1 and raising a fault on the third.
    work = DecodeState{};
    work.AzCount = work.ElCount = 7;
    const DecodeResult r = DecodeEncoders(st, LinesFor(c.word, c.word), work);
    if (c.position) {
      EXPECT_DOUBLE_EQ(st.AzActual, *c.position) << c.name;
      EXPECT_DOUBLE_EQ(st.ElActual, *c.position) << c.name;
      EXPECT_TRUE(r.AzText && r.ElText) << c.name;
      EXPECT_FALSE(r.AzGlitch || r.ElGlitch) << c.name;
      EXPECT_EQ(work.AzGlitchesTotal + work.ElGlitchesTotal, 0u) << c.name;
    } else {
      EXPECT_EQ(st.AzActual, 12.5) << c.name;
      EXPECT_EQ(st.ElActual, 12.5) << c.name;
      EXPECT_FALSE(r.AzText || r.ElText) << c.name;
      EXPECT_TRUE(r.AzGlitch && r.ElGlitch) << c.name;
      // One refusal is only a glitch; a fault needs kEncoderFaultTicks of them in a row.
      EXPECT_FALSE(r.AzFault || r.ElFault) << c.name;
      EXPECT_EQ(work.AzCount, 7) << c.name;
      EXPECT_EQ(work.ElCount, 7) << c.name;
      EXPECT_EQ(work.AzGlitchesInRow, 1) << c.name;
      EXPECT_EQ(work.ElGlitchesTotal, 1u) << c.name;
    }
  }
}

// Three refused readings in a row put an axis in fault until a good reading comes;
// each axis counts its own.
TEST_F(DecodingTest, ThreeRefusedReadingsInARowAreAFaultUntilAGoodOne) {
  st.AzCode = st.ElCode = EncoderCode::Binary;
  // 1000 also fits the ten elevation lines, so both axes receive the same bad word uncut.
  constexpr std::uint16_t kBad = 1000;  // beyond 360 pulses
  struct Tick {
    std::uint16_t az;
    std::uint16_t el;
    bool azFault;
    bool elFault;
    int azInRow;
    double azActual;
  };
  // Azimuth is refused five times from tick 1, so its fault starts on tick 3 and ends with the
  // good 101 on tick 6. The refusal on tick 7 starts again at 1 and is no fault. Elevation is
  // refused on ticks 3 to 6, so its fault starts on tick 5 and ends on tick 7.
  const Tick ticks[] = {
      {100, 10, false, false, 0, 100},   {kBad, 11, false, false, 1, 100},  {kBad, 12, false, false, 2, 100},
      {kBad, kBad, true, false, 3, 100}, {kBad, kBad, true, false, 4, 100}, {kBad, kBad, true, true, 5, 100},
      {101, kBad, false, true, 0, 101},  {kBad, 13, false, false, 1, 101},
  };
  // The table is written for a threshold of three, so another value must stop the test before its
  // rows are compared.
  ASSERT_EQ(kEncoderFaultTicks, 3);
  int tick = 0;
  for (const auto& t : ticks) {
    const DecodeResult r = DecodeEncoders(st, LinesFor(t.az, t.el), work);
    EXPECT_EQ(r.AzFault, t.azFault) << "tick " << tick;
    EXPECT_EQ(r.ElFault, t.elFault) << "tick " << tick;
    EXPECT_EQ(r.AzGlitch, t.az == kBad) << "tick " << tick;
    EXPECT_EQ(r.AzText.has_value(), t.az != kBad) << "tick " << tick;
    EXPECT_EQ(work.AzGlitchesInRow, t.azInRow) << "tick " << tick;
    EXPECT_EQ(st.AzActual, t.azActual) << "tick " << tick;
    ++tick;
  }
  // A good reading clears the run but not the total: azimuth has 5 refusals before the good one
  // and 1 after it.
  EXPECT_EQ(work.AzGlitchesTotal, 6u);
  EXPECT_EQ(work.ElGlitchesTotal, 4u);
  EXPECT_STREQ(EncoderFaultStatus(true), "Status = AZ encoder fault");
  EXPECT_STREQ(EncoderFaultStatus(false), "Status = EL encoder fault");
}

TEST(PositionText, Examples) {
  struct Case {
    bool az;
    double value;
    bool error;
    const char* text;
  };
  // The number is rounded to one decimal and then cut to six characters, so 12345.6 loses its last
  // digit and keeps the point. With the error flag set the value is not shown.
  const Case cases[] = {
      {true, 123.44, false, "Az= 123.4\u00B0"}, {false, 5, false, "El= 5.0\u00B0"},
      {true, -12.5, false, "Az= -12.5\u00B0"},  {true, 12345.6, false, "Az= 12345.\u00B0"},
      {true, -40, true, "Az= error\u00B0"},     {false, 0.04, false, "El= 0.0\u00B0"},
  };
  for (const auto& c : cases) EXPECT_EQ(PositionText(c.az, c.value, c.error), c.text);
  EXPECT_EQ(TargetAzText(180), "AZ = 180.0\u00B0");
  EXPECT_EQ(TargetElText(45), "EL = 45.0\u00B0");
  // -3.25 is exact in binary, a true tie, and it goes to the even digit 2 rather than to -3.3.
  EXPECT_EQ(TargetElText(-3.25), "EL = -3.2\u00B0");
}

TEST(TargetLabelText, DecimalsWidthAndCut) {
  struct Case {
    bool az;
    double value;
    int decimals;
    const char* text;
  };
  // Rounding comes first and the cut to six characters second: -123.456 becomes -123.46 and then
  // -123.4. 359.96 rounds up to 360.0 and is not wrapped to 0.
  const Case cases[] = {
      {true, 63.634, 2, "AZ = 63.63\u00B0"},   {false, 86.469, 2, "EL = 86.47\u00B0"},
      {true, 262.204, 2, "AZ = 262.20\u00B0"}, {false, -35.654, 2, "EL = -35.65\u00B0"},
      {true, 5, 1, "AZ = 5.0\u00B0"},          {false, -5.04, 1, "EL = -5.0\u00B0"},
      {true, 359.96, 1, "AZ = 360.0\u00B0"},   {false, -123.456, 2, "EL = -123.4\u00B0"},
  };
  for (const auto& c : cases) EXPECT_EQ(TargetLabelText(c.az, c.value, c.decimals), c.text);
}

}  // namespace
}  // namespace zabs
