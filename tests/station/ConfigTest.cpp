// SPDX-License-Identifier: GPL-3.0-or-later
// The Config menu through the station core: the configuration table's copy of the
// settings (taken when the menu opens, shown when the table opens, followed while it
// is open), the prompts, the locator entry, the port choice, the encoders, saving.

#include <gtest/gtest.h>

#include <filesystem>

#include "CoreFixture.h"

namespace zabs {
namespace {

// The port the core reads and writes: the address of its data register.
std::uint16_t PortInUse(StationCore& core, test::RecordingBus& bus) {
  bus.log.clear();
  core.ReadBackDataRegister();
  return bus.log.empty() ? 0 : bus.log.back().address;
}

using test::CoreFixture;

class ConfigTest : public CoreFixture {
 protected:
  std::string Value(CfgRow row) const { return View().ConfigValues[static_cast<std::size_t>(row)]; }
};

TEST_F(ConfigTest, TheTableShowsTheCopyOfTheLastMenuOpeningAndFollowsWhileOpen) {
  core->OpenConfigMenu();
  // A prompt while the table is closed goes into the copy; the table shows it, in the
  // table's own form, when it opens.
  EXPECT_TRUE(core->ApplyPrompt(NumericPrompt::AzOffset, "2.5").Accepted);
  EXPECT_EQ(Value(CfgRow::AzOffset), "");
  core->SetConfigTableOpen(true);
  EXPECT_EQ(Value(CfgRow::AzOffset), " 2.50");
  EXPECT_EQ(Value(CfgRow::AzPulsesPer360), "  360");
  EXPECT_EQ(View().ConfigPort, "1");

  // While it is open, an accepted entry shows in the prompt's own form.
  EXPECT_TRUE(core->ApplyPrompt(NumericPrompt::ElOffset, "1.5").Accepted);
  EXPECT_EQ(Value(CfgRow::ElOffset), "1.50");
  EXPECT_FALSE(core->ApplyPrompt(NumericPrompt::ElOffset, "15,5").Accepted);  // a decimal comma
  EXPECT_FALSE(core->ApplyPrompt(NumericPrompt::ElOffset, "16").Accepted);    // beyond the bounds
  EXPECT_EQ(Value(CfgRow::ElOffset), "1.50");
  EXPECT_EQ(State().ElOffset, 1.5);
  EXPECT_TRUE(core->ApplyLocator("jn58td").Accepted);
  EXPECT_EQ(core->LocatorText(), "JN58TD");
  EXPECT_EQ(Value(CfgRow::QthLatitude), "48.1458");
  EXPECT_EQ(Value(CfgRow::QthLongitude), "348.3750");
  core->ChoosePort(2);
  EXPECT_EQ(View().ConfigPort, "2");
  EXPECT_EQ(PortInUse(*core, bus), kLpt2Base);

  // Closed, then opened again without a new menu opening: the old copy.
  core->SetConfigTableOpen(false);
  core->ApplyPrompt(NumericPrompt::AzPrecision, "0.25");
  core->SetConfigTableOpen(true);
  // (Below half a step of the 360-pulse encoder: the row shows the half step used.)
  EXPECT_EQ(Value(CfgRow::AzPrecision), "0.25\u21920.5");
  EXPECT_EQ(Value(CfgRow::QthLatitude), "46.7292");  // the locator changed only the station
  core->OpenConfigMenu();
  core->SetConfigTableOpen(true);
  EXPECT_EQ(Value(CfgRow::QthLatitude), "48.1458");
}

TEST_F(ConfigTest, PromptDefaultsAndTheEncoders) {
  EXPECT_EQ(core->PromptDefault(NumericPrompt::Latitude), "46.7292");
  EXPECT_EQ(core->PromptDefault(NumericPrompt::AzParkPosition), "180.00");
  const EncoderDialogFill az = core->EncoderFill(EncoderAxis::Az);
  EXPECT_STREQ(az.GroupCaption, "AZ-Encoder");
  EXPECT_EQ(az.PulsesText, "  360");
  EXPECT_TRUE(core->ApplyEncoder("El-Encoder", {EncoderCode::Binary, true, "1024", "0"}));
  EXPECT_EQ(State().ElCode, EncoderCode::Binary);
  EXPECT_EQ(State().ElPulsesPer360, 1024.0);
  EXPECT_TRUE(State().ElInverse);
  EXPECT_FALSE(core->ApplyEncoder("Encoder", {EncoderCode::Gray, false, "1", "0"}));
}

// A tolerance below half an encoder step: the prompt takes it and a warning says
// that half a step is used; while tracking the status line says so and follows the
// tolerance and the encoder as they change.
TEST_F(ConfigTest, AToleranceBelowHalfAStepIsToldByThePromptAndTheStatusLine) {
  EXPECT_TRUE(core->ApplyPrompt(NumericPrompt::ElPrecision, "0.2").Accepted);
  EXPECT_DOUBLE_EQ(State().ElPrecision, 0.2);
  const std::vector<std::string> warned = {
      "warning: EL tolerance 0.2\u00B0 is below half an encoder step (360 pulses per 360\u00B0): pointing "
      "uses 0.5\u00B0."};
  EXPECT_EQ(events.notices, warned);
  EXPECT_EQ(View().Status, "Status = ok!");  // not tracking: nothing on the status line

  EXPECT_EQ(core->NetworkTarget(100, 20), RotErr::Ok);
  EXPECT_EQ(View().Status, "Status = EL tol. < half step: 0.5\u00B0");
  EXPECT_TRUE(core->ApplyPrompt(NumericPrompt::AzPrecision, "0.1").Accepted);
  EXPECT_EQ(View().Status, "Status = AZ+EL tol. < half step");
  EXPECT_TRUE(core->ApplyEncoder("AZ-Encoder", {EncoderCode::Gray, false, "32768", "0"}));
  EXPECT_EQ(View().Status, "Status = EL tol. < half step: 0.5\u00B0");
  EXPECT_TRUE(core->ApplyPrompt(NumericPrompt::ElPrecision, "0.5").Accepted);
  EXPECT_EQ(View().Status, "Status = tracking");
  EXPECT_EQ(events.notices.size(), 2u);  // 0.1 with 360 pulses; 0.5 is half a step exactly
}

TEST_F(ConfigTest, TheSettingsFileIsReadAtStartAndSavedWithThePortAsMarked) {
  test::WriteBytes(SettingsPath(),
                   "[Zentavor ABS]\nLPT-Port=LPT2\nInterval=30\nAZ-Offset=-1.50\n[Network]\nRotctld=1\n");
  Make();
  EXPECT_EQ(View().Port, 2);
  EXPECT_EQ(PortInUse(*core, bus), kLpt2Base);
  EXPECT_EQ(View().Interval, 30);
  EXPECT_TRUE(View().NetworkControl);
  EXPECT_EQ(State().AzOffset, -1.5);
  core->ChoosePort(1);
  core->SaveSettings();
  EXPECT_EQ(events.saves, 1);
  const std::string text = test::ReadBytes(SettingsPath());
  EXPECT_NE(text.find("LPT-Port=LPT1\n"), std::string::npos);
  EXPECT_NE(text.find("AZ-Offset=-1.50\n"), std::string::npos);
  core->SetNetworkControl(false);
  EXPECT_NE(test::ReadBytes(SettingsPath()).find("Rotctld=0"), std::string::npos);
  EXPECT_FALSE(View().NetworkControl);
}

TEST_F(ConfigTest, TheMotionDialogTakesItsValuesAtOnceAndSavesThem) {
  test::WriteBytes(SettingsPath(), "[Motion]\nStallSeconds=5\n[Zentavor ABS]\nInterval=30\n");
  Make();
  core->SetConfigTableOpen(true);
  EXPECT_EQ(View().ConfigMotion[0], "5");
  const MotionTexts typed = {"8", "0.5", "300", "0.5", "-180", "540", "0", "90", "50-59"};
  ASSERT_TRUE(core->ApplyMotion(typed).Accepted);
  EXPECT_EQ(core->Motion().ReversalMs, 300);
  EXPECT_EQ(core->Motion().MoveSeconds, QuietSchedule::Range(50, 59));
  EXPECT_EQ(View().ConfigMotion, typed);
  const std::string saved = test::ReadBytes(SettingsPath());
  EXPECT_NE(saved.find("StallSeconds=8\n"), std::string::npos);
  EXPECT_NE(saved.find("MoveSeconds=50-59\n"), std::string::npos);
  EXPECT_NE(saved.find("Interval=30\n"), std::string::npos);

  // A refused OK changes neither the guards, the table nor the file.
  MotionTexts bad = typed;
  bad[0] = "4";
  bad[2] = "0.5";
  const MotionEntryOutcome refused = core->ApplyMotion(bad);
  EXPECT_FALSE(refused.Accepted);
  EXPECT_EQ(refused.FirstBadField, 2u);
  EXPECT_EQ(core->Motion().StallSeconds, 8);
  EXPECT_EQ(View().ConfigMotion, typed);
  EXPECT_EQ(test::ReadBytes(SettingsPath()), saved);
}

// Numbers that are no numbers (decimal commas) are told at start, all in one message.
TEST_F(ConfigTest, UnusableNumbersAreToldOnceAtStart) {
  test::WriteBytes(SettingsPath(), "[Zentavor ABS]\nAZ-Offset=1,50\nQTH-Lat.=52,52\n");
  Make();
  ASSERT_EQ(events.notices.size(), 1u);
  EXPECT_EQ(events.notices[0],
            "warning: [Zentavor ABS] AZ-Offset=\"1,50\": not a number with a decimal point; 0 is used\n"
            "[Zentavor ABS] QTH-Lat.=\"52,52\": not a number with a decimal point; 0 is used");
  EXPECT_EQ(State().AzOffset, 0.0);
}

TEST_F(ConfigTest, AnUnreadableSettingsFileIsToldAtStart) {
  std::filesystem::remove(SettingsPath());
  ASSERT_TRUE(std::filesystem::create_directory(SettingsPath()));
  Make();
  ASSERT_EQ(events.notices.size(), 1u);
  EXPECT_EQ(events.notices[0].rfind("warning: ", 0), 0u);
  EXPECT_NE(events.notices[0].find(SettingsPath()), std::string::npos);
}

}  // namespace
}  // namespace zabs
