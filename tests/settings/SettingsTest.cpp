// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <limits>

#include "TempFolder.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The text a save gives a folder without a settings file, with every setting at its
// file default: the 22 keys in their order and written forms.
constexpr const char* kDefaultFileText =
    "[Zentavor ABS]\n"
    "LPT-Port=LPT1\n"
    "AZ-Puls/360=360\n"
    "EL-Puls/360=360\n"
    "AZ-Excess-Value=0\n"
    "EL-Excess-Value=0\n"
    "AZ-Inverse=0\n"
    "EL-Inverse=0\n"
    "AZ-Code=Gray\n"
    "EL-Code=Gray\n"
    "AZ-Offset=0.00\n"
    "EL-Offset=0.00\n"
    "AZ-Precision=1.00\n"
    "EL-Precision=1.00\n"
    "AZ-Parkposition=180.00\n"
    "EL-Parkposition=45.00\n"
    "QTH-Lat.=46.7292\n"
    "QTH-Lon.=-11.6250\n"
    "Interval=120\n"
    "CassiopeiaRec.=23:23:00\n"
    "CassiopeiaDec.=58:49.00\n"
    "CygnusRec.=19:59:00\n"
    "CygnusDec.=40:29.00\n";

// Checks how station settings travel from the INI file into a StationState and back, down to the
// exact bytes written. The test framework builds a new fixture for each test, so no test sees a
// file saved by another. Table tests push a small file through LoadFrom and compare both the state
// and the load result. Tests that save the defaults call LoadStationSettings first, even when
// there is no file, because the load is what fills them in. What was saved is then checked as raw
// bytes, through IniFile, or by a second load into a fresh state.
class SettingsTest : public ::testing::Test {
 protected:
  std::string Path() const { return SettingsFilePath(folder.Path()); }

  // Loads a file holding the section header and `lines` into a fresh state.
  StationState LoadFrom(const std::string& lines, StationLoadResult* result = nullptr,
                        const std::string& header = "[Zentavor ABS]\n") {
    // The header comes before the lines, so a test can swap in another section name and show
    // whether its keys are still found.
    WriteBytes(Path(), header + lines);
    // A fresh state per call keeps one table row's values from hiding a key that the next row
    // failed to set.
    StationState state;
    const StationLoadResult r = LoadStationSettings(Path(), state);
    if (result) *result = r;
    return state;
  }

  TempFolder folder;
};

TEST(SettingsFilePath, AddsTheSeparatorWithoutLooking) {
  // The folder is joined to the file name with one slash, whatever the folder ends in. A folder
  // given as "/" therefore yields two slashes, and the second check holds that exact text.
  EXPECT_EQ(SettingsFilePath("/home/op/rotor"), "/home/op/rotor/ZentavorABS.ini");
  EXPECT_EQ(SettingsFilePath("/"), "//ZentavorABS.ini");
}

TEST(SettingsFilePath, CurrentDirectoryIsTakenAtTheMoment) {
  TempFolder folder;
  // The working directory belongs to the whole process, so it is noted here and put back before
  // the comparison. A failed check then cannot leave later tests running inside this folder.
  const std::string before = CurrentDirectoryText();
  ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
  const std::string inside = CurrentDirectoryText();
  ASSERT_EQ(::chdir(before.c_str()), 0);
  // Compares which directory the two paths lead to, not their spelling, since the temporary folder
  // may be reached through a symbolic link and the system reports the resolved path.
  EXPECT_EQ(std::filesystem::equivalent(inside, folder.Path()), true) << inside;
}

TEST_F(SettingsTest, NoFileGivesEveryDefault) {
  StationState state;
  state.LptPort = 2;  // a missing file still reads "LPT1" as the port text
  const StationLoadResult result = LoadStationSettings(Path(), state);
  EXPECT_TRUE(result.LptChosen);
  EXPECT_EQ(result.ReadProblem, "");
  // The port was set to 2 before the load, so a 1 here can only have been assigned by it.
  EXPECT_EQ(state.LptPort, 1);
  EXPECT_EQ(state.AzPulsesPer360, 360);
  EXPECT_EQ(state.ElPulsesPer360, 360);
  EXPECT_EQ(state.AzExcessValue, 0);
  EXPECT_EQ(state.ElExcessValue, 0);
  EXPECT_FALSE(state.AzInverse);
  EXPECT_FALSE(state.ElInverse);
  EXPECT_EQ(state.AzCode, EncoderCode::Gray);
  EXPECT_EQ(state.ElCode, EncoderCode::Gray);
  EXPECT_EQ(state.AzOffset, 0);
  EXPECT_EQ(state.ElOffset, 0);
  EXPECT_EQ(state.AzPrecision, 1);
  EXPECT_EQ(state.ElPrecision, 1);
  EXPECT_EQ(state.AzParkPosition, 180);
  EXPECT_EQ(state.ElParkPosition, 45);
  EXPECT_DOUBLE_EQ(state.QthLatitude, 46.7292);
  EXPECT_DOUBLE_EQ(state.QthLongitude, -11.625);
  EXPECT_EQ(state.TrackInterval, 120);  // "2 Min" carries the check mark
  EXPECT_EQ(state.CassiopeiaRa, "23:23:00");
  EXPECT_EQ(state.CassiopeiaDec, "58:49.00");
  EXPECT_EQ(state.CygnusRa, "19:59:00");
  EXPECT_EQ(state.CygnusDec, "40:29.00");
  // Ties the default to the interval table: entry 2 must be 120 seconds, or a fresh station would
  // start with an interval that this entry does not offer.
  EXPECT_EQ(kIntervalCommandSeconds[2], state.TrackInterval);
}

