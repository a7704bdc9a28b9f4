// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated rotator, read and driven through the port component as the program
// does: select a group on the control register, read the pin flags, drive the data
// register, let a manual clock run.

#include "port/SimulatedRotator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "port/ParallelPort.h"

namespace zabs {
namespace {

// Raw encoder words as the five-line groups deliver them, before any decoding: azimuth is built
// from three groups (15 bits, at most 0x7FFF), elevation from two (10 bits, at most 0x3FF).
struct Words {
  std::uint16_t az = 0;
  std::uint16_t el = 0;
};

// One pass over the five encoder groups, assembling the lines the way the program's
// read cycle does (Pin11 clear or Pin10/12/13/15 set count as 1).
Words ReadWords(ParallelPort& lpt, Clock& clock) {
  struct Step {
    std::uint8_t control;
    bool azimuth;
    int shift;
  };
  // Control value, axis and position of the group's lowest bit. The values do not run in bit
  // order: 2, 1, 0 give azimuth bits 0-4, 5-9 and 10-14, while 7 and 6 give elevation bits 0-4 and
  // 5-9.
  const Step steps[] = {{2, true, 0}, {1, true, 5}, {0, true, 10}, {7, false, 0}, {6, false, 5}};
  Words words;
  for (const Step& step : steps) {
    lpt.WriteControl(step.control);
    // The pin flags tested below come from this read, so it has to follow the group selection and
    // precede the tests.
    lpt.ReadStatus();
    // Waiting lets the clock run, so a pass takes time and an antenna whose motor is on keeps
    // turning during it. Tests that compare exact positions either stop the motor first or count
    // this time in.
    clock.SleepMs(1);
    // Pin11 carries the highest weight and is the one line with inverted sense; the others go down
    // from 8 to 1.
    const unsigned lines = (!lpt.Pin11() ? 16u : 0u) | (lpt.Pin10() ? 8u : 0u) | (lpt.Pin12() ? 4u : 0u) |
                           (lpt.Pin13() ? 2u : 0u) | (lpt.Pin15() ? 1u : 0u);
    std::uint16_t& word = step.azimuth ? words.az : words.el;
    word = static_cast<std::uint16_t>(word | lines << step.shift);
  }
  return words;
}

// Encoder settings of one axis in the order the case tables list them. Trailing values may be left
// out, so {kBinary, 1024} means no excess and not inverted, and {kBcd} also keeps 360 pulses.
struct AxisSettings {
  AxisCode code;
  double pulses = 360;
  double excess = 0;
  bool inverse = false;
};

class SimulatorTest : public ::testing::Test {
 protected:
  // Copies both axes into the station and hands the simulator its address. Because the simulator
  // looks at the station on each read, a test may afterwards change a single station field without
  // calling this again.
  void Configure(const AxisSettings& az, const AxisSettings& el) {
    station.AzCode = az.code;
    station.AzPulsesPer360 = az.pulses;
    station.AzExcessValue = az.excess;
    station.AzInverse = az.inverse;
    station.ElCode = el.code;
    station.ElPulsesPer360 = el.pulses;
    station.ElExcessValue = el.excess;
    station.ElInverse = el.inverse;
    sim.FollowStation(&station);
  }
  // Rounds to whole microseconds instead of cutting off. A product just below a whole number would
  // otherwise lose a microsecond, which at 1.5 degrees per second is 1.5e-6 degree, far beyond the
  // 1e-9 the motion tests allow.
  void RunSeconds(double seconds) { clock.Advance(static_cast<std::int64_t>(std::llround(seconds * 1e6))); }

