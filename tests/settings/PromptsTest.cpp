// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/CfgTable.h"
#include "CText.h"

namespace zabs {
namespace {

TEST(NumericPrompt, EntriesAreJudgedByTheirFirstTenCharactersAndInclusiveBounds) {
  struct Case {
    NumericPrompt prompt;
    const char* typed;
    std::optional<double> expected;
  };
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
    snapshot.Values.fill(-1000);
    const double value = spec.Lowest + 0.5;
    const PromptOutcome outcome =
        ApplyPromptEntry(spec.Id, test::CFixed(value, 6).substr(0, 9), state, snapshot);
    ASSERT_TRUE(outcome.Accepted);
    EXPECT_DOUBLE_EQ(state.*spec.Field, value);
    for (const CfgRowInfo& row : CfgRows()) {
      const bool own = row.Row == spec.TableRow;
      EXPECT_EQ(snapshot[row.Row] == -1000, !own) << row.Name;
      EXPECT_EQ(row.Field == spec.Field, own) << "prompt and table row name different settings";
    }
    // Every other setting of the record is untouched.
    for (const NumericPromptInfo& other : NumericPrompts()) {
      if (other.Id != spec.Id) {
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
  EXPECT_EQ(PromptDefaultText(NumericPrompt::AzParkPosition, state), "-123456789");
}

TEST(NumericPrompt, CancelStoresTheShownValueRoundedAndRefreshesTheCopy) {
  StationState state;
  state.AzOffset = 1.234;
  CfgSnapshot snapshot;
  const std::string shown = PromptDefaultText(NumericPrompt::AzOffset, state);
  EXPECT_EQ(shown, "1.23");
  const PromptOutcome outcome = ApplyPromptEntry(NumericPrompt::AzOffset, shown, state, snapshot);
  EXPECT_TRUE(outcome.Accepted);
  EXPECT_DOUBLE_EQ(state.AzOffset, 1.23);
  EXPECT_DOUBLE_EQ(snapshot[CfgRow::AzOffset], 1.23);
}

TEST(NumericPrompt, ValueOutsideTheBoundsFromTheFileIsRefusedAndKept) {
  StationState state;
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
    state.*row.Field = 100 + static_cast<int>(row.Row);
  }
  const CfgSnapshot snapshot = TakeCfgSnapshot(state);
  const auto texts = CfgValueTexts(snapshot);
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
  EXPECT_EQ(CfgPortText(true, false, ""), "1");
  EXPECT_EQ(CfgPortText(false, true, "1"), "2");
  EXPECT_EQ(CfgPortText(false, false, ""), "");
  EXPECT_EQ(CfgPortText(false, false, "2"), "2");
}

}  // namespace
}  // namespace zabs
