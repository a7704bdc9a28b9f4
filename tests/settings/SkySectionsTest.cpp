// SPDX-License-Identifier: GPL-3.0-or-later
// The [EME] and [Sky View] sections of the settings file, the DX locator entry and
// the remembered window place on the screens there are now.

#include <gtest/gtest.h>

#include <cmath>

#include "CommaLocale.h"
#include "TempFolder.h"
#include "settings/EmeSection.h"
#include "settings/SkyViewSection.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

TEST(EmeSection, LoadTakesEachKeyOrItsDefault) {
  struct Case {
    const char* name;
    const char* fileText;
    const char* locator;
    double minElevation;
    const char* problemKey;  // the key the single problem names, or nullptr
  };
  const Case cases[] = {
      {"no section", "[Zentavor ABS]\nQTH-Lat.=46.7292\n", "", 5, nullptr},
      {"both keys, any case", "[eme]\ndxlocator = io91wm\nminelevation=12.5\n", "IO91WM", 12.5, nullptr},
      {"empty locator: no DX station", "[EME]\nDxLocator=\n", "", 5, nullptr},
      {"bounds included", "[EME]\nMinElevation=-5\n", "", -5, nullptr},
      {"upper bound included", "[EME]\nMinElevation=85\n", "", 85, nullptr},
      {"four characters: a grid square", "[EME]\nDxLocator=io91\n", "IO91", 5, nullptr},
      {"five characters", "[EME]\nDxLocator=IO91W\n", "", 5, "DxLocator"},
      {"field letter beyond R", "[EME]\nDxLocator=SS00AA\n", "", 5, "DxLocator"},
      {"sub-square letter beyond X", "[EME]\nDxLocator=IO91WY\n", "", 5, "DxLocator"},
      {"decimal comma", "[EME]\nMinElevation=2,5\n", "", 5, "MinElevation"},
      {"above 85", "[EME]\nMinElevation=90\n", "", 5, "MinElevation"},
      {"below -5", "[EME]\nMinElevation=-6\n", "", 5, "MinElevation"},
      {"not a number", "[EME]\nMinElevation=nan\n", "", 5, "MinElevation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.File("ZentavorABS.ini");
    WriteBytes(path, c.fileText);
    const EmeLoad load = LoadEmeSettings(path);
    EXPECT_EQ(load.Settings.DxLocator, c.locator);
    EXPECT_EQ(load.Settings.MinElevation, c.minElevation);
    if (c.problemKey) {
      ASSERT_EQ(load.Problems.size(), 1u);
      EXPECT_EQ(load.Problems[0].rfind(std::string("[EME] ") + c.problemKey + "=", 0), 0u)
          << load.Problems[0];
    } else {
      EXPECT_TRUE(load.Problems.empty()) << load.Problems.front();
    }
  }
}

TEST(EmeSection, SaveKeepsTheRestOfTheFileAndReadsBack) {
  test::CommaLocale german;
  ASSERT_TRUE(german.Active()) << test::kCommaLocaleMissing;
  TempFolder folder;
  const std::string path = folder.File("ZentavorABS.ini");
  WriteBytes(path, "; station\r\n[Zentavor ABS]\r\nQTH-Lat.=46.7292\r\n[EME]\r\nDxLocator=JO62QM\r\n");
  SaveEmeSettings(path, {"FN42KK", 2.5});
  EXPECT_EQ(
      ReadBytes(path),
      "; station\r\n[Zentavor ABS]\r\nQTH-Lat.=46.7292\r\n[EME]\r\nDxLocator=FN42KK\r\nMinElevation=2.5\r\n");
  const EmeLoad load = LoadEmeSettings(path);
  EXPECT_EQ(load.Settings, (EmeSettings{"FN42KK", 2.5}));
  // Removing the DX station leaves an empty locator, read back as none.
  SaveEmeSettings(path, {"", 5});
  EXPECT_EQ(LoadEmeSettings(path).Settings, (EmeSettings{"", 5}));
}

TEST(EmeSection, DxLocatorEntry) {
  struct Case {
    const char* typed;
    bool accepted;
    const char* locator;
    bool hasPosition;
  };
  const Case cases[] = {
      {"IO91WM", true, "IO91WM", true}, {" io91wm\t", true, "IO91WM", true}, {"", true, "", false},
      {"   ", true, "", false},         {"IO91", true, "IO91", true},  // the grid square EME exchanges give
      {" fn42 ", true, "FN42", true},   {"IO9", false, "", false},           {"IO9A", false, "", false},
      {"SS00", false, "", false},       {"IO91WMX", false, "", false},       {"IO9AWM", false, "", false},
      {"I O91WM", false, "", false},    {"\u00C4O91WM", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const DxLocatorOutcome o = AcceptDxLocatorEntry(c.typed);
    EXPECT_EQ(o.Accepted, c.accepted);
    EXPECT_EQ(o.Locator, c.locator);
    EXPECT_EQ(o.Position.has_value(), c.hasPosition);
  }
  // The centre of the sub-square, longitude west positive as the station's.
  const auto p = *AcceptDxLocatorEntry("io91wm").Position;
  EXPECT_NEAR(p.Latitude, 51.0 + 12.5 / 24.0, 1e-9);
  EXPECT_NEAR(p.Longitude, 0.125, 1e-9);
  EXPECT_NEAR(DxPosition({"FN42KK", 5})->Longitude, 71.125, 1e-9);
  // Four characters: the centre of the 2 x 1 degree square, either side of Greenwich.
  struct Square {
    const char* grid;
    double latitude, longitude;
  };
  const Square squares[] = {{"IO91", 51.5, 1.0},
                            {"FN42", 42.5, 71.0},
                            {"JO62", 52.5, 347.0},
                            {"AA00", -89.5, 179.0},
                            {"RR99", 89.5, 181.0}};
  for (const Square& q : squares) {
    SCOPED_TRACE(q.grid);
    const auto centre = *DxPosition({q.grid, 5});
    EXPECT_NEAR(centre.Latitude, q.latitude, 1e-9);
    EXPECT_NEAR(centre.Longitude, q.longitude, 1e-9);
  }
  EXPECT_FALSE(DxPosition({"", 5}).has_value());
}

TEST(SkySections, ExampleSettingsFileLoadsWithoutProblems) {
  const std::string example = ZABS_SOURCE_DIR "/docs/zentavor.ini";
  const EmeLoad eme = LoadEmeSettings(example);
  EXPECT_TRUE(eme.Problems.empty()) << eme.Problems.front();
  EXPECT_EQ(eme.Settings, (EmeSettings{"FN42KK", 5}));
  const SkyViewLoad view = LoadSkyViewGeometry(example);
  EXPECT_TRUE(view.Problems.empty()) << view.Problems.front();
  EXPECT_EQ(view.Geometry, SkyViewGeometry{});
}

TEST(SkyViewSection, LoadTakesEachKeyOrItsDefault) {
  const SkyViewGeometry d;
  struct Case {
    const char* name;
    const char* fileText;
    SkyViewGeometry want;
    std::size_t problems;
  };
  const Case cases[] = {
      {"no section", "[Zentavor ABS]\n", d, 0},
      {"all four", "[Sky View]\nLeft=-1200\nTop=30\nWidth=900\nHeight=700\n", {-1200, 30, 900, 700}, 0},
      {"smallest size", "[sky view]\nwidth=480\nheight=420\n", {d.Left, d.Top, 480, 420}, 0},
      {"too narrow and too low", "[Sky View]\nWidth=479\nHeight=419\n", d, 2},
      {"not whole numbers", "[Sky View]\nLeft=10.5\nTop=abc\n", d, 2},
      {"beyond 16 bits", "[Sky View]\nLeft=40000\nWidth=20000\n", d, 2},
      {"empty value", "[Sky View]\nHeight=\n", d, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.File("ZentavorABS.ini");
    WriteBytes(path, c.fileText);
    const SkyViewLoad load = LoadSkyViewGeometry(path);
    EXPECT_EQ(load.Geometry, c.want);
    EXPECT_EQ(load.Problems.size(), c.problems);
    for (const std::string& p : load.Problems) EXPECT_EQ(p.rfind("[Sky View] ", 0), 0u) << p;
  }
}

TEST(SkyViewSection, SaveWritesWholeNumbers) {
  TempFolder folder;
  const std::string path = folder.File("ZentavorABS.ini");
  WriteBytes(path, "[Zentavor ABS]\nLPT-Port=LPT1\n");
  SaveSkyViewGeometry(path, {-1200, 30, 900, 700});
  EXPECT_EQ(ReadBytes(path),
            "[Zentavor ABS]\nLPT-Port=LPT1\n\n[Sky View]\nLeft=-1200\nTop=30\nWidth=900\nHeight=700\n");
  EXPECT_EQ(LoadSkyViewGeometry(path).Geometry, (SkyViewGeometry{-1200, 30, 900, 700}));
}

TEST(SkyViewSection, FitOnTheScreensThereAreNow) {
  const ScreenArea laptop{0, 0, 1366, 738};
  const ScreenArea left{-1920, 0, 1920, 1050};
  struct Case {
    const char* name;
    SkyViewGeometry saved;
    std::vector<ScreenArea> screens;
    SkyViewGeometry want;
  };
  const Case cases[] = {
      {"on the screen: as it is", {160, 40, 720, 600}, {laptop}, {160, 40, 720, 600}},
      {"on the second screen: as it is", {-1500, 100, 900, 700}, {laptop, left}, {-1500, 100, 900, 700}},
      {"second screen gone: default place on the first",
       {-1500, 100, 900, 700},
       {laptop},
       {160, 6, 900, 700}},
      {"larger than the screen: cut", {0, 0, 2000, 1500}, {laptop}, {0, 0, 1366, 738 - 32}},
      {"hanging off the right: moved in",
       {1000, 200, 720, 600},
       {laptop},
       {1366 - 720, 738 - 32 - 600, 720, 600}},
      {"title above the screen: moved down", {100, -20, 720, 600}, {laptop}, {100, 0, 720, 600}},
      {"no screens known: as it is", {-5000, -5000, 720, 600}, {}, {-5000, -5000, 720, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitOnScreens(c.saved, c.screens), c.want);
  }
}

}  // namespace
}  // namespace zabs
