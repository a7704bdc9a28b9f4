// SPDX-License-Identifier: GPL-3.0-or-later
// What the station core hands the sky view: the state after each poll tick, the soft
// limits only when set, the DX station of the Config prompt and the window's place.

#include <gtest/gtest.h>

#include <string>

#include "CoreFixture.h"

namespace zabs {
namespace {

using SkyInputTest = test::CoreFixture;

TEST_F(SkyInputTest, TheInputFollowsThePollTickAndTheTarget) {
  SkyViewInput in = core->SkyInput();
  EXPECT_FALSE(in.AntennaKnown);  // no reading yet
  EXPECT_FALSE(in.TargetShown);
  EXPECT_EQ(events.ticks, 0);

  // The position must be on the encoder lines before the tick, because the tick is what reads them
  // and sets AntennaKnown.
  PutAntennaAt(123, 45);
  core->RunPollTick();
  EXPECT_EQ(events.ticks, 1);
  // The target needs no second tick to show up, but the input held in a local value does, so it is
  // fetched again after this call.
  core->NetworkTarget(150, 30);
  in = core->SkyInput();
  EXPECT_TRUE(in.AntennaKnown);
  EXPECT_EQ(in.Station.AzActual, 123.0);
  EXPECT_EQ(in.Station.ElActual, 45.0);
  EXPECT_TRUE(in.TargetShown);
  EXPECT_EQ(in.Station.AzTarget, 150.0);
  EXPECT_TRUE(in.Station.TrackingActive);
  EXPECT_EQ(in.Astronomy.Model, AstronomyModel::Classic);
}

TEST_F(SkyInputTest, SoftLimitsOnlyWhenOneIsSet) {
  struct Case {
    const char* motion;
    std::optional<AntennaLimits> limits;
  };
  // Limits equal to the full ranges, 0 to 360 and -90 to 90, count as none set. One differing key
  // is enough for all four to be handed over, the absent ones at those defaults: AzMax=450 alone
  // gives 0, 450, -90, 90.
  const Case cases[] = {
      {"AzMin=0\nAzMax=360\nElMin=-90\nElMax=90\n", std::nullopt},
      {"AzMax=450\n", AntennaLimits{0, 450, -90, 90}},
      {"ElMin=0\nElMax=85\n", AntennaLimits{0, 360, 0, 85}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motion);
    // The file has to be written before Make(), since the new core takes its limits from it at
    // start.
    test::WriteBytes(SettingsPath(), std::string("[Motion]\nStallSeconds=0\n") + c.motion);
    Make();
    EXPECT_EQ(core->SkyInput().Limits, c.limits);
  }
}

TEST_F(SkyInputTest, TheDxLocatorPromptTakesAProperLocatorOrNothing) {
  struct Case {
    const char* typed;
    bool accepted;
    const char* kept;
  };
  // The rows share one core and build on each other: both refused entries must leave FN42AA from
  // the second row. IO91WZ has the right length, but the last pair of letters ends at X. Blanks
  // around an entry are dropped and letters raised to capitals.
  const Case cases[] = {
      {"io91wm", true, "IO91WM"},
      {" FN42aa ", true, "FN42AA"},
      {"IO91W", false, "FN42AA"},
      {"IO91WZ", false, "FN42AA"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string before = test::ReadBytes(SettingsPath());
    EXPECT_EQ(core->ApplyDxLocator(c.typed), c.accepted);
    EXPECT_EQ(core->Eme().DxLocator, c.kept);
    EXPECT_EQ(core->SkyInput().Eme.DxLocator, c.kept);
    const std::string after = test::ReadBytes(SettingsPath());
    // An accepted entry is in the file at once, without SaveSettings; a refused one leaves the
    // file unchanged to the byte.
    if (c.accepted) {
      EXPECT_NE(after.find(std::string("[EME]\nDxLocator=") + c.kept + "\n"), std::string::npos);
    } else {
      EXPECT_EQ(after, before);
    }
  }
  Make();  // read back at the next start
  EXPECT_EQ(core->Eme().DxLocator, "");
}

TEST_F(SkyInputTest, TheWindowsPlaceIsReadAtStartAndSaved) {
  EXPECT_EQ(core->SkyViewPlace(), SkyViewGeometry{});
  test::WriteBytes(SettingsPath(),
                   "[Sky View]\nLeft=10\nTop=20\nWidth=800\nHeight=700\n[EME]\nDxLocator=bad\n");
  Make();
  EXPECT_EQ(core->SkyViewPlace(), (SkyViewGeometry{10, 20, 800, 700}));
  // The bad locator costs one notice and does not keep the window's place from being read.
  ASSERT_EQ(events.notices.size(), 1u);  // the unusable locator, named
  EXPECT_NE(events.notices[0].find("DxLocator"), std::string::npos);
  core->SaveSkyViewPlace({30, 40, 640, 500});
  EXPECT_NE(test::ReadBytes(SettingsPath()).find("[Sky View]\nLeft=30\nTop=40\nWidth=640\nHeight=500\n"),
            std::string::npos);
  Make();
  EXPECT_EQ(core->SkyViewPlace(), (SkyViewGeometry{30, 40, 640, 500}));
}

}  // namespace
}  // namespace zabs