// Each row loads a file with only the keys it names, so the absent keys take their defaults and a
// check can also show that the other axis was left alone.
TEST_F(SettingsTest, OneKeyCases) {
  struct Case {
    const char* lines;
    std::function<void(const StationState&, const StationLoadResult&)> check;
  };
  // Several rows show that number text is cut to a fixed width before it is converted: latitude
  // and longitude to 9 characters ("46.72921234" becomes 46.729212), offsets to 7 ("123.45678"
  // becomes 123.456) and precisions to 5 ("0.12345" becomes 0.123). The interval keeps only its
  // low 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535.
  const Case cases[] = {
      {"LPT-Port=LPT2\n",
       [](auto& s, auto& r) {
         EXPECT_EQ(s.LptPort, 2);
         EXPECT_TRUE(r.LptChosen);
       }},
      {"LPT-Port=LPT2X\n",
       [](auto& s, auto& r) {
         // Text after the fourth character does not count, so "LPT2X" still selects port 2.
         EXPECT_EQ(s.LptPort, 2);
         EXPECT_TRUE(r.LptChosen);
       }},
      {"LPT-Port=lpt2\n",
       [](auto& s, auto& r) {
         // The port name is matched with its case. The 1 is what the fresh state already held, not
         // a choice made by the file, which is why LptChosen is false.
         EXPECT_EQ(s.LptPort, 1);
         EXPECT_FALSE(r.LptChosen);
       }},
      {"LPT-Port=\n",
       [](auto& s, auto& r) {
         // A key that is present but empty does not fall back to "LPT1" as a missing key does; it
         // matches no port.
         EXPECT_EQ(s.LptPort, 1);
         EXPECT_FALSE(r.LptChosen);
       }},
      {"AZ-Code=gray\n",
       [](auto& s, auto&) {
         // Code names are matched with their case, and one that matches nothing leaves no code at
         // all instead of the default Gray.
         EXPECT_EQ(s.AzCode, std::nullopt);
         EXPECT_EQ(s.ElCode, EncoderCode::Gray);  // the other axis keeps its own code
       }},
      {"AZ-Code=GrayExcess9\n", [](auto& s, auto&) { EXPECT_EQ(s.AzCode, EncoderCode::GrayExcess); }},
      {"EL-Code=Bcd360\n",
       [](auto& s, auto&) {
         EXPECT_EQ(s.ElCode, EncoderCode::Bcd360);
         EXPECT_EQ(s.AzCode, EncoderCode::Gray);
       }},
      {"EL-Code=Binary\n", [](auto& s, auto&) { EXPECT_EQ(s.ElCode, EncoderCode::Binary); }},
      {"AZ-Code=\n", [](auto& s, auto&) { EXPECT_EQ(s.AzCode, std::nullopt); }},
      {"AZ-Precision=\n",
       [](auto& s, auto&) {
         EXPECT_EQ(s.AzPrecision, 0);  // empty number text is 0, not the default 1
         EXPECT_EQ(s.ElPrecision, 1);
       }},
      {"AZ-Puls/360=\n", [](auto& s, auto&) { EXPECT_EQ(s.AzPulsesPer360, 360); }},
      {"AZ-Puls/360=0x800\n", [](auto& s, auto&) { EXPECT_EQ(s.AzPulsesPer360, 2048); }},
      {"EL-Puls/360=$400\n",
       [](auto& s, auto&) {
         // A dollar sign marks hexadecimal as 0x does: $400 is 4 * 256 = 1024.
         EXPECT_EQ(s.ElPulsesPer360, 1024);
         EXPECT_EQ(s.AzPulsesPer360, 360);
       }},
      {"AZ-Puls/360=12.5\n", [](auto& s, auto&) { EXPECT_EQ(s.AzPulsesPer360, 360); }},
      {"AZ-Puls/360=0\n", [](auto& s, auto&) { EXPECT_EQ(s.AzPulsesPer360, 0); }},  // no check
      {"EL-Excess-Value=-120\n",
       [](auto& s, auto&) {
         // Negative excess values are accepted as they stand.
         EXPECT_EQ(s.ElExcessValue, -120);
         EXPECT_EQ(s.AzExcessValue, 0);
       }},
      {"AZ-Inverse=2\nEL-Inverse=yes\n",
       [](auto& s, auto&) {
         // A whole number other than 0 means inverted, so 2 counts as true. "yes" is no whole
         // number and falls back to the default 0, which is false.
         EXPECT_TRUE(s.AzInverse);
         EXPECT_FALSE(s.ElInverse);
       }},
      {"EL-Inverse=0x1\n",
       [](auto& s, auto&) {
         EXPECT_TRUE(s.ElInverse);
         EXPECT_FALSE(s.AzInverse);
       }},
      {"QTH-Lat.=46.72921234\n", [](auto& s, auto&) { EXPECT_DOUBLE_EQ(s.QthLatitude, 46.729212); }},
      {"QTH-Lon.=-11.6250999\n", [](auto& s, auto&) { EXPECT_DOUBLE_EQ(s.QthLongitude, -11.62509); }},
      {"AZ-Offset=123.45678\n", [](auto& s, auto&) { EXPECT_DOUBLE_EQ(s.AzOffset, 123.456); }},
      {"AZ-Precision=0.12345\n", [](auto& s, auto&) { EXPECT_DOUBLE_EQ(s.AzPrecision, 0.123); }},
      {"EL-Parkposition=1e2\n", [](auto& s, auto&) { EXPECT_EQ(s.ElParkPosition, 100); }},
      // Out of every prompt's bounds, and taken all the same.
      {"AZ-Parkposition=-500\n", [](auto& s, auto&) { EXPECT_EQ(s.AzParkPosition, -500); }},
      // Not a number in full: 0, the same as an empty text (and told: see below).
      {"AZ-Offset=12,5\n",
       [](auto& s, auto& r) {
         EXPECT_EQ(s.AzOffset, 0);
         // ReadProblem speaks only of a file that could not be read. A bad number is listed in
         // Problems instead, so this stays empty.
         EXPECT_EQ(r.ReadProblem, "");
       }},
      {"EL-Offset=abc\n", [](auto& s, auto&) { EXPECT_EQ(s.ElOffset, 0); }},
      {"EL-Offset=1e999\n", [](auto& s, auto&) { EXPECT_EQ(s.ElOffset, 0); }},
      {"Interval=45\n",
       [](auto& s, auto&) {
         // An interval that no command offers is kept as it is, not moved to the nearest one.
         EXPECT_EQ(s.TrackInterval, 45);
         for (auto seconds : kIntervalCommandSeconds) EXPECT_NE(s.TrackInterval, seconds);
       }},
      {"Interval=70000\n", [](auto& s, auto&) { EXPECT_EQ(s.TrackInterval, 4464); }},
      {"Interval=-1\n", [](auto& s, auto&) { EXPECT_EQ(s.TrackInterval, 65535); }},
      {"Interval=0\n", [](auto& s, auto&) { EXPECT_EQ(s.TrackInterval, 0); }},
      {"Interval=\n", [](auto& s, auto&) { EXPECT_EQ(s.TrackInterval, 120); }},
      {"Interval=1 Min\n", [](auto& s, auto&) { EXPECT_EQ(s.TrackInterval, 120); }},
      {"CassiopeiaRec.=\n",
       [](auto& s, auto&) {
         EXPECT_EQ(s.CassiopeiaRa, "");  // present and empty: empty, not the default
         EXPECT_EQ(s.CassiopeiaDec, "58:49.00");
       }},
      {"CygnusDec.=40:29.000000 extra\n",
       [](auto& s, auto&) {
         // Coordinate text is cut to 10 characters, which is where "40:29.0000" ends; it is
         // otherwise kept as text and not checked as a number.
         EXPECT_EQ(s.CygnusDec, "40:29.0000");
         EXPECT_EQ(s.CygnusRa, "19:59:00");
       }},
      // Names in any case.
      {"el-offset=2.5\n", [](auto& s, auto&) { EXPECT_EQ(s.ElOffset, 2.5); }},
      {"El-Offset=2.5\n", [](auto& s, auto&) { EXPECT_EQ(s.ElOffset, 2.5); }},
      {"  EL-OFFSET = 2.5 \n", [](auto& s, auto&) { EXPECT_EQ(s.ElOffset, 2.5); }},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since the checks inside the lambdas are shared in form
    // and would not tell which text was loaded.
    SCOPED_TRACE(c.lines);
    StationLoadResult result;
    const StationState state = LoadFrom(c.lines, &result);
    c.check(state, result);
  }
}

