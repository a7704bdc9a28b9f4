// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/EncoderRules.h"

#include <gtest/gtest.h>

namespace zabs {
namespace {

StationState TwoAxes() {
  StationState state;
  state.AzCode = EncoderCode::GrayExcess;
  state.AzPulsesPer360 = 8192;
  state.AzExcessValue = 120;
  state.AzInverse = true;
  state.ElCode = EncoderCode::Bcd360;
  state.ElPulsesPer360 = 360;
  state.ElExcessValue = 0;
  state.ElInverse = false;
  return state;
}

TEST(EncoderDialog, FillShowsTheChosenAxis) {
  const StationState state = TwoAxes();
  const EncoderDialogFill az = FillEncoderDialog(EncoderAxis::Az, state);
  EXPECT_STREQ(az.GroupCaption, "AZ-Encoder");
  EXPECT_EQ(az.CheckedCode, EncoderCode::GrayExcess);
  EXPECT_TRUE(az.Reverse);
  EXPECT_EQ(az.PulsesText, " 8192");
  EXPECT_EQ(az.ExcessText, "  120");
  EXPECT_TRUE(az.ExcessEnabled);

  const EncoderDialogFill el = FillEncoderDialog(EncoderAxis::El, state);
  EXPECT_STREQ(el.GroupCaption, "El-Encoder");
  EXPECT_EQ(el.CheckedCode, EncoderCode::Bcd360);
  EXPECT_FALSE(el.Reverse);
  EXPECT_EQ(el.PulsesText, "  360");
  EXPECT_EQ(el.ExcessText, "    0");
  EXPECT_FALSE(el.ExcessEnabled);

  StationState noCode = state;
  noCode.ElCode = std::nullopt;
  const EncoderDialogFill none = FillEncoderDialog(EncoderAxis::El, noCode);
  EXPECT_EQ(none.CheckedCode, std::nullopt);  // the radio buttons stay as they were
  EXPECT_FALSE(none.ExcessEnabled);
}

TEST(EncoderDialog, NumberForm) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {360, "  360"},   {0, "    0"},         {8192, " 8192"},
      {12345, "12345"}, {1234567, "1234567"}, {123456789012.0, "1234567890"},
      {-5, "   -5"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncoderNumberText(c.value), c.expected) << c.value;
}

TEST(EncoderDialog, KeyFilterPassesDigitsAndBackspaceOnly) {
  for (char32_t c = 0; c < 128; ++c) {
    const bool expected = (c >= U'0' && c <= U'9') || c == 8;
    EXPECT_EQ(EncoderFieldKeyAccepted(c), expected) << static_cast<unsigned>(c);
  }
  EXPECT_FALSE(EncoderFieldKeyAccepted(U'\u0661'));  // a digit of another script
}

TEST(EncoderDialog, ExitChecks) {
  struct Case {
    const char* text;
    const char* pulsesAfter;
    const char* excessAfter;
  };
  const Case cases[] = {
      {" 8192", " 8192", " 8192"}, {"0", "", "0"},  // 0 pulses is refused, 0 excess is fine
      {"    0", "", "    0"},      {"", "", ""},   {"12a", "", ""}, {"1,5", "", ""},
      {"-5", "-5", "-5"},  // only a paste can bring a sign; it is a number in full
      {"1e999", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PulsesFieldAfterExit(c.text), c.pulsesAfter) << "'" << c.text << "'";
    EXPECT_EQ(ExcessFieldAfterExit(c.text), c.excessAfter) << "'" << c.text << "'";
  }
}

TEST(EncoderDialog, ExcessFieldFollowsTheCode) {
  EXPECT_TRUE(ChooseEncoderCode(EncoderCode::GrayExcess).ExcessEnabled);
  EXPECT_EQ(ChooseEncoderCode(EncoderCode::GrayExcess).ExcessText, std::nullopt);
  for (EncoderCode code : {EncoderCode::Binary, EncoderCode::Gray, EncoderCode::Bcd360}) {
    const EncoderCodeChoice choice = ChooseEncoderCode(code);
    EXPECT_FALSE(choice.ExcessEnabled) << EncoderCodeName(code);
    EXPECT_EQ(choice.ExcessText, " 0") << EncoderCodeName(code);
  }
}

TEST(EncoderDialog, ApplyChangesOnlyTheAxisTheCaptionNames) {
  struct Case {
    const char* name;
    const char* caption;
    EncoderDialogValues values;
    bool changed;
    AxisCode azCode;
    double azPulses, azExcess;
    bool azInverse;
    AxisCode elCode;
    double elPulses, elExcess;
    bool elInverse;
  };
  const Case cases[] = {
      {"elevation only",
       "El-Encoder",
       {EncoderCode::Gray, true, " 1024", " 0"},
       true,
       EncoderCode::GrayExcess,
       8192,
       120,
       true,
       EncoderCode::Gray,
       1024,
       0,
       true},
      {"azimuth, Gray after Gray-Excess stores excess 0",
       "AZ-Encoder",
       {EncoderCode::Gray, false, " 8192", " 0"},
       true,
       EncoderCode::Gray,
       8192,
       0,
       false,
       EncoderCode::Bcd360,
       360,
       0,
       false},
      {"emptied pulses keep the old value, emptied excess gives 0",
       "AZ-Encoder",
       {EncoderCode::GrayExcess, true, "", ""},
       true,
       EncoderCode::GrayExcess,
       8192,
       0,
       true,
       EncoderCode::Bcd360,
       360,
       0,
       false},
      {"pulses 0 keeps the old value",
       "AZ-Encoder",
       {EncoderCode::Binary, true, "0", "7"},
       true,
       EncoderCode::Binary,
       8192,
       7,
       true,
       EncoderCode::Bcd360,
       360,
       0,
       false},
      {"the upper-case EL caption of the menu names no axis",
       "EL-Encoder",
       {EncoderCode::Binary, true, "99", "9"},
       false,
       EncoderCode::GrayExcess,
       8192,
       120,
       true,
       EncoderCode::Bcd360,
       360,
       0,
       false},
      {"azimuth pulses beyond the 15-bit word are refused",
       "AZ-Encoder",
       {EncoderCode::Binary, false, "1000000", "0"},
       false,
       EncoderCode::GrayExcess,
       8192,
       120,
       true,
       EncoderCode::Bcd360,
       360,
       0,
       false},
      {"elevation pulses beyond the 10-bit word are refused",
       "El-Encoder",
       {EncoderCode::Gray, false, "1025", "0"},
       false,
       EncoderCode::GrayExcess,
       8192,
       120,
       true,
       EncoderCode::Bcd360,
       360,
       0,
       false},
      {"excess that pushes the count beyond the word is refused",
       "El-Encoder",
       {EncoderCode::GrayExcess, false, "1000", "25"},
       false,
       EncoderCode::GrayExcess,
       8192,
       120,
       true,
       EncoderCode::Bcd360,
       360,
       0,
       false},
      {"the full word fits",
       "El-Encoder",
       {EncoderCode::GrayExcess, false, "1000", "24"},
       true,
       EncoderCode::GrayExcess,
       8192,
       120,
       true,
       EncoderCode::GrayExcess,
       1000,
       24,
       false},
      {"the default caption names no axis",
       "Encoder",
       {EncoderCode::Binary, true, "99", "9"},
       false,
       EncoderCode::GrayExcess,
       8192,
       120,
       true,
       EncoderCode::Bcd360,
       360,
       0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StationState state = TwoAxes();
    EXPECT_EQ(ApplyEncoderDialog(c.caption, c.values, state), c.changed);
    EXPECT_EQ(state.AzCode, c.azCode);
    EXPECT_EQ(state.AzPulsesPer360, c.azPulses);
    EXPECT_EQ(state.AzExcessValue, c.azExcess);
    EXPECT_EQ(state.AzInverse, c.azInverse);
    EXPECT_EQ(state.ElCode, c.elCode);
    EXPECT_EQ(state.ElPulsesPer360, c.elPulses);
    EXPECT_EQ(state.ElExcessValue, c.elExcess);
    EXPECT_EQ(state.ElInverse, c.elInverse);
  }
}

// What the encoder word cannot hold is told with the axis and the word's size.
TEST(EncoderDialog, WordProblems) {
  struct Case {
    EncoderAxis axis;
    AxisCode code;
    double pulses, excess;
    const char* problem;
  };
  const Case cases[] = {
      {EncoderAxis::Az, EncoderCode::Gray, 32768, 0, ""},
      {EncoderAxis::Az, EncoderCode::Gray, 32769, 0,
       "32769 pulses per 360\u00B0 do not fit the azimuth encoder word (15 bits, 32768 counts)"},
      {EncoderAxis::El, EncoderCode::Binary, 1000000, 0,
       "1000000 pulses per 360\u00B0 do not fit the elevation encoder word (10 bits, 1024 counts)"},
      {EncoderAxis::El, EncoderCode::Gray, 360, 5000, ""},  // excess only counts for its own code
      {EncoderAxis::El, EncoderCode::GrayExcess, 1000, 30,
       "pulses and excess value together (1030) do not fit the elevation encoder word (10 bits, 1024 "
       "counts)"},
      {EncoderAxis::Az, EncoderCode::GrayExcess, 360, -1,
       "pulses and excess value together (359) do not fit the azimuth encoder word (15 bits, 32768 counts)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncoderWordProblem(c.axis, c.code, c.pulses, c.excess), c.problem)
        << c.pulses << " " << c.excess;
  }
  // The dialog judges an emptied pulses field by the value it keeps.
  StationState state = TwoAxes();
  EXPECT_NE(EncoderDialogProblem("El-Encoder", {EncoderCode::GrayExcess, false, "", "700"}, state), "");
  EXPECT_EQ(EncoderDialogProblem("El-Encoder", {EncoderCode::GrayExcess, false, "", "600"}, state), "");
  EXPECT_EQ(EncoderDialogProblem("Encoder", {EncoderCode::Binary, false, "99999", "0"}, state), "");
}

TEST(EncoderDialog, AxisWithoutCodeGetsTheCheckedCodeOnApply) {
  StationState state = TwoAxes();
  state.AzCode = std::nullopt;
  // Right after start the dialog's radio buttons hold their starting state, "Gray".
  ApplyEncoderDialog("AZ-Encoder", {EncoderCode::Gray, false, " 8192", "  120"}, state);
  EXPECT_EQ(state.AzCode, EncoderCode::Gray);
}

}  // namespace
}  // namespace zabs
