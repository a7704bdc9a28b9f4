// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "common/NumberText.h"
#include "settings/CfgTable.h"
#include "CText.h"
#include "CommaLocale.h"

namespace zabs {
namespace {

// Checks the numeric setting prompts and the configuration table that shows the same settings. An
// entry is cut, parsed and held against its prompt's bounds; if accepted, ApplyPromptEntry writes
// it to the StationState and to the table's CfgSnapshot and returns the label and perhaps a note.
// A refused entry changes neither. The table tests then check how a snapshot is taken from a state
// and turned into one text per row.
TEST(NumericPrompt, EntriesAreJudgedByTheirFirstTenCharactersAndInclusiveBounds) {
  struct Case {
    NumericPrompt prompt;
    const char* typed;
    // Empty when the entry must be refused.
    std::optional<double> expected;
  };
  // The cut comes before the parsing. "1.2345678e1" loses its last digit and ends in a bare "e",
  // so it is refused, while "12.3456789e5" loses the whole exponent and passes as 12.3456789.
  // "2e1" is 20: too large for an offset, fine for a park position. Longitude reaches from -180 to
  // 360, so the same place can be typed as 348.375 or -11.625.
  const Case cases[] = {
      {NumericPrompt::AzOffset, "15", 15.0},
      {NumericPrompt::AzOffset, "-15", -15.0},
      {NumericPrompt::ElOffset, "15.001", std::nullopt},
      {NumericPrompt::ElOffset, "-15.001", std::nullopt},
      {NumericPrompt::AzOffset, "1,5", std::nullopt},
      {NumericPrompt::AzOffset, "", std::nullopt},
      {NumericPrompt::AzOffset, "1.5 ", std::nullopt},
      {NumericPrompt::AzOffset, "  1.5", 1.5},
      {NumericPrompt::AzOffset, "2e1", std::nullopt},
      {NumericPrompt::AzParkPosition, "2e1", 20.0},
      {NumericPrompt::AzParkPosition, "360", 360.0},
      {NumericPrompt::AzParkPosition, "-0.01", std::nullopt},
      {NumericPrompt::ElParkPosition, "90.01", std::nullopt},
      {NumericPrompt::Latitude, "12.3456789123", 12.3456789},
      {NumericPrompt::Latitude, "-90", -90.0},
      {NumericPrompt::Latitude, "90.0001", std::nullopt},
      // The cut can also turn a number into a non-number, or the other way round.
      {NumericPrompt::Latitude, "1.2345678e1", std::nullopt},
      {NumericPrompt::Latitude, "12.3456789e5", 12.3456789},
      {NumericPrompt::Latitude, "12.3456789x", 12.3456789},
      {NumericPrompt::Longitude, "348.375", 348.375},
      {NumericPrompt::Longitude, "-11.625", -11.625},
      {NumericPrompt::Longitude, "360.0001", std::nullopt},
      {NumericPrompt::Longitude, "-180.001", std::nullopt},
      {NumericPrompt::AzPrecision, "0", 0.0},
      {NumericPrompt::ElPrecision, "10", 10.0},
      {NumericPrompt::ElPrecision, "-0.5", std::nullopt},
      {NumericPrompt::AzPrecision, "1e999", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = AcceptPromptEntry(c.prompt, c.typed);
    // Both must agree before the values are compared, because the expected one is dereferenced
    // below.
    ASSERT_EQ(got.has_value(), c.expected.has_value())
        << NumericPromptFor(c.prompt).Caption << " '" << c.typed << "'";
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.expected) << c.typed;
    }
  }
}

TEST(NumericPrompt, EachPromptStoresIntoItsOwnSettingAndTableRowOnly) {
  for (const NumericPromptInfo& spec : NumericPrompts()) {
    SCOPED_TRACE(spec.Caption);
    StationState state;
    CfgSnapshot snapshot;
    // A marker outside the prompts' bounds: a row still holding it was not written.
    snapshot.Values.fill(-1000);
    // Half a unit above the lowest bound is inside the range and exact in binary. Cutting the text
    // to nine characters drops zeros only: -179.500000 becomes -179.5000.
    const double value = spec.Lowest + 0.5;
    const PromptOutcome outcome =
        ApplyPromptEntry(spec.Id, test::CFixed(value, 6).substr(0, 9), state, snapshot);
    ASSERT_TRUE(outcome.Accepted);
    EXPECT_DOUBLE_EQ(state.*spec.Field, value);
    for (const CfgRowInfo& row : CfgRows()) {
      const bool own = row.Row == spec.TableRow;
      // True when exactly the prompt's own row has lost the marker: a missing write fails here,
      // and so does a write to a foreign row.
      EXPECT_EQ(snapshot[row.Row] == -1000, !own) << row.Name;
      EXPECT_EQ(row.Field == spec.Field, own) << "prompt and table row name different settings";
    }
    // Every other setting of the record is untouched.
    for (const NumericPromptInfo& other : NumericPrompts()) {
      if (other.Id != spec.Id) {
        // Relies on these fields being 0 in a new StationState.
        EXPECT_EQ(state.*other.Field, 0) << other.Caption;
      }
    }
  }
}

TEST(NumericPrompt, LabelAndDefaultTextsUseThePromptsDecimals) {
  StationState state;
  CfgSnapshot snapshot;
  EXPECT_EQ(ApplyPromptEntry(NumericPrompt::AzOffset, "15", state, snapshot).LabelText, "15.00");
  EXPECT_EQ(ApplyPromptEntry(NumericPrompt::Longitude, "-11.625", state, snapshot).LabelText, "-11.6250");
  EXPECT_EQ(PromptDefaultText(NumericPrompt::AzOffset, state), "15.00");
  EXPECT_EQ(PromptDefaultText(NumericPrompt::Longitude, state), "-11.6250");
  state.AzParkPosition = -123456789.0;  // only the settings file can give this
  // With two decimals the text would be longer; it is cut to the ten characters an entry may have,
  // here the sign and nine digits.
  EXPECT_EQ(PromptDefaultText(NumericPrompt::AzParkPosition, state), "-123456789");
}

TEST(NumericPrompt, CancelStoresTheShownValueRoundedAndRefreshesTheCopy) {
  StationState state;
  state.AzOffset = 1.234;
  CfgSnapshot snapshot;
  // Cancel hands back the default text, which then passes through the same path as a typed entry.
  // So 1.234 is shown as "1.23" and stored as 1.23, losing its third decimal.
  const std::string shown = PromptDefaultText(NumericPrompt::AzOffset, state);
  EXPECT_EQ(shown, "1.23");
  const PromptOutcome outcome = ApplyPromptEntry(NumericPrompt::AzOffset, shown, state, snapshot);
  EXPECT_TRUE(outcome.Accepted);
  EXPECT_DOUBLE_EQ(state.AzOffset, 1.23);
  EXPECT_DOUBLE_EQ(snapshot[CfgRow::AzOffset], 1.23);
}

TEST(NumericPrompt, ValueOutsideTheBoundsFromTheFileIsRefusedAndKept) {
  StationState state;
  // Beyond the limit of 15, as a settings file may hold it. The default text offered is therefore
  // itself refused, and both copies keep 20.
  state.ElOffset = 20;
  CfgSnapshot snapshot;
  snapshot[CfgRow::ElOffset] = 20;
  const PromptOutcome outcome = ApplyPromptEntry(
      NumericPrompt::ElOffset, PromptDefaultText(NumericPrompt::ElOffset, state), state, snapshot);
  EXPECT_FALSE(outcome.Accepted);
  EXPECT_EQ(outcome.LabelText, "");
  EXPECT_EQ(state.ElOffset, 20);
  EXPECT_EQ(snapshot[CfgRow::ElOffset], 20);
}

// A tolerance below half a step of its axis's encoder is taken as typed; the
// outcome tells the operator that half a step is used, and the table's row shows it
// (with the table's copy of the pulses, the message with the encoder pointing reads).
TEST(NumericPrompt, AToleranceBelowHalfAnEncoderStepIsTakenAndSaidSo) {
  struct Case {
    NumericPrompt prompt;
    const char* typed;
    AxisCode code;
    double pulses;      // the station's and the table's copy
    const char* label;  // the table's value label
    const char* note;
  };
  // Half a step is 180 degrees divided by the pulses: 180/360 = 0.5 and 180/1024 = 0.176. Bcd360
  // counts whole degrees, so it gives 0.5 whatever the pulses say; 32768 pulses would give about
  // 0.005. A tolerance of exactly half a step, as 0.5 with 360 pulses, gets no arrow and no note.
  const Case cases[] = {
      {NumericPrompt::ElPrecision, "0.2", EncoderCode::Gray, 360, "0.20\u21920.5",
       "EL tolerance 0.2\u00B0 is below half an encoder step (360 pulses per 360\u00B0): pointing uses "
       "0.5\u00B0."},
      {NumericPrompt::AzPrecision, "0", EncoderCode::Binary, 1024, "0.00\u21920.176",
       "AZ tolerance 0\u00B0 is below half an encoder step (1024 pulses per 360\u00B0): pointing uses "
       "0.176\u00B0."},
      {NumericPrompt::AzPrecision, "0.2", EncoderCode::Bcd360, 32768, "0.20\u21920.5",
       "AZ tolerance 0.2\u00B0 is below half an encoder step (whole degrees): pointing uses 0.5\u00B0."},
      {NumericPrompt::ElPrecision, "0.5", EncoderCode::Gray, 360, "0.50", ""},
      {NumericPrompt::AzPrecision, "0.1", EncoderCode::Gray, 32768, "0.10", ""},
  };
  // The comma locale must not reach the label or the note, whose numbers keep the decimal point.
  test::CommaLocale german;
  ASSERT_TRUE(german.Active()) << test::kCommaLocaleMissing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StationState state;
    state.AzCode = state.ElCode = c.code;
    state.AzPulsesPer360 = state.ElPulsesPer360 = c.pulses;
    // Taken after the pulses are set, because the row's text is worked out from the snapshot's own
    // copy of them.
    CfgSnapshot snapshot = TakeCfgSnapshot(state);
    const PromptOutcome outcome = ApplyPromptEntry(c.prompt, c.typed, state, snapshot);
    ASSERT_TRUE(outcome.Accepted);
    // The typed value is stored unchanged; the half step appears in the texts alone.
    EXPECT_DOUBLE_EQ(state.*NumericPromptFor(c.prompt).Field, ParseStrictNumber(c.typed).value());
    EXPECT_EQ(outcome.LabelText, c.label);
    EXPECT_EQ(outcome.Note, c.note);
    // The table filled from its copy says the same.
    const auto texts = CfgValueTexts(snapshot, c.code, c.code);
    EXPECT_EQ(texts[static_cast<std::size_t>(NumericPromptFor(c.prompt).TableRow)], c.label);
  }
  // Other prompts never carry a note.
  StationState state;
  state.AzPulsesPer360 = 360;
  CfgSnapshot snapshot;
  // 0.1 would be below the half step of 0.5 at 360 pulses, but an offset is not a tolerance.
  EXPECT_EQ(ApplyPromptEntry(NumericPrompt::AzOffset, "0.1", state, snapshot).Note, "");
}

