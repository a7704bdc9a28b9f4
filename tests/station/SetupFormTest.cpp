// SPDX-License-Identifier: GPL-3.0-or-later
// The Set-up page: its fields judged by the rules of the Config commands that set
// them alone, and what it takes sent through those commands of a real core.

#include "station/SetupForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CoreFixture.h"
#include "settings/StationPresence.h"

namespace zabs {
namespace {

TEST(SetupFieldRules, EachFieldIsJudgedAsItsCommandJudgesIt) {
  struct Case {
    const char* kind;  // "number", "locator", "pulses"
    NumericPrompt which;
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"number", NumericPrompt::AzOffset, "15", true},
      {"number", NumericPrompt::AzOffset, "-15.01", false},
      {"number", NumericPrompt::ElOffset, "1,5", false},  // a decimal comma
      {"number", NumericPrompt::Latitude, "-90", true},
      {"number", NumericPrompt::Latitude, "90.5", false},
      {"number", NumericPrompt::Longitude, "359.9", true},  // the locator's west longitudes
      {"number", NumericPrompt::Longitude, "-180.1", false},
      {"number", NumericPrompt::AzParkPosition, "", false},
      {"number", NumericPrompt::ElParkPosition, "90", true},
      {"number", NumericPrompt::AzPrecision, "10.5", false},
      {"number", NumericPrompt::ElPrecision, "0", true},
      {"locator", NumericPrompt::Latitude, "jo62qm", true},
      {"locator", NumericPrompt::Latitude, "JO62Q", false},
      {"locator", NumericPrompt::Latitude, "JO62QMA", false},
      {"locator", NumericPrompt::Latitude, "", false},
      {"pulses", NumericPrompt::Latitude, "1024", true},
      {"pulses", NumericPrompt::Latitude, "  360", true},  // as the dialog fills it
      {"pulses", NumericPrompt::Latitude, "0", false},
      {"pulses", NumericPrompt::Latitude, "", false},
      {"pulses", NumericPrompt::Latitude, "   ", false},
      {"pulses", NumericPrompt::Latitude, "-360", false},  // none of these can be typed there
      {"pulses", NumericPrompt::Latitude, "3.5", false},
      {"pulses", NumericPrompt::Latitude, "1e3", false},
      {"pulses", NumericPrompt::Latitude, "36 0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " \"" + c.text + "\"");
    const std::string kind = c.kind;
    const bool accepted = kind == "number"    ? SetupNumberAccepted(c.which, c.text)
                          : kind == "locator" ? SetupLocatorAccepted(c.text)
                                              : SetupPulsesAccepted(c.text);
    EXPECT_EQ(accepted, c.accepted);
  }
}

TEST(SetupFieldRules, RangesBesideTheFieldsComeFromThePrompts) {
  EXPECT_EQ(SetupRangeText(NumericPrompt::AzOffset), "degrees, -15 to 15");
  EXPECT_EQ(SetupRangeText(NumericPrompt::Latitude), "degrees, -90 to 90, north +");
  EXPECT_EQ(SetupRangeText(NumericPrompt::Longitude), "degrees, -180 to 360, west +");
  EXPECT_EQ(SetupRangeText(NumericPrompt::ElPrecision), "degrees, 0 to 10");
}

class SetupFormTest : public test::CoreFixture {
 protected:
  // The page as the window fills it, the edits, one apply; what was refused.
  std::vector<SetupField> ApplyEdits(const std::function<void(SetupForm&)>& edit) {
    form = std::make_unique<SetupForm>(SetupValuesOf(*core));
    edit(*form);
    const std::vector<SetupField> refused = ApplySetupPlan(*core, form->Plan());
    form->Applied(SetupValuesOf(*core), refused);
    return refused;
  }
  std::unique_ptr<SetupForm> form;
};

TEST_F(SetupFormTest, APageLeftAsFilledSendsNothing) {
  // A place from a locator has more decimals than the latitude prompt's text.
  ASSERT_TRUE(core->ApplyLocator("JO62QM").Accepted);
  const StationState before = State();
  SetupForm page(SetupValuesOf(*core));
  const SetupPlan plan = page.Plan();
  EXPECT_FALSE(plan.Port);
  EXPECT_TRUE(plan.Encoders.empty());
  EXPECT_TRUE(plan.Numbers.empty());
  EXPECT_FALSE(plan.Locator);
  EXPECT_TRUE(plan.Refused.empty());
  EXPECT_TRUE(ApplySetupPlan(*core, plan).empty());
  EXPECT_EQ(State().QthLatitude, before.QthLatitude);
  EXPECT_EQ(State().QthLongitude, before.QthLongitude);
}

TEST_F(SetupFormTest, ALocatorFillsThePlaceAndIsSentInsteadOfIt) {
  SetupForm page(SetupValuesOf(*core));
  page.SetNumber(NumericPrompt::Latitude, "10");  // typed first, then the locator
  page.SetLocator("jo62qm");
  EXPECT_EQ(page.Values().Numbers[static_cast<std::size_t>(NumericPrompt::Latitude)], "52.5208");
  EXPECT_EQ(page.Values().Numbers[static_cast<std::size_t>(NumericPrompt::Longitude)], "346.6250");
  const SetupPlan plan = page.Plan();
  ASSERT_TRUE(plan.Locator);
  EXPECT_TRUE(plan.Numbers.empty());
  ApplySetupPlan(*core, plan);
  EXPECT_NEAR(State().QthLatitude, 52.520833, 1e-6);  // the centre itself, not its text
  EXPECT_EQ(core->LocatorText(), "JO62QM");

  // A latitude typed after the locator: the numbers count, the locator is not sent.
  SetupForm again(SetupValuesOf(*core));
  again.SetLocator("IO91WM");
  again.SetNumber(NumericPrompt::Latitude, "51.5");
  const SetupPlan byHand = again.Plan();
  EXPECT_FALSE(byHand.Locator);
  ASSERT_EQ(byHand.Numbers.size(), 2u);  // the latitude typed, the longitude the locator filled
  ApplySetupPlan(*core, byHand);
  EXPECT_EQ(State().QthLatitude, 51.5);
  EXPECT_EQ(State().QthLongitude, 0.125);
}

TEST_F(SetupFormTest, EveryFieldGoesThroughItsCommand) {
  const auto refused = ApplyEdits([](SetupForm& page) {
    page.SetPort(2);
    page.SetEncoder(EncoderAxis::Az, SetupEncoder{EncoderCode::Binary, "1024", true, " 7"});
    page.SetEncoder(EncoderAxis::El, SetupEncoder{EncoderCode::GrayExcess, "  360", false, "12"});
    page.SetNumber(NumericPrompt::AzPrecision, "0.5");
    page.SetNumber(NumericPrompt::ElPrecision, "2");
    page.SetNumber(NumericPrompt::AzOffset, "-3.25");
    page.SetNumber(NumericPrompt::ElOffset, "1");
    page.SetNumber(NumericPrompt::AzParkPosition, "90");
    page.SetNumber(NumericPrompt::ElParkPosition, "10");
    page.SetNumber(NumericPrompt::Latitude, "-33.9");
    page.SetNumber(NumericPrompt::Longitude, "-18.4");
  });
  EXPECT_TRUE(refused.empty());
  const StationState& st = State();
  EXPECT_EQ(View().Port, 2);
  EXPECT_EQ(st.AzCode, EncoderCode::Binary);
  EXPECT_EQ(st.AzPulsesPer360, 1024);
  EXPECT_TRUE(st.AzInverse);
  EXPECT_EQ(st.AzExcessValue, 0);  // as the dialog leaves it for a code without excess
  EXPECT_EQ(st.ElCode, EncoderCode::GrayExcess);
  EXPECT_EQ(st.ElPulsesPer360, 360);
  EXPECT_EQ(st.ElExcessValue, 12);
  EXPECT_EQ(st.AzPrecision, 0.5);
  EXPECT_EQ(st.ElPrecision, 2);
  EXPECT_EQ(st.AzOffset, -3.25);
  EXPECT_EQ(st.ElOffset, 1);
  EXPECT_EQ(st.AzParkPosition, 90);
  EXPECT_EQ(st.ElParkPosition, 10);
  EXPECT_EQ(st.QthLatitude, -33.9);
  EXPECT_EQ(st.QthLongitude, -18.4);
  // The page shows the station as it is now; a second apply sends nothing.
  EXPECT_EQ(form->Values(), SetupValuesOf(*core));
  const SetupPlan second = form->Plan();
  EXPECT_TRUE(second.Numbers.empty() && second.Encoders.empty() && !second.Port);

  // The save sees it: the station is set.
  core->SaveSettings();
  EXPECT_TRUE(StationIsSet(SettingsPath()));
}

TEST_F(SetupFormTest, BadFieldsAreRefusedAndTheOthersTaken) {
  const StationState before = State();
  const auto refused = ApplyEdits([](SetupForm& page) {
    page.SetNumber(NumericPrompt::AzOffset, "16");
    page.SetNumber(NumericPrompt::ElOffset, "2.5");
    page.SetEncoder(EncoderAxis::El, SetupEncoder{EncoderCode::Bcd360, "0", true, " 0"});
    page.SetLocator("JO62");
  });
  std::vector<SetupField> sorted = refused;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted,
            (std::vector<SetupField>{SetupField::AzOffset, SetupField::Locator, SetupField::ElPulses}));
  EXPECT_EQ(State().AzOffset, before.AzOffset);
  EXPECT_EQ(State().ElOffset, 2.5);
  // The pulses refused, the code and direction of the same axis taken.
  EXPECT_EQ(State().ElPulsesPer360, before.ElPulsesPer360);
  EXPECT_EQ(State().ElCode, EncoderCode::Bcd360);
  EXPECT_TRUE(State().ElInverse);
  EXPECT_EQ(State().QthLatitude, before.QthLatitude);
  // The refused fields keep what was typed, and are refused again.
  EXPECT_EQ(form->Values().Numbers[static_cast<std::size_t>(NumericPrompt::AzOffset)], "16");
  EXPECT_EQ(form->Values().Numbers[static_cast<std::size_t>(NumericPrompt::ElOffset)],
            core->PromptDefault(NumericPrompt::ElOffset));
  EXPECT_EQ(form->Values().Encoders[1].Pulses, "0");
  EXPECT_EQ(form->Values().Locator, "JO62");
  EXPECT_EQ(form->Plan().Refused.size(), 3u);
}