// A number key whose text is no number reads as before (0, or a whole-number key's
// default) and is told, naming the key and the text; every usable form is silent.
TEST_F(SettingsTest, UnusableNumbersAreToldAndReadAsBefore) {
  struct Case {
    const char* lines;
    // Expected messages in order; an empty list means that the load must stay silent.
    std::vector<std::string> problems;
  };
  // Two defaults are at work here. A decimal key with unusable text becomes 0, even where the
  // key's missing-file default is something else, as with the precision (1) or the latitude
  // (46.7292). A whole-number key goes back to its own default, 360 or 120. "52,52" is refused as
  // a whole and not read as 52.
  const Case cases[] = {
      {"QTH-Lat.=52.5\nAZ-Puls/360=0x800\nInterval=45\nEL-Parkposition=1e2\n", {}},
      {"QTH-Lat.=52,52\n",
       {"[Zentavor ABS] QTH-Lat.=\"52,52\": not a number with a decimal point; 0 is used"}},
      // What a program writing numbers in the desktop's language leaves behind.
      {"AZ-Offset=0,00\nEL-Precision=1,00\n",
       {"[Zentavor ABS] AZ-Offset=\"0,00\": not a number with a decimal point; 0 is used",
        "[Zentavor ABS] EL-Precision=\"1,00\": not a number with a decimal point; 0 is used"}},
      {"AZ-Precision=\n", {"[Zentavor ABS] AZ-Precision=\"\": not a number with a decimal point; 0 is used"}},
      {"EL-Offset=1e999\n",
       {"[Zentavor ABS] EL-Offset=\"1e999\": not a number with a decimal point; 0 is used"}},
      {"AZ-Puls/360=12.5\n", {"[Zentavor ABS] AZ-Puls/360=\"12.5\": not a whole number; 360 is used"}},
      {"Interval=1 Min\n", {"[Zentavor ABS] Interval=\"1 Min\": not a whole number; 120 is used"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    StationLoadResult result;
    LoadFrom(c.lines, &result);
    // Comparing the whole list also catches an extra message, such as one for a key that the row
    // did not name.
    EXPECT_EQ(result.Problems, c.problems);
  }
}

// An encoder its word cannot hold is refused at start: the key and the value are
// named, and the default encoder is used, not a count that wraps inside a turn.
TEST_F(SettingsTest, EncodersTheWordCannotHoldAreRefused) {
  struct Case {
    const char* lines;
    // What the state must hold after the load, including the axis that the row leaves alone.
    double azPulses, azExcess, elPulses, elExcess;
    std::vector<std::string> problems;
  };
  // The limit is inclusive: 32768 pulses fill the 15-bit azimuth word and 1024 the 10-bit
  // elevation word, and both pass without a message. 1000000 pulses cannot fit by themselves, so
  // pulses and excess both go back to their defaults. In the last row 1000 pulses fit alone but
  // 1000 + 100 = 1100 exceeds 1024, so only the excess is dropped and the pulses are kept.
  const Case cases[] = {
      {"AZ-Puls/360=32768\nEL-Puls/360=1024\n", 32768, 0, 1024, 0, {}},
      {"AZ-Puls/360=1000000\n",
       360,
       0,
       360,
       0,
       {"[Zentavor ABS] AZ-Puls/360=\"1000000\": 1000000 pulses per 360\u00B0 do not fit the azimuth encoder "
        "word (15 bits, 32768 counts); 360 pulses (excess 0) are used"}},
      {"EL-Code=GrayExcess\nEL-Puls/360=1000\nEL-Excess-Value=100\n",
       360,
       0,
       1000,
       0,
       {"[Zentavor ABS] EL-Excess-Value=\"100\": pulses and excess value together (1100) do not fit the "
        "elevation encoder word (10 bits, 1024 counts); excess 0 is used"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    StationLoadResult result;
    const StationState state = LoadFrom(c.lines, &result);
    EXPECT_EQ(result.Problems, c.problems);
    EXPECT_EQ(state.AzPulsesPer360, c.azPulses);
    EXPECT_EQ(state.AzExcessValue, c.azExcess);
    EXPECT_EQ(state.ElPulsesPer360, c.elPulses);
    EXPECT_EQ(state.ElExcessValue, c.elExcess);
  }
}

TEST_F(SettingsTest, PortTextThatMatchesNothingLeavesThePortAsItWas) {
  WriteBytes(Path(), "[Zentavor ABS]\nLPT-Port=lpt1\n");
  StationState state;
  // Starts at 2 and not 1, so a load that fell back to port 1 on unknown text would be noticed.
  state.LptPort = 2;
  EXPECT_FALSE(LoadStationSettings(Path(), state).LptChosen);
  EXPECT_EQ(state.LptPort, 2);
}

TEST_F(SettingsTest, SectionNameInAnyCase) {
  const StationState state = LoadFrom("EL-Offset=3\n", nullptr, "[zentavor abs]\n");
  EXPECT_EQ(state.ElOffset, 3);
  // Case is ignored but the name must match in full: under "[Zentavor]" the offset of 3 is not
  // found and the default 0 is used.
  const StationState other = LoadFrom("EL-Offset=3\n", nullptr, "[Zentavor]\n");
  EXPECT_EQ(other.ElOffset, 0);
}

// No value comes back unless the whole text is a number, which lets a caller tell "0" from
// unusable text and choose its own default.
TEST(ParseIniInteger, DecimalAndHexadecimalForms) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
  };
  // Hexadecimal text is taken as a 32-bit pattern, so 0xFFFFFFFF is -1, while decimal text must
  // lie in the signed range and 2147483648 is refused. A sign goes before the prefix: "-$10" is
  // -16. The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int
  // literal.
  const Case cases[] = {
      {"360", 360},
      {"-1", -1},
      {"+7", 7},
      {"0x800", 2048},
      {"0X800", 2048},
      {"$800", 2048},
      {"$fF", 255},
      {"-$10", -16},
      {"0xFFFFFFFF", -1},
      {"0x7FFFFFFF", 2147483647},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"0x100000000", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"12.5", std::nullopt},
      {"1e3", std::nullopt},
      {"0x1G", std::nullopt},
      {"12a", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseIniInteger(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST_F(SettingsTest, SaveOfANewFileIsExactlyTheWrittenForms) {
  StationState state;
  LoadStationSettings(Path(), state);  // no file: the defaults
  SaveStationSettings(Path(), state);
  // Compares the file byte for byte, so a change in key order, number of decimals or line ending
  // shows up here.
  EXPECT_EQ(ReadBytes(Path()), kDefaultFileText);
}

// Looks at the texts that StationSettingTexts makes from a state, without writing a file. Decimals
// are rounded first and then cut to the width of the field, so a long value loses its last digits
// instead of widening the line.
TEST_F(SettingsTest, WrittenFormsOfUnusualValues) {
  StationState state;
  LoadStationSettings(Path(), state);
  state.LptPort = 2;
  state.AzPulsesPer360 = 2048.9;  // cut toward zero
  state.ElPulsesPer360 = 1e12;    // beyond 32 bits: held at the end of the range
  // Cut toward zero like the pulses, giving -3 and not -4.
  state.AzExcessValue = -3.7;
  // NaN has no whole-number form; it must come out as 0.
  state.ElExcessValue = std::numeric_limits<double>::quiet_NaN();
  state.AzInverse = true;
  state.AzCode = std::nullopt;  // no code: empty value
  state.ElCode = EncoderCode::Bcd360;
  state.AzOffset = -14.999;     // rounds to -15.00
  state.ElOffset = 12345.678;   // "12345.68" cut to 7
  state.AzPrecision = 123.456;  // "123.46" cut to 5
  // The nearest double to 0.005 lies slightly above it, so two decimals give 0.01.
  state.ElPrecision = 0.005;    // rounded to nearest of the binary value
  state.AzParkPosition = 1.0 / 3;
  state.ElParkPosition = 90.004;
  // Rounding to four decimals carries all the way up, to -90.0000.
  state.QthLatitude = -89.99996;
  state.QthLongitude = 348.375;
  state.TrackInterval = 45;
  state.CassiopeiaRa = "";

  // The order counts as well as the texts, because the loop below compares entry by entry.
  const std::vector<IniEntry> expected = {
      {"LPT-Port", "LPT2"},          {"AZ-Puls/360", "2048"},
      {"EL-Puls/360", "2147483647"}, {"AZ-Excess-Value", "-3"},
      {"EL-Excess-Value", "0"},      {"AZ-Inverse", "1"},
      {"EL-Inverse", "0"},           {"AZ-Code", ""},
      {"EL-Code", "Bcd360"},         {"AZ-Offset", "-15.00"},
      {"EL-Offset", "12345.6"},      {"AZ-Precision", "123.4"},
      {"EL-Precision", "0.01"},      {"AZ-Parkposition", "0.33"},
      {"EL-Parkposition", "90.00"},  {"QTH-Lat.", "-90.0000"},
      {"QTH-Lon.", "348.3750"},      {"Interval", "45"},
      {"CassiopeiaRec.", ""},        {"CassiopeiaDec.", "58:49.00"},
      {"CygnusRec.", "19:59:00"},    {"CygnusDec.", "40:29.00"},
  };
  const std::vector<IniEntry> got = StationSettingTexts(state);
  // Must stop the test on a mismatch: the loop runs to got.size() and would read past the end of a
  // shorter expected list.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Key, expected[i].Key) << i;
    EXPECT_EQ(got[i].Value, expected[i].Value) << got[i].Key;
  }
}

// Text that was not understood does not survive a save: "gray" loads as no code, and no code is
// written as an empty value.
TEST_F(SettingsTest, UnknownCodeIsSavedAsAnEmptyValue) {
  StationState state = LoadFrom("AZ-Code=gray\n");
  SaveStationSettings(Path(), state);
  // Read through IniFile and not through a second load, since a state shows no code for both
  // "gray" and an empty value.
  EXPECT_EQ(IniFile::Load(Path()).ReadString(kStationSection, "AZ-Code"), "");
}

TEST_F(SettingsTest, SaveThenLoadGivesTheSameSettingsRounded) {
  StationState saved;
  LoadStationSettings(Path(), saved);
  saved.LptPort = 2;
  // The encoder values must fit their words or the load would replace them: 8192 + 120 is below
  // 32768, and 1023 - 5 is below 1024.
  saved.AzPulsesPer360 = 8192;
  saved.ElPulsesPer360 = 1023.7;
  saved.AzExcessValue = 120;
  saved.ElExcessValue = -5;
  saved.AzInverse = false;
  saved.ElInverse = true;
  saved.AzCode = EncoderCode::GrayExcess;
  saved.ElCode = EncoderCode::Binary;
  saved.AzOffset = 1.234;
  saved.ElOffset = -2.345678;
  saved.AzPrecision = 0.456;
  saved.ElPrecision = 9.999;
  saved.AzParkPosition = 359.994;
  saved.ElParkPosition = 89.996;
  saved.QthLatitude = 51.520833;
  saved.QthLongitude = 0.125049;
  saved.TrackInterval = 300;
  saved.CygnusRa = "20:41:25";
  SaveStationSettings(Path(), saved);

  // A new state, so what is checked below came from the file and not from the values set above.
  StationState loaded;
  const StationLoadResult result = LoadStationSettings(Path(), loaded);
  EXPECT_TRUE(result.LptChosen);
  EXPECT_EQ(loaded.LptPort, 2);
  EXPECT_EQ(loaded.AzPulsesPer360, 8192);
  // Pulses are cut, not rounded: 1023.7 is written as 1023.
  EXPECT_EQ(loaded.ElPulsesPer360, 1023);
  EXPECT_EQ(loaded.AzExcessValue, 120);
  EXPECT_EQ(loaded.ElExcessValue, -5);
  EXPECT_FALSE(loaded.AzInverse);
  EXPECT_TRUE(loaded.ElInverse);
  EXPECT_EQ(loaded.AzCode, EncoderCode::GrayExcess);
  EXPECT_EQ(loaded.ElCode, EncoderCode::Binary);
  // From here on the values are those of the written text: two decimals for angles and precisions,
  // four for latitude and longitude. 9.999 is written as "10.00" and so comes back as 10.
  EXPECT_DOUBLE_EQ(loaded.AzOffset, 1.23);
  EXPECT_DOUBLE_EQ(loaded.ElOffset, -2.35);
  EXPECT_DOUBLE_EQ(loaded.AzPrecision, 0.46);
  EXPECT_DOUBLE_EQ(loaded.ElPrecision, 10.0);
  EXPECT_DOUBLE_EQ(loaded.AzParkPosition, 359.99);
  EXPECT_DOUBLE_EQ(loaded.ElParkPosition, 90.0);
  EXPECT_DOUBLE_EQ(loaded.QthLatitude, 51.5208);
  EXPECT_DOUBLE_EQ(loaded.QthLongitude, 0.1250);
  EXPECT_EQ(loaded.TrackInterval, 300);
  EXPECT_EQ(loaded.CygnusRa, "20:41:25");
  // Not changed before the save, so the default itself must make the round trip.
  EXPECT_EQ(loaded.CassiopeiaRa, "23:23:00");
}

TEST_F(SettingsTest, SaveChangesOnlyTheStationKeysOfAnExistingFile) {
  // Holds what a save could easily disturb: a byte order mark, CRLF line ends, comments, an
  // unknown key, names in other cases, spaces around the equals sign, and a key of the same name
  // in another section.
  const std::string before =
      "\xEF\xBB\xBF; station file\r\n"
      "[Interface]\r\n"
      "Driver=ppdev\r\n"
      "LPT1-Device=/dev/parport0\r\n"
      "\r\n"
      "[ZENTAVOR ABS]\r\n"
      "lpt-port=LPT1\r\n"
      "Unknown-Key=keep me\r\n"
      "AZ-Code = gray\r\n"
      "# a comment\r\n"
      "Interval=45\r\n"
      "CygnusDec.=40:29.00\r\n"
      "\r\n"
      "[Other]\r\n"
      "AZ-Offset=not ours\r\n";
  WriteBytes(Path(), before);
  StationState state;
  LoadStationSettings(Path(), state);
  // The only setting changed on purpose. The code also changes, because "gray" was loaded as no
  // code.
  state.LptPort = 2;
  SaveStationSettings(Path(), state);

  // Keys already in the section keep their place but are rewritten with the standard name and no
  // spaces, so "lpt-port=LPT1" becomes "LPT-Port=LPT2". Missing keys are added in their usual
  // order after the section's last key and before the blank line that separates it from the next
  // section. The section header keeps its own spelling.
  const std::string expected =
      "\xEF\xBB\xBF; station file\r\n"
      "[Interface]\r\n"
      "Driver=ppdev\r\n"
      "LPT1-Device=/dev/parport0\r\n"
      "\r\n"
      "[ZENTAVOR ABS]\r\n"
      "LPT-Port=LPT2\r\n"
      "Unknown-Key=keep me\r\n"
      "AZ-Code=\r\n"
      "# a comment\r\n"
      "Interval=45\r\n"
      "CygnusDec.=40:29.00\r\n"
      "AZ-Puls/360=360\r\n"
      "EL-Puls/360=360\r\n"
      "AZ-Excess-Value=0\r\n"
      "EL-Excess-Value=0\r\n"
      "AZ-Inverse=0\r\n"
      "EL-Inverse=0\r\n"
      "EL-Code=Gray\r\n"
      "AZ-Offset=0.00\r\n"
      "EL-Offset=0.00\r\n"
      "AZ-Precision=1.00\r\n"
      "EL-Precision=1.00\r\n"
      "AZ-Parkposition=180.00\r\n"
      "EL-Parkposition=45.00\r\n"
      "QTH-Lat.=46.7292\r\n"
      "QTH-Lon.=-11.6250\r\n"
      "CassiopeiaRec.=23:23:00\r\n"
      "CassiopeiaDec.=58:49.00\r\n"
      "CygnusRec.=19:59:00\r\n"
      "\r\n"
      "[Other]\r\n"
      "AZ-Offset=not ours\r\n";
  EXPECT_EQ(ReadBytes(Path()), expected);

  // A second save of the same settings changes nothing more.
  SaveStationSettings(Path(), state);
  // Now that all the keys are present, a save must find each one and not append it again.
  EXPECT_EQ(ReadBytes(Path()), expected);
}

// An old Macintosh file (lines end in CR alone) keeps its station: it was read as
// one long line, and the station silently took the defaults. A save keeps the CRs.
TEST_F(SettingsTest, OldMacintoshFileKeepsItsStation) {
  WriteBytes(Path(), "[Other]\rKeep=me\r[Zentavor ABS]\rAZ-Offset=3\rLPT-Port=LPT2\r");
  StationState state;
  ASSERT_TRUE(LoadStationSettings(Path(), state).LptChosen);
  EXPECT_EQ(state.AzOffset, 3);
  EXPECT_EQ(state.LptPort, 2);
  SaveStationSettings(Path(), state);
  const std::string after = ReadBytes(Path());
  // The keys that the save adds must end in CR too; a single LF would leave the file with mixed
  // line ends.
  EXPECT_EQ(after.find('\n'), std::string::npos) << after;
  // With a start of 0, rfind can only match at the beginning, so this tests how the text starts.
  // The keys missing from the old file follow after it and are not compared here.
  EXPECT_EQ(after.rfind("[Other]\rKeep=me\r[Zentavor ABS]\rAZ-Offset=3.00\rLPT-Port=LPT2\r", 0), 0u) << after;
}

TEST_F(SettingsTest, SaveIntoAFolderThatCannotBeWrittenNamesTheFullPath) {
  WriteBytes(folder.File("plain"), "x");
  // Two ways for the folder to be unusable: "gone" does not exist, and "plain" is a regular file,
  // so no file can be created beneath it.
  for (const std::string& directory : {folder.File("gone"), folder.File("plain")}) {
    const std::string path = SettingsFilePath(directory);
    StationState state;
    try {
      SaveStationSettings(path, state);
      // Reached only if the save returned normally, which would mean that a lost save went
      // unreported.
      ADD_FAILURE() << "no error for " << path;
    } catch (const IniWriteError& e) {
      EXPECT_STREQ(e.what(), ("Unable to write to " + directory + "/ZentavorABS.ini").c_str());
    }
  }
}

// A save that fails part-way: the file-size limit stops the growing temporary file
// in the middle of the station section. The settings file is exactly as before the
// save (or still missing), no temporary file is left, and the error names the path
// and the step. Runs in a child process so the limit touches nothing else.
TEST_F(SettingsTest, SaveThatFailsPartWayLeavesTheFileAsItWas) {
  StationState state;
  LoadStationSettings(Path(), state);
  const rlim_t limit = 150;
  // Guards the test itself: if the text ever fitted within the limit, the save would succeed and
  // nothing would be tested.
  ASSERT_LT(limit, std::string(kDefaultFileText).size());

  struct Case {
    const char* name;
    std::optional<std::string> before;  // nothing: no file
  };
  const Case cases[] = {
      {"no file yet", std::nullopt},
      {"an older file", std::string("; mine\n[Zentavor ABS]\nLPT-Port=LPT2\nAZ-Offset=3.00\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous row left, so that "no file yet" and "an older file" each begin from
    // a known folder.
    std::filesystem::remove(Path());
    if (c.before) WriteBytes(Path(), *c.before);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on every path. Returning would let it run on as a second copy
    // of the test program and destroy the fixture whose folder the parent still needs.
    if (child == 0) {
      // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
      // signal ignored, the write fails with an error instead and the save gets to handle it.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit rl{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(3);
      try {
        SaveStationSettings(Path(), state);
      } catch (const IniWriteError& e) {
        const bool named = std::string(e.what()) == "Unable to write to " + Path();
        // The message shown by what() carries only the path; the step that failed is found in
        // Reason().
        const bool step = e.Reason().find("writing the temporary file") != std::string::npos;
        ::_exit(named && step ? 0 : 2);
      } catch (...) {
        ::_exit(4);
      }
      ::_exit(1);  // no error at all
    }
    int status = 0;
    // The parent has to wait for the child to finish before it looks at the folder, or it could
    // see a save still under way.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so this must hold before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: wrong text, 3: no limit, 4: other error";

    if (c.before) {
      EXPECT_EQ(ReadBytes(Path()), *c.before);
      // The settings file must be the only entry, which shows that the temporary file was removed.
      EXPECT_EQ(folder.Entries(), std::vector<std::string>{"ZentavorABS.ini"});
    } else {
      EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
    }
  }
}

TEST_F(SettingsTest, UnreadableFileIsReportedAndNotReplaced) {
  // A directory in the file's place cannot be read as a file by any user, whereas removed read
  // permission would not stop a test run as root.
  std::filesystem::create_directory(Path());
  StationState state;
  const StationLoadResult result = LoadStationSettings(Path(), state);
  EXPECT_NE(result.ReadProblem, "");
  EXPECT_EQ(state.AzPulsesPer360, 360);  // defaults were taken
  EXPECT_THROW(SaveStationSettings(Path(), state), IniWriteError);
  // The failed save must leave the thing at that path alone and not delete it to make room.
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

TEST_F(SettingsTest, InterfaceSectionChoosesThePortBackend) {
  struct Case {
    const char* text;
    const char* driver;
    const char* lpt1;
    const char* lpt2;
  };
  // An empty Driver means "auto", the same as a missing one. Names match in any case, and spaces
  // around a value are dropped while those inside stay, as in "/dev/pp 3". In the last row Driver
  // stands in the station section, where it has no effect.
  const Case cases[] = {
      {"", "auto", "/dev/parport0", "/dev/parport1"},
      {"[interface]\ndriver=simulator\n", "simulator", "/dev/parport0", "/dev/parport1"},
      {"[Interface]\nDriver=\nLPT1-Device=/dev/parport2\nlpt2-device = /dev/pp 3 \n", "auto", "/dev/parport2",
       "/dev/pp 3"},
      {"[Zentavor ABS]\nDriver=direct\n", "auto", "/dev/parport0", "/dev/parport1"},
  };
  for (const Case& c : cases) {
    // Replaces the previous row's file, so no key carries over.
    WriteBytes(Path(), c.text);
    const PortInterfaceSettings s = LoadPortInterfaceSettings(IniFile::Load(Path()));
    EXPECT_EQ(s.Driver, c.driver) << c.text;
    EXPECT_EQ(s.Lpt1Device, c.lpt1) << c.text;
    EXPECT_EQ(s.Lpt2Device, c.lpt2) << c.text;
  }
}

}  // namespace
}  // namespace zabs