// Each tolerance row is judged with its own axis's pulses and code.
TEST(CfgTable, ToleranceRowsShowTheHalfStepUsed) {
  StationState state;
  state.AzPulsesPer360 = 32768;
  state.ElPulsesPer360 = 360;
  state.AzPrecision = state.ElPrecision = 0.25;
  // With 32768 pulses azimuth keeps 0.25, while elevation with 360 pulses is raised to 0.5.
  // Swapped axes would put the arrow in the wrong row.
  auto texts = CfgValueTexts(TakeCfgSnapshot(state), EncoderCode::Gray, EncoderCode::Gray);
  EXPECT_EQ(texts[static_cast<std::size_t>(CfgRow::AzPrecision)], "0.25");
  EXPECT_EQ(texts[static_cast<std::size_t>(CfgRow::ElPrecision)], "0.25\u21920.5");
  // Only the azimuth code changes, and that alone brings the half step of 0.5 into the azimuth
  // row.
  texts = CfgValueTexts(TakeCfgSnapshot(state), EncoderCode::Bcd360, EncoderCode::Gray);
  EXPECT_EQ(texts[static_cast<std::size_t>(CfgRow::AzPrecision)], "0.25\u21920.5");
}

TEST(NumericPrompt, TextsWithTheDegreeSignAndBlanks) {
  EXPECT_STREQ(NumericPromptFor(NumericPrompt::AzOffset).Prompt, "-15\xC2\xB0...+15\xC2\xB0");
  EXPECT_STREQ(NumericPromptFor(NumericPrompt::Latitude).Prompt, "North = +,   South = -");
  EXPECT_STREQ(NumericPromptFor(NumericPrompt::Longitude).Prompt, "West = +,   East = -");
  EXPECT_STREQ(NumericPromptFor(NumericPrompt::AzParkPosition).Caption, "Input Park-Azimut");
}