  // The order of these members matters: sim is constructed from clock and lpt from sim, and
  // members are built in the order of declaration and destroyed in reverse.
  ManualClock clock;
  StationState station;
  SimulatedRotator sim{clock};
  ParallelPort lpt{sim};
};

// --- encoders ---

struct WordCase {
  // A position in degrees for each axis and the exact word its encoder must show there, given that
  // axis's settings.
  const char* name;
  AxisSettings az, el;
  double azPos, elPos;
  std::uint16_t azWord, elWord;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages;
// without it the struct would appear as raw bytes. It must stay in the namespace of the type.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class SimulatorWords : public SimulatorTest, public ::testing::WithParamInterface<WordCase> {};

// Expected words are literal numbers and not computed through Decode, so an error shared by the
// encoding and its inverse would still show here.
TEST_P(SimulatorWords, LinesGiveTheEncoderWordOfThePosition) {
  const WordCase& c = GetParam();
  Configure(c.az, c.el);
  sim.SetTruePosition(c.azPos, c.elPos);
  const Words words = ReadWords(lpt, clock);
  EXPECT_EQ(words.az, c.azWord) << "azimuth " << c.azPos;
  EXPECT_EQ(words.el, c.elWord) << "elevation " << c.elPos;
}

constexpr auto kBinary = EncoderCode::Binary;
constexpr auto kGray = EncoderCode::Gray;
constexpr auto kGrayExcess = EncoderCode::GrayExcess;
constexpr auto kBcd = EncoderCode::Bcd360;

// Worked rows. Binary: 180 / 360 * 32768 = 16384 = 0x4000. Gray: count 100 gives 100 ^ 50 = 86,
// and inverted 32767 - 86. GrayExcess: the excess is added before the Gray step, 10 + 100 = 110,
// and 110 ^ 55 = 0x59. Bcd360: 123.4 rounds to 123, plus 40 is 163, and the tens and units digits
// each get 6 more, giving 1, C, 9. The wrap row has elevation count 1024, which no longer fits ten
// bits and reads 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, SimulatorWords,
    ::testing::Values(
        WordCase{"Binary", {kBinary, 32768}, {kBinary, 1024}, 180, 45, 0x4000, 0x080},
        WordCase{"BinaryInverted", {kBinary, 32768, 0, true}, {kBinary, 1024, 0, true}, 0, 0, 0x7FFF, 0x3FF},
        WordCase{"BinaryFullTurnWrapsToZero", {kBinary, 32768}, {kBinary, 4096}, 360, 90, 0, 0},
        WordCase{"GrayEndStopAt360ReadsZero", {kGray, 360}, {kGrayExcess, 360, 20}, 360, 90, 0, 0x59},
        WordCase{"Gray", {kGray, 32768}, {kGray, 1024}, 180, 90, 0x6000, 0x180},
        WordCase{
            "GrayInverted", {kGray, 360, 0, true}, {kGray, 360, 0, true}, 100, 30, 32767 - 86, 1023 - 17},
        WordCase{"GrayExcess", {kGrayExcess, 360, 100}, {kGrayExcess, 360, 20}, 10, 5, 0x59, 0x15},
        WordCase{"Bcd360", {kBcd}, {kBcd}, 123.4, 45, 0x1C9, 0x0EB},
        WordCase{"Bcd360IgnoresInverse", {kBcd, 360, 0, true}, {kBcd, 360, 0, true}, 123.4, 45, 0x1C9, 0x0EB},
        WordCase{"Bcd360HighestAndLowest", {kBcd}, {kBcd}, 359.4, 0, 0x3FF, 0x0A6},
        WordCase{"Bcd360RoundsUpToZero", {kBcd}, {kBcd}, 359.6, 0.4, 0x0A6, 0x0A6},
        WordCase{"NoCodeReadsAsBinary", {std::nullopt}, {std::nullopt}, 200, 45, 0xC8, 0x2D},
        WordCase{"MixedBcdAndGray", {kBcd}, {kGray}, 250, 45, 0x2F6, 0x3B}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, WithoutStationTheProgramDefaultsApply) {
  // Gray, 360 pulses, no excess, not inverted.
  sim.SetTruePosition(180, 45);
  // 180 ^ 90 = 0xEE and 45 ^ 22 = 0x3B, the Gray words of the whole degrees.
  Words words = ReadWords(lpt, clock);
  EXPECT_EQ(words.az, 0xEE);
  EXPECT_EQ(words.el, 0x3B);

  // Following a station takes its settings as they stand at each read.
  Configure({kBinary}, {kBinary});
  words = ReadWords(lpt, clock);
  EXPECT_EQ(words.az, 180);
  // Written straight into the station, with no new FollowStation call: elevation turns to Gray,
  // and azimuth at 720 pulses counts 180 degrees as 360.
  station.ElCode = kGray;
  station.AzPulsesPer360 = 720;
  words = ReadWords(lpt, clock);
  EXPECT_EQ(words.az, 360);
  EXPECT_EQ(words.el, 0x3B);

  // A null station is a valid argument and brings the defaults back; the settings followed before
  // must not linger, so azimuth reads the Gray word again.
  sim.FollowStation(nullptr);
  EXPECT_EQ(ReadWords(lpt, clock).az, 0xEE);
}

TEST_F(SimulatorTest, EveryLineHasItsWeight) {
  // One word bit set at a time: a swapped or misplaced line shows as a wrong bit.
  Configure({kBinary, 32768}, {kBinary, 4096});
  // The added half step puts the position in the middle of an encoder step, so floating-point
  // rounding cannot tip it into the neighbouring count. Bit 3 gives 8.5 * 360 / 32768 = 0.093
  // degree, which counts as 8.
  for (int bit = 0; bit < 15; ++bit) {
    sim.SetTruePosition((std::ldexp(1.0, bit) + 0.5) * 360.0 / 32768.0, 0);
    EXPECT_EQ(ReadWords(lpt, clock).az, 1u << bit) << "azimuth bit " << bit;
  }
  // Elevation ends at 90 degrees, so the pulses must be high enough for the top bit to be reached:
  // with 4096, bit 9 lies at 512.5 * 360 / 4096 = 45.04 degrees, while 1024 pulses would need 180.
  for (int bit = 0; bit < 10; ++bit) {
    sim.SetTruePosition(0, (std::ldexp(1.0, bit) + 0.5) * 360.0 / 4096.0);
    EXPECT_EQ(ReadWords(lpt, clock).el, 1u << bit) << "elevation bit " << bit;
  }
}

// The program's decoding of a word, written out independently, to check that the
// simulator's words read back as the true position over the whole scale.
double Decode(std::uint16_t word, int bits, const AxisSettings& s) {
  // Takes off the 6 added to the tens and units digits, then the 40 added to the whole number:
  // 0x1C9 gives 3, 6 and 1, so 163 - 40 = 123. Pulses, excess and inversion play no part in this
  // code.
  if (s.code == kBcd) {
    const int units = (word & 15) - 6;
    const int tens = ((word >> 4) & 15) - 6;
    const int hundreds = (word >> 8) & 3;
    return units + 10 * tens + 100 * hundreds - 40;
  }
  // Inversion is undone within the width of the axis: mask - word flips the 15 or 10 bits in use
  // and leaves those above at zero. It has to come before the Gray step, since the encoder side
  // inverts last.
  const unsigned mask = (1u << bits) - 1;
  unsigned w = s.inverse ? mask - word : word;
  long count = w;
  if (s.code == kGray || s.code == kGrayExcess) {
    // Gray to binary: the XOR of the word with all its right shifts. 0xEE comes out as 180.
    count = 0;
    for (unsigned g = w; g != 0; g >>= 1) count ^= g;
  }
  // The excess is in counts, not degrees, so it goes off before scaling. The count is signed, so a
  // word below the excess gives a negative angle instead of a huge one.
  if (s.code == kGrayExcess) count -= static_cast<long>(s.excess);
  return 360.0 / s.pulses * static_cast<double>(count);
}

// Settings only, with no expected words: the tests using it pass each word through Decode and
// compare degrees.
struct SweepCase {
  const char* name;
  AxisSettings az, el;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SimulatorSweep : public SimulatorTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SimulatorSweep, DecodesToTheTruePositionOverTheScale) {
  const SweepCase& c = GetParam();
  Configure(c.az, c.el);
  // A step that is no whole number of degrees makes the 50 positions fall at varying places within
  // the encoder steps. A quarter of each azimuth serves as elevation, so 357.7 pairs with 89.4 and
  // both scales are covered in one loop.
  for (double az = 0; az < 360; az += 7.3) {
    const double el = az / 4;
    sim.SetTruePosition(az, el);
    const Words words = ReadWords(lpt, clock);
    const double gotAz = Decode(words.az, 15, c.az);
    const double gotEl = Decode(words.el, 10, c.el);
    // The azimuth code decides the check for both axes, so a row must use Bcd360 on both or on
    // neither. Bcd360 rounds to the nearest degree and can be compared exactly; the other codes
    // round down to a step.
    if (c.az.code == kBcd) {
      EXPECT_EQ(gotAz, std::fmod(std::round(az), 360)) << "azimuth " << az;
      EXPECT_EQ(gotEl, std::round(el)) << "elevation " << el;
    } else {
      // An encoder step is counted once the position has reached it.
      EXPECT_LE(gotAz, az + 1e-9) << "azimuth " << az;
      // Together with the bound above this pins the reading to one step: with 360 pulses, 7.3 must
      // read above 6.3 and not above 7.3, which leaves only 7.
      EXPECT_GT(gotAz, az - 360.0 / c.az.pulses) << "azimuth " << az;
      EXPECT_LE(gotEl, el + 1e-9) << "elevation " << el;
      EXPECT_GT(gotEl, el - 360.0 / c.el.pulses) << "elevation " << el;
    }
  }
}

// The highest elevation count plus excess has to fit ten bits in each row. The tightest is 4000
// pulses: 89.4 degrees gives 993, below 1024.
INSTANTIATE_TEST_SUITE_P(
    Codes, SimulatorSweep,
    ::testing::Values(SweepCase{"Binary", {kBinary, 32768}, {kBinary, 4000}},
                      SweepCase{"GrayInverted", {kGray, 360, 0, true}, {kGray, 1024, 0, true}},
                      SweepCase{"GrayExcess", {kGrayExcess, 4096, 1000}, {kGrayExcess, 360, 20}},
                      SweepCase{"Bcd360", {kBcd}, {kBcd}}),
    [](const auto& info) { return std::string(info.param.name); });

// Encoder noise at the 0 degree end stop: the readings just below 0 are those of a
// real single-turn encoder just below 360 degrees, never a count beyond its pulses
// (the top of the 15-bit word, read as 32767 degrees).
class SimulatorNoiseAtZero : public SimulatorTest, public ::testing::WithParamInterface<SweepCase> {};

// Holds both axes at 0 with noise of up to 1 degree either way, so a reading must lie just above 0
// or just below 360. Each row's elevation encoder fits a whole turn into ten bits (1000, 1024, or
// 360 plus an excess of 20), which readings below 360 need.
TEST_P(SimulatorNoiseAtZero, ReadingsTurnThroughZero) {
  const SweepCase& c = GetParam();
  Configure(c.az, c.el);
  SimulatorFaults faults;
  faults.EncoderNoiseDegrees = 1;
  sim.SetFaults(faults);
  sim.SetTruePosition(0, 0);
  int belowZero = 0;
  for (int i = 0; i < 200; ++i) {
    const Words words = ReadWords(lpt, clock);
    for (const auto& [value, axis, name] : {std::tuple{Decode(words.az, 15, c.az), c.az, "azimuth"},
                                            std::tuple{Decode(words.el, 10, c.el), c.el, "elevation"}}) {
      ASSERT_GE(value, 0) << name << " read " << i;
      ASSERT_LT(value, 360) << name << " read " << i;
      // Bcd360 counts whole degrees whatever the pulses say.
      const double step = axis.code == kBcd ? 1.0 : 360.0 / axis.pulses;
      // Measures the distance to 0 the shorter way round. Rounding down can add one step to the
      // noise: with 1024 pulses, an offset of -1 degree stands at count 1021.2, reads 1021 or
      // 358.95 degrees, and is 1.05 away.
      EXPECT_LE(std::min(value, 360 - value), 1 + step) << name << " read " << i;
      if (value > 180) ++belowZero;
    }
  }
  // Proves that readings do turn through zero. A simulator that held negative offsets at 0 would
  // pass all the bounds above. The loop yields 400 values, two for each of the 200 passes.
  EXPECT_GT(belowZero, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SimulatorNoiseAtZero,
    ::testing::Values(SweepCase{"Binary", {kBinary, 32768}, {kBinary, 1024}},
                      SweepCase{"GrayInverted", {kGray, 360, 0, true}, {kGray, 1000, 0, true}},
                      SweepCase{"GrayExcess", {kGrayExcess, 4096, 1000}, {kGrayExcess, 360, 20}},
                      SweepCase{"Bcd360", {kBcd}, {kBcd}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, PulsesOfZeroOrBelowGiveSomeWordSafely) {
  // Only the settings file can give these; the read must stay defined (the sanitizer
  // build checks the conversions).
  for (double pulses : {0.0, -360.0, -1e300, 1e300}) {
    // The extremes aim at the step from floating point to integer: 200 degrees at 1e300 pulses is
    // a count beyond any integer type, and converting such a value is undefined in C++. The
    // negative excess adds a count that can fall below zero.
    Configure({kGrayExcess, pulses, -5}, {kBinary, pulses});
    sim.SetTruePosition(200, 60);
    const Words words = ReadWords(lpt, clock);
    EXPECT_LE(words.az, 0x7FFF);
    EXPECT_LE(words.el, 0x3FF);
  }
  // Zero pulses make each position count 0, which in plain binary is word 0.
  Configure({kBinary, 0}, {kGray, 0});
  EXPECT_EQ(ReadWords(lpt, clock).az, 0);
}

// --- registers and ports ---

TEST_F(SimulatorTest, RegistersTakeBothHalvesOfTheOutput) {
  // LPT1 has its data, status and control registers at 0x378, 0x379 and 0x37A, and LPT2 the same
  // from 0x278. A write reaches the addressed register and the one after it, which is why the
  // write to 0x379 below changes control and leaves data alone.
  sim.PortOut(0x378, 0x12);  // data; the status register ignores its half
  sim.PortOut(0x27A, 0x07);  // control of LPT2
  EXPECT_EQ(sim.DataRegister(1), 0x12);
  EXPECT_EQ(sim.ControlRegister(1), 0);
  EXPECT_EQ(sim.ControlRegister(2), 0x07);
  EXPECT_EQ(sim.PortIn(0x378), 0x12);
  EXPECT_EQ(sim.PortIn(0x27A), 0x07);
  sim.PortOut(0x379, 0x05);  // the high half lands on the control register
  EXPECT_EQ(sim.ControlRegister(1), 0x05);
  EXPECT_EQ(sim.DataRegister(1), 0x12);
  // An address belonging to neither port reads as all ones.
  EXPECT_EQ(sim.PortIn(0x3BC), 0xFF);  // no such port
}

TEST_F(SimulatorTest, UnwiredPortReadsUnconnectedAndDrivesNothing) {
  // A second rotator on the same clock, wired to LPT2 and starting at 100 / 30, to separate what a
  // port's registers hold from what its wires move.
  SimulatedRotator onLpt2(clock, 2, 100, 30);
  ParallelPort port(onLpt2);  // starts on LPT1, the empty port
  for (std::uint8_t control : {2, 1, 0, 7, 6}) {
    port.WriteControl(control);
    // 0x7F has bit 7 clear and bits 6 to 3 set, which by the pin conventions is all five lines at
    // 0.
    EXPECT_EQ(port.ReadStatus(), 0x7F) << "control " << int{control};
  }
  port.WriteData(DriveBit::AzRight | DriveBit::ElUp);
  RunSeconds(10);
  // Exact comparison is right here: nothing may have moved at all. The written byte still stays in
  // the register of port 1, as the next checks show.
  EXPECT_EQ(onLpt2.TrueAzimuth(), 100);
  EXPECT_EQ(onLpt2.TrueElevation(), 30);
  EXPECT_EQ(onLpt2.DataRegister(1), DriveBit::AzRight | DriveBit::ElUp);
  EXPECT_EQ(onLpt2.DataRegister(2), 0);

  port.SelectPort(2);
  // Selecting the wired port is enough to see the encoders. With no station set, the Gray word of
  // 100 degrees is expected.
  EXPECT_EQ(ReadWords(port, clock).az, 100 ^ 50);
}

TEST_F(SimulatorTest, ControlValuesOutsideTheGroupsSelectNothing) {
  sim.SetTruePosition(359, 90);  // many lines at 1 in every group
  // The whole control value has to match. 0x0A and 0xFF end in the same three bits as the groups 2
  // and 7, so choosing by those bits alone would show encoder lines here.
  for (std::uint8_t control : {3, 5, 8, 0x0A, 0xFF}) {
    lpt.WriteControl(control);
    EXPECT_EQ(lpt.ReadStatus(), 0x7F) << "control " << int{control};
  }
}

// --- motors ---

struct MotionCase {
  // A data register value held for some seconds from a start position, and where both axes must
  // then stand.
  const char* name;
  std::uint8_t drive;
  double startAz, startEl, seconds, az, el;
};

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }

class SimulatorMotion : public SimulatorTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(SimulatorMotion, DataLinesMoveTheAxes) {
  const MotionCase& c = GetParam();
  // The position is set while the motor lines are still off; from the write on, movement depends
  // only on the time the clock is advanced.
  sim.SetTruePosition(c.startAz, c.startEl);
  lpt.WriteData(c.drive);
  RunSeconds(c.seconds);
  EXPECT_NEAR(sim.TrueAzimuth(), c.az, 1e-9);
  EXPECT_NEAR(sim.TrueElevation(), c.el, 1e-9);
}

// Bits 0 and 1 drive azimuth right and left, 2 and 3 elevation down and up, 4 and 5 switch azimuth
// and elevation to fast. Two seconds show the speeds: azimuth 1.5 or 6 degrees per second,
// elevation 1 or 4. So 0x39 is right, up and both fast: 100 + 12 and 45 + 8. Opposite lines
// cancel, and a fast line without a direction does nothing. In the last rows the run is longer
// than the way left, so the stop sets the result.
INSTANTIATE_TEST_SUITE_P(Lines, SimulatorMotion,
                         ::testing::Values(MotionCase{"AzRightSlow", 0x01, 100, 45, 2, 103, 45},
                                           MotionCase{"AzLeftSlow", 0x02, 100, 45, 2, 97, 45},
                                           MotionCase{"AzRightFast", 0x11, 100, 45, 2, 112, 45},
                                           MotionCase{"AzLeftFast", 0x12, 100, 45, 2, 88, 45},
                                           MotionCase{"ElUpSlow", 0x08, 100, 45, 2, 100, 47},
                                           MotionCase{"ElDownSlow", 0x04, 100, 45, 2, 100, 43},
                                           MotionCase{"ElUpFast", 0x28, 100, 45, 2, 100, 53},
                                           MotionCase{"ElDownFast", 0x24, 100, 45, 2, 100, 37},
                                           MotionCase{"BothAxesFast", 0x39, 100, 45, 2, 112, 53},
                                           MotionCase{"AzFastLeavesElSlow", 0x18, 100, 45, 2, 100, 47},
                                           MotionCase{"ElFastLeavesAzSlow", 0x21, 100, 45, 2, 103, 45},
                                           MotionCase{"AzOppositeLinesStand", 0x13, 100, 45, 2, 100, 45},
                                           MotionCase{"ElOppositeLinesStand", 0x2C, 100, 45, 2, 100, 45},
                                           MotionCase{"FastLinesAloneStand", 0x30, 100, 45, 2, 100, 45},
                                           MotionCase{"UpperDataBitsDriveNothing", 0xC0, 100, 45, 2, 100, 45},
                                           MotionCase{"AzStopAt360", 0x11, 355, 45, 10, 360, 45},
                                           MotionCase{"AzStopAt0", 0x12, 5, 45, 10, 0, 45},
                                           MotionCase{"ElStopAt90", 0x28, 100, 85, 10, 100, 90},
                                           MotionCase{"ElStopAt0", 0x24, 100, 5, 10, 100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Changing the drive must not change the way already covered: 100 + 6 - 3 - 3 ends at 100. The
// position check between the two halves of the left run also shows that asking for the position
// does not disturb it.
TEST_F(SimulatorTest, EachIntervalRunsOnTheDriveInForce) {
  sim.SetTruePosition(100, 45);
  lpt.WriteData(DriveBit::AzRight);
  RunSeconds(4);  // +6
  lpt.WriteData(DriveBit::AzLeft | DriveBit::AzFast);
  RunSeconds(0.5);  // -3
  EXPECT_NEAR(sim.TrueAzimuth(), 103, 1e-9);
  RunSeconds(0.5);  // -3
  lpt.WriteData(0);
  RunSeconds(5);
  EXPECT_NEAR(sim.TrueAzimuth(), 100, 1e-9);
}

TEST_F(SimulatorTest, AnAxisLeavesItsEndStopAtOnce) {
  sim.SetTruePosition(355, 88);
  lpt.WriteData(DriveBit::AzRight | DriveBit::AzFast | DriveBit::ElUp | DriveBit::ElFast);
  // At 6 degrees per second this drives far beyond the stop. The surplus must be dropped: were it
  // stored, the way back would start later and 2 seconds to the left would not give 360 - 3 = 357.
  RunSeconds(60);
  EXPECT_EQ(sim.TrueAzimuth(), 360);
  EXPECT_EQ(sim.TrueElevation(), 90);
  lpt.WriteData(DriveBit::AzLeft | DriveBit::ElDown);
  RunSeconds(2);
  EXPECT_NEAR(sim.TrueAzimuth(), 357, 1e-9);
  EXPECT_NEAR(sim.TrueElevation(), 88, 1e-9);
}

TEST_F(SimulatorTest, PositionsAreKeptWithinTheEndStops) {
  sim.SetTruePosition(-10, 120);
  EXPECT_EQ(sim.TrueAzimuth(), 0);
  EXPECT_EQ(sim.TrueElevation(), 90);
  // A position that is not a number becomes the lower stop. Such a value compares false with both
  // limits, so a plain clamp would let it through.
  sim.SetTruePosition(400, std::nan(""));
  EXPECT_EQ(sim.TrueAzimuth(), 360);
  EXPECT_EQ(sim.TrueElevation(), 0);
}

TEST_F(SimulatorTest, EmergencyStopDropsEveryMotorLine) {
  sim.SetTruePosition(100, 45);
  lpt.WriteData(DriveBit::AzRight | DriveBit::AzFast);
  // Raises all lines of the empty port too, so that the stop has something to clear on both.
  sim.PortOut(0x278, 0xFF);
  RunSeconds(1);
  sim.EmergencyStop();
  EXPECT_EQ(sim.DataRegister(1), 0);
  EXPECT_EQ(sim.DataRegister(2), 0);
  RunSeconds(5);
  EXPECT_NEAR(sim.TrueAzimuth(), 106, 1e-9);  // the second before the stop still counts
}

TEST_F(SimulatorTest, TheReadCycleSeesTheAntennaTurn) {
  // The program's view: hold "right" and read the encoders every 200 ms.
  Configure({kGray, 360}, {kGray, 360});
  sim.SetTruePosition(10, 0);
  lpt.WriteData(DriveBit::AzRight);
  double last = Decode(ReadWords(lpt, clock).az, 15, {kGray, 360});
  // Ten ticks of 0.2 s at 1.5 degrees per second add 3 degrees, and the passes themselves a little
  // more. The antenna ends just past 13, so the last reading, rounded down to a whole degree, is
  // above 12.
  for (int tick = 0; tick < 10; ++tick) {
    RunSeconds(0.2);
    const double now = Decode(ReadWords(lpt, clock).az, 15, {kGray, 360});
    EXPECT_GE(now, last);
    last = now;
  }
  EXPECT_NEAR(last, sim.TrueAzimuth(), 1.0);
  EXPECT_GT(last, 12);
}

// --- faults ---

// Binary encoders of 32768 pulses on both axes: readings to 0.011 degree.
double ReadAz(ParallelPort& lpt, Clock& clock) {
  // Valid only while the station has azimuth set to binary with 32768 pulses; the settings are
  // repeated here, not taken from the station.
  return Decode(ReadWords(lpt, clock).az, 15, {kBinary, 32768});
}
// Expects elevation set to binary with 1024 pulses, the most that ten bits hold for a whole turn,
// so a step is 0.35 degree. Like ReadAz it makes a full pass over both axes, so calling both costs
// two passes of clock time.
double ReadEl(ParallelPort& lpt, Clock& clock) {
  return Decode(ReadWords(lpt, clock).el, 10, {kBinary, 1024});
}

TEST_F(SimulatorTest, StuckEncoderReadsItsValueWhileTheAntennaTurns) {
  Configure({kBinary, 32768}, {kBinary, 1024});
  SimulatorFaults faults;
  faults.AzStuckAt = 123.4;
  faults.ElStuckAt = 33;
  faults.EncoderNoiseDegrees = 1;  // a stuck reading does not jitter
  sim.SetFaults(faults);
  sim.SetTruePosition(100, 45);
  // The expected travel is worked out from the clock and not from the 5 * 0.5 s, because the ten
  // passes in the loop also let the motors run.
  const std::int64_t start = clock.SteadyMicros();
  lpt.WriteData(DriveBit::AzRight | DriveBit::ElDown);
  for (int i = 0; i < 5; ++i) {
    RunSeconds(0.5);
    EXPECT_NEAR(ReadAz(lpt, clock), 123.4, 360.0 / 32768);
    EXPECT_NEAR(ReadEl(lpt, clock), 33, 360.0 / 1024);
  }
  lpt.WriteData(0);
  const double seconds = static_cast<double>(clock.SteadyMicros() - start) / 1e6;  // reads wait too
  // The fault touches only the reading: the true position has moved on at the normal slow speeds,
  // 1.5 and 1 degree per second.
  EXPECT_NEAR(sim.TrueAzimuth(), 100 + 1.5 * seconds, 1e-9);
  EXPECT_NEAR(sim.TrueElevation(), 45 - 1.0 * seconds, 1e-9);
  // Default faults clear the stuck values and the noise together, and the encoder at once shows
  // where the antenna really got to.
  sim.SetFaults(SimulatorFaults{});  // mended
  EXPECT_NEAR(ReadAz(lpt, clock), 100 + 1.5 * seconds, 360.0 / 32768);
}

TEST_F(SimulatorTest, ReversedMotorsRunTheOtherWay) {
  struct Case {
    const char* name;
    bool azReversed, elReversed;
    std::uint8_t drive;
    double az, el;  // after 2 s from 100, 45
  };
  // Reversal swaps the direction of one axis but keeps its speed, and the other axis runs as
  // wired. Left fast on a reversed azimuth therefore goes right by 2 * 6 degrees, to 112.
  const Case cases[] = {
      {"azimuth right runs left", true, false, DriveBit::AzRight, 97, 45},
      {"azimuth left fast runs right fast", true, false, DriveBit::AzLeft | DriveBit::AzFast, 112, 45},
      {"elevation up runs down", false, true, DriveBit::ElUp | DriveBit::AzRight, 103, 43},
      {"elevation down runs up, azimuth as wired", false, true, DriveBit::ElDown | DriveBit::AzLeft, 97, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatorFaults faults;
    faults.AzReversed = c.azReversed;
    faults.ElReversed = c.elReversed;
    sim.SetFaults(faults);
    sim.SetTruePosition(100, 45);
    lpt.WriteData(c.drive);
    RunSeconds(2);
    lpt.WriteData(0);
    EXPECT_NEAR(sim.TrueAzimuth(), c.az, 1e-9);
    EXPECT_NEAR(sim.TrueElevation(), c.el, 1e-9);
  }
}

TEST_F(SimulatorTest, EncoderNoiseIsBoundedRepeatableAndWholePerReading) {
  Configure({kBinary, 32768}, {kBinary, 1024});
  SimulatorFaults faults;
  faults.EncoderNoiseDegrees = 0.2;
  faults.NoiseSeed = 42;
  // Setting the faults restarts the noise from the seed. Each run then makes the same number of
  // passes in the same order, which the repeat needs, as ReadAz and ReadEl each make a pass of
  // their own.
  auto readings = [&](std::uint64_t seed) {
    faults.NoiseSeed = seed;
    sim.SetFaults(faults);
    sim.SetTruePosition(200.5, 45.5);
    std::vector<double> az;
    for (int i = 0; i < 500; ++i) {
      const double a = ReadAz(lpt, clock);
      const double e = ReadEl(lpt, clock);
      // The offset is drawn per reading, not per group: a reading that mixed the
      // groups of two offsets would be off by whole group weights (11.25 degrees).
      EXPECT_LE(std::fabs(a - 200.5), 0.2 + 360.0 / 32768);
      EXPECT_LE(std::fabs(e - 45.5), 0.2 + 360.0 / 1024);
      az.push_back(a);
    }
    return az;
  };
  const std::vector<double> first = readings(42);
  // The clock has moved on between the two runs, so equality also shows that the noise does not
  // depend on the time.
  EXPECT_EQ(readings(42), first);
  EXPECT_NE(readings(43), first);
  const auto [low, high] = std::minmax_element(first.begin(), first.end());
  EXPECT_LT(*low, 200.5 - 0.15);  // the whole band is used
  EXPECT_GT(*high, 200.5 + 0.15);
}

// A sequence of drives in which the last state of the motor, and not only the present one, decides
// where the axis ends.
struct CoastCase {
  const char* name;
  std::vector<std::pair<std::uint8_t, double>> drives;  // data register, seconds held
  double az;                                            // after the drives, from 100
};

TEST_F(SimulatorTest, CoastingAfterTheMotorStops) {
  const std::uint8_t R = DriveBit::AzRight, L = DriveBit::AzLeft, F = DriveBit::AzFast;
  // When its motor stops, the axis runs on for CoastDegrees at the speed it had. Two slow seconds
  // reach 103 and coasting adds 0.6. In the reversal row those 0.6 degrees take 0.4 s at 1.5
  // degrees per second, so only 0.6 s of the second is left for driving left: 103.6 - 0.9 = 102.7.
  // In the last row 16.6 fast seconds take 99.6 degrees off 100.
  const CoastCase cases[] = {
      {"runs on after the line goes off", {{R, 2}, {0, 5}}, 103.6},
      {"at the speed it had", {{R | F, 1}, {0, 0.05}}, 106.3},
      {"stops once the coasting is done", {{R | F, 1}, {0, 0.1}, {0, 5}}, 106.6},
      {"the line on again ends it", {{R, 2}, {0, 0.2}, {R, 1}, {0, 0}}, 104.8},
      {"a reversal drives once it is over", {{R, 2}, {L, 1}}, 103.6 - 1.5 * (1 - 0.4)},
      {"both lines on stop the motor too", {{R, 2}, {R | L, 5}}, 103.6},
      // 0.4 from the stop, the coasting ends there, not 0.06 degree later.
      {"the end stop ends it", {{L | F, 16.6}, {0, 0.09}, {R, 1}}, 1.5},
  };
  for (const CoastCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatorFaults faults;
    faults.CoastDegrees = 0.6;
    sim.SetFaults(faults);
    sim.SetTruePosition(100, 45);
    for (const auto& [drive, seconds] : c.drives) {
      lpt.WriteData(drive);
      RunSeconds(seconds);
    }
    EXPECT_NEAR(sim.TrueAzimuth(), c.az, 1e-9);
    // Lets the antenna come to rest, so that no drive or coasting is under way when the next case
    // begins.
    lpt.WriteData(0);
    RunSeconds(10);
  }
}

TEST_F(SimulatorTest, EmergencyStopLetsTheAntennaCoast) {
  SimulatorFaults faults;
  faults.CoastDegrees = 1;
  sim.SetFaults(faults);
  sim.SetTruePosition(100, 45);
  lpt.WriteData(DriveBit::ElUp);
  RunSeconds(1);
  // The stop takes the motor lines away but does not brake: one second up gives 46, and the
  // coasting adds 1 degree.
  sim.EmergencyStop();
  RunSeconds(5);
  EXPECT_NEAR(sim.TrueElevation(), 47, 1e-9);
}

TEST_F(SimulatorTest, FaultValuesNoFileCanHoldAreKeptInRange) {
  SimulatorFaults faults;
  faults.AzStuckAt = std::nan("");
  faults.ElStuckAt = 500;
  faults.EncoderNoiseDegrees = std::nan("");
  faults.CoastDegrees = -3;
  sim.SetFaults(faults);
  // Reading the faults back shows the values in force, not those passed in: what is not a number
  // becomes 0, a stuck elevation is limited to 90, and a negative coasting distance becomes 0.
  EXPECT_EQ(*sim.Faults().AzStuckAt, 0);
  EXPECT_EQ(*sim.Faults().ElStuckAt, 90);
  EXPECT_EQ(sim.Faults().EncoderNoiseDegrees, 0);
  EXPECT_EQ(sim.Faults().CoastDegrees, 0);
  const Words words = ReadWords(lpt, clock);  // stays defined (the sanitizer build checks)
  EXPECT_LE(words.az, 0x7FFF);
}

// --- mechanics ---

// Binary encoders of 360 pulses on both axes: a word is the whole degree it reads.
struct MechanicsCase {
  const char* name;
  // Listed as azimuth stop, overlap and flip. The travel runs from the stop over 360 degrees plus
  // the overlap: {0, 90} is 0 to 450, {180, 0} is 180 to 540. Flip raises the upper elevation stop
  // from 90 to 180.
  SimulatedMechanics mechanics;
  double startAz, startEl;
  std::uint8_t drive;
  double seconds;
  double az, el;                 // travel position afterwards
  std::uint16_t azWord, elWord;  // what the encoders read there
};

void PrintTo(const MechanicsCase& c, std::ostream* os) { *os << c.name; }

class SimulatorMechanics : public SimulatorTest, public ::testing::WithParamInterface<MechanicsCase> {};

// Checks the same point twice: as travel, which goes on counting past 360 or below 0, and as the
// encoder shows it, which knows only one turn.
TEST_P(SimulatorMechanics, TravelStopsAndSingleTurnEncoder) {
  const MechanicsCase& c = GetParam();
  Configure({kBinary, 360}, {kBinary, 360});
  sim.SetMechanics(c.mechanics);
  sim.SetTruePosition(c.startAz, c.startEl);
  lpt.WriteData(c.drive);
  RunSeconds(c.seconds);
  EXPECT_NEAR(sim.TrueAzimuth(), c.az, 1e-9);
  EXPECT_NEAR(sim.TrueElevation(), c.el, 1e-9);
  lpt.WriteData(0);  // read the position where it stands
  const Words words = ReadWords(lpt, clock);
  EXPECT_EQ(words.az, c.azWord);
  EXPECT_EQ(words.el, c.elWord);
}

constexpr std::uint8_t kRightFast = DriveBit::AzRight | DriveBit::AzFast;
constexpr std::uint8_t kLeftFast = DriveBit::AzLeft | DriveBit::AzFast;
constexpr std::uint8_t kUpFast = DriveBit::ElUp | DriveBit::ElFast;

// The word is the travel brought into 0 to 360 and rounded down: 368 reads 8, 450 reads 90, and
// -10.5 is 349.5 and reads 349. A stop at -180 or 540 reads 180 in both cases. With flip, 85 + 4 *
// 10 = 125 passes the top without a turn of azimuth.
INSTANTIATE_TEST_SUITE_P(
    Travel, SimulatorMechanics,
    ::testing::Values(
        MechanicsCase{"DefaultStopAt360ReadsZero", {}, 355, 45, kRightFast, 10, 360, 45, 0, 45},
        MechanicsCase{"DefaultStopAt0", {}, 5, 45, kLeftFast, 10, 0, 45, 0, 45},
        MechanicsCase{"OverlapRunsPastNorth", {0, 90}, 350, 10, kRightFast, 3, 368, 10, 8, 10},
        MechanicsCase{"OverlapStopAt450", {0, 90}, 440, 10, kRightFast, 10, 450, 10, 90, 10},
        MechanicsCase{"OverlapStopAt0", {0, 90}, 5, 10, kLeftFast, 10, 0, 10, 0, 10},
        MechanicsCase{"SouthStopLowEnd", {180, 0}, 190, 10, kLeftFast, 10, 180, 10, 180, 10},
        MechanicsCase{"SouthStopHighEnd", {180, 0}, 530, 10, kRightFast, 10, 540, 10, 180, 10},
        MechanicsCase{"SouthStopPassesNorth", {180, 0}, 355, 10, kRightFast, 2, 367, 10, 7, 10},
        MechanicsCase{"NegativeStop", {-180, 0}, -170, 10, kLeftFast, 10, -180, 10, 180, 10},
        MechanicsCase{"NegativeTravelReadsBelow360", {-180, 0}, -10.5, 10, 0, 1, -10.5, 10, 349, 10},
        MechanicsCase{"NoFlipStopsAt90", {}, 0, 85, kUpFast, 10, 0, 90, 0, 90},
        MechanicsCase{"FlipRunsOverTheTop", {0, 0, true}, 0, 85, kUpFast, 10, 0, 125, 0, 125},
        MechanicsCase{"FlipStopsAt180", {0, 0, true}, 0, 175, kUpFast, 10, 0, 180, 0, 180},
        MechanicsCase{"FlipComesBackDown", {0, 0, true}, 0, 120, DriveBit::ElDown, 10, 0, 110, 0, 110}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, EndStopHoldsTheAntennaWhileTheLineStaysOn) {
  Configure({kBinary, 360}, {kBinary, 360});
  sim.SetMechanics({0, 90});
  sim.SetTruePosition(445, 20);
  lpt.WriteData(DriveBit::AzRight);
  RunSeconds(4);  // reaches the stop after 3.33 s
  // The encoder shows 450 - 360 = 90 for as long as the line is held. Both comparisons are exact,
  // since an axis pressed against its stop must not creep.
  for (int second = 0; second < 30; ++second) {
    const Words words = ReadWords(lpt, clock);
    ASSERT_EQ(words.az, 90) << "second " << second;
    ASSERT_EQ(sim.TrueAzimuth(), 450);
    ASSERT_EQ(sim.DataRegister(1), DriveBit::AzRight);  // the motor still runs
    RunSeconds(1);
  }
  lpt.WriteData(DriveBit::AzLeft);
  RunSeconds(2);
  EXPECT_NEAR(sim.TrueAzimuth(), 447, 1e-9);  // leaves the stop at once
}

TEST_F(SimulatorTest, EncoderWrapsWhileTheTravelRunsOn) {
  Configure({kGray, 360}, {kGray, 360});
  sim.SetMechanics({0, 90});
  sim.SetTruePosition(350, 0);
  lpt.WriteData(DriveBit::AzRight);
  std::vector<long> readings;
  double last = 350;
  // Each round covers about 0.3 degree, less than an encoder step, so no whole degree between 350
  // and 370 is skipped.
  while (last < 370) {
    const double before = sim.TrueAzimuth();
    const Words words = ReadWords(lpt, clock);  // the antenna turns on meanwhile
    const double after = sim.TrueAzimuth();
    ASSERT_GE(before, last);  // it never jumps back
    last = after;
    // Gray to binary.
    unsigned value = words.az;
    // Undoes the Gray code by doubling shifts 1, 2, 4 and 8, enough for a 16-bit word; it gives
    // the same result as the loop over single shifts in Decode.
    for (unsigned shift = 1; shift < 16; shift <<= 1) value ^= value >> shift;
    readings.push_back(static_cast<long>(value));
    const long low = static_cast<long>(std::floor(before)) % 360;
    const long high = static_cast<long>(std::floor(after)) % 360;
    // The position may pass into the next degree during the pass, so the degree before it and the
    // one after it are both right. Both are taken within one turn: a travel of 365.4 must read 5.
    ASSERT_TRUE(readings.back() == low || readings.back() == high)
        << "travel " << before << " reads " << value;
    // Ends the test if the antenna fails to advance; the loop condition alone would then never
    // become false.
    ASSERT_LT(readings.size(), 200u);
    RunSeconds(0.2);
  }
  EXPECT_EQ(readings.front(), 350);
  // Both sides of the wrap have to be seen, so the run cannot pass by jumping over north.
  EXPECT_NE(std::find(readings.begin(), readings.end(), 359), readings.end());
  EXPECT_NE(std::find(readings.begin(), readings.end(), 0), readings.end());
  EXPECT_GE(readings.back(), 9);
}

TEST_F(SimulatorTest, TrueSkyOfTravelPositions) {
  struct Case {
    SimulatedMechanics mechanics;
    double az, el;
    double skyAz, skyEl;
  };
  // Elevation above 90 looks over the top: azimuth turns by 180 and elevation counts down from
  // 180, so 10 / 120 points to 190 / 60, and 200 / 180 to 380 - 360 = 20 at the horizon. Exactly
  // 90 is not yet over the top and keeps its azimuth. Overlap and negative travel only lose or
  // gain a whole turn.
  const Case cases[] = {
      {{}, 123, 45, 123, 45},           {{}, 360, 90, 0, 90},
      {{0, 90}, 400, 10, 40, 10},       {{-180, 0}, -90, 30, 270, 30},
      {{0, 0, true}, 10, 120, 190, 60}, {{0, 0, true}, 200, 180, 20, 0},
      {{0, 0, true}, 10, 90, 10, 90},
  };
  for (const Case& c : cases) {
    sim.SetMechanics(c.mechanics);
    sim.SetTruePosition(c.az, c.el);
    const SimulatedSkyPosition sky = sim.TrueSky();
    EXPECT_NEAR(sky.Azimuth, c.skyAz, 1e-9) << c.az << "/" << c.el;
    EXPECT_NEAR(sky.Elevation, c.skyEl, 1e-9) << c.az << "/" << c.el;
  }
}

TEST_F(SimulatorTest, MechanicsAreKeptInRangeAndClampThePosition) {
  sim.SetMechanics({std::nan(""), std::nan("")});
  EXPECT_EQ(sim.AzTravelMin(), 0);
  EXPECT_EQ(sim.AzTravelMax(), 360);
  // Both values are limited first and the travel is worked out from the limited ones: -360 + 360 +
  // 360 = 360 for the upper end.
  sim.SetMechanics({-1000, 500, true});
  EXPECT_EQ(sim.Mechanics().AzStop, -360);
  EXPECT_EQ(sim.Mechanics().AzOverlap, 360);
  EXPECT_EQ(sim.AzTravelMax(), 360);
  EXPECT_EQ(sim.ElTravelMax(), 180);
  sim.SetMechanics({0, 90, true});
  sim.SetTruePosition(430, 150);
  // Narrowing the travel must move the antenna as well: 430 / 150 was inside 0 to 450 and 0 to
  // 180, but lies outside the default stops.
  sim.SetMechanics({});  // a narrower travel: the antenna ends at its stops
  EXPECT_EQ(sim.TrueAzimuth(), 360);
  EXPECT_EQ(sim.TrueElevation(), 90);
}

// The default mechanics set explicitly change nothing: the same drive script gives
// the same status bytes and positions as a rotator that never had mechanics set.
TEST(SimulatorDefaultMechanics, BehaveAsWithoutMechanics) {
  struct Step {
    std::uint8_t drive;
    double seconds;
  };
  const std::vector<std::vector<Step>> scripts = {
      {{kRightFast, 70}, {DriveBit::AzLeft, 3}},
      {{kLeftFast, 5}, {0, 1}, {DriveBit::AzRight, 2}},
      {{kUpFast, 30}, {DriveBit::ElDown, 4}},
      {{DriveBit::ElDown | DriveBit::ElFast, 20}, {kRightFast | kUpFast, 2}},
  };
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    // Each rotator needs a clock of its own, since a pass lets the clock run; on a shared one,
    // reading the first would move the second. The start at 355 / 88 is close to the upper stops,
    // so the scripts soon reach them.
    ManualClock clockA, clockB;
    SimulatedRotator plain(clockA, 1, 355, 88);
    SimulatedRotator set(clockB, 1, 355, 88);
    set.SetMechanics(SimulatedMechanics{});
    ParallelPort lptA{plain}, lptB{set};
    for (const Step& step : scripts[i]) {
      lptA.WriteData(step.drive);
      lptB.WriteData(step.drive);
      for (int tick = 0; tick < 10; ++tick) {
        // A tenth of the step in microseconds, as a second has 1e6 of them; the ten ticks together
        // make up the step, and the two are compared after each.
        clockA.Advance(static_cast<std::int64_t>(step.seconds * 1e5));
        clockB.Advance(static_cast<std::int64_t>(step.seconds * 1e5));
        const Words a = ReadWords(lptA, clockA);
        const Words b = ReadWords(lptB, clockB);
        ASSERT_EQ(a.az, b.az) << "script " << i;
        ASSERT_EQ(a.el, b.el) << "script " << i;
        // Exact equality is asked for, not closeness: both must go through the same arithmetic, so
        // even a last-digit difference counts as a change in behaviour.
        ASSERT_EQ(plain.TrueAzimuth(), set.TrueAzimuth()) << "script " << i;
        ASSERT_EQ(plain.TrueElevation(), set.TrueElevation()) << "script " << i;
      }
    }
  }
}

}  // namespace
}  // namespace zabs