// Pulses the encoder word cannot hold are refused, as in the encoder dialog.
TEST_F(SetupFormTest, PulsesBeyondTheEncoderWordAreRefused) {
  const StationState before = State();
  const auto refused = ApplyEdits([](SetupForm& page) {
    page.SetEncoder(EncoderAxis::Az, SetupEncoder{EncoderCode::Gray, "40000", false, " 0"});
    page.SetEncoder(EncoderAxis::El, SetupEncoder{EncoderCode::Gray, "1025", false, " 0"});
  });
  std::vector<SetupField> sorted = refused;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<SetupField>{SetupField::AzPulses, SetupField::ElPulses}));
  EXPECT_EQ(State().AzPulsesPer360, before.AzPulsesPer360);
  EXPECT_EQ(State().ElPulsesPer360, before.ElPulsesPer360);
  // The full words are taken.
  EXPECT_TRUE(ApplyEdits([](SetupForm& page) {
                page.SetEncoder(EncoderAxis::Az, SetupEncoder{EncoderCode::Gray, "32768", false, " 0"});
                page.SetEncoder(EncoderAxis::El, SetupEncoder{EncoderCode::Gray, "1024", false, " 0"});
              }).empty());
  EXPECT_EQ(State().AzPulsesPer360, 32768);
  EXPECT_EQ(State().ElPulsesPer360, 1024);
}