TEST(CfgTable, ValueTextsFollowEachRowsFormat) {
  struct Case {
    CfgRow row;
    double value;
    const char* expected;
  };
  // Short values are padded on the left to five characters. Long ones are cut after ten and not
  // rounded: -1234567.8910 becomes "-1234567.8", although rounding would give .9.
  const Case cases[] = {
      {CfgRow::AzPulsesPer360, 360, "  360"},
      {CfgRow::ElExcessValue, -5, "   -5"},
      {CfgRow::QthLongitude, -11.625, "-11.6250"},
      {CfgRow::QthLatitude, 46.7292, "46.7292"},
      {CfgRow::AzPrecision, 1, "1.00"},
      {CfgRow::AzOffset, 0, " 0.00"},
      {CfgRow::ElParkPosition, 45, "45.00"},
      {CfgRow::AzPulsesPer360, 123456789012.0, "1234567890"},
      {CfgRow::QthLongitude, -1234567.891, "-1234567.8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CfgValueText(c.row, c.value), c.expected) << CfgRowFor(c.row).Name;
  }
}

TEST(CfgTable, SnapshotTakesEachSettingIntoItsRow) {
  StationState state;
  for (const CfgRowInfo& row : CfgRows()) {
    // A different number for each row, so that two settings exchanged on the way into the snapshot
    // would show.
    state.*row.Field = 100 + static_cast<int>(row.Row);
  }
  const CfgSnapshot snapshot = TakeCfgSnapshot(state);
  const auto texts = CfgValueTexts(snapshot, EncoderCode::Gray, EncoderCode::Gray);
  for (const CfgRowInfo& row : CfgRows()) {
    EXPECT_EQ(snapshot[row.Row], 100 + static_cast<int>(row.Row)) << row.Name;
    EXPECT_EQ(texts[static_cast<std::size_t>(row.Row)], CfgValueText(row.Row, snapshot[row.Row]));
  }
  // Spot checks against the window's layout: first and last rows and the QTH pair.
  EXPECT_EQ(CfgRowFor(CfgRow::AzPulsesPer360).Field, &StationState::AzPulsesPer360);
  EXPECT_EQ(CfgRowFor(CfgRow::QthLongitude).Field, &StationState::QthLongitude);
  EXPECT_EQ(CfgRowFor(CfgRow::QthLatitude).Field, &StationState::QthLatitude);
  EXPECT_EQ(CfgRowFor(CfgRow::ElPrecision).Field, &StationState::ElPrecision);
}

TEST(CfgTable, PortTextFollowsTheCheckMarks) {
  // A check mark decides the text whatever was there before; with neither set, the earlier text
  // stays, even when it is empty.
  EXPECT_EQ(CfgPortText(true, false, ""), "1");
  EXPECT_EQ(CfgPortText(false, true, "1"), "2");
  EXPECT_EQ(CfgPortText(false, false, ""), "");
  EXPECT_EQ(CfgPortText(false, false, "2"), "2");
}

}  // namespace
}  // namespace zabs