TEST_F(SetupFormTest, AnAxisWithoutCodeStaysSoUntilOneIsChosen) {
  test::WriteBytes(SettingsPath(), "[Zentavor ABS]\nAZ-Code=Morse\n");
  Make();
  ASSERT_FALSE(State().AzCode);
  const double pulses = State().AzPulsesPer360;
  const auto refused = ApplyEdits([](SetupForm& page) {
    SetupEncoder az = page.Values().Encoders[0];
    az.Reverse = true;  // no code chosen: nothing sent for the axis ...
    az.Pulses = "720";  // ... and its pulses refused, not dropped without a word
    page.SetEncoder(EncoderAxis::Az, az);
  });
  EXPECT_EQ(refused, std::vector<SetupField>{SetupField::AzPulses});
  EXPECT_FALSE(State().AzCode);
  EXPECT_FALSE(State().AzInverse);
  EXPECT_EQ(State().AzPulsesPer360, pulses);

  // The page keeps the refused pulses; once a code is chosen there, the axis takes
  // them with it.
  SetupEncoder az = form->Values().Encoders[0];
  EXPECT_EQ(az.Pulses, "720");
  az.Code = EncoderCode::Gray;
  az.Reverse = true;
  form->SetEncoder(EncoderAxis::Az, az);
  EXPECT_TRUE(ApplySetupPlan(*core, form->Plan()).empty());
  EXPECT_EQ(State().AzCode, EncoderCode::Gray);
  EXPECT_TRUE(State().AzInverse);
  EXPECT_EQ(State().AzPulsesPer360, 720);
}

}  // namespace
}  // namespace zabs
