// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/StationPresence.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "settings/Settings.h"
#include "TempFolder.h"

namespace zabs {
namespace {

TEST(StationPresence, SetOnlyWhenTheFileHoldsThePlace) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    bool set;
  };
  const Case cases[] = {
      {"no file", nullptr, false},
      {"empty file", "", false},
      {"other sections only", "[Interface]\nDriver=simulator\n[Network]\nPort=4533\n", false},
      {"station section without the place", "[Zentavor ABS]\nLPT-Port=LPT2\nAZ-Puls/360=720\n", false},
      {"latitude only", "[Zentavor ABS]\nQTH-Lat.=52.5208\n", false},
      {"place in another section", "[Interface]\nQTH-Lat.=52.5208\nQTH-Lon.=346.5833\n", false},
      {"both keys", "[Zentavor ABS]\nQTH-Lat.=52.5208\nQTH-Lon.=346.5833\n", true},
      {"keys in other case", "[zentavor abs]\nqth-lat.=0\nqth-lon.=0\n", true},
      // Present counts, whatever the value: the load tells of a bad one.
      {"empty values", "[Zentavor ABS]\nQTH-Lat.=\nQTH-Lon.=\n", true},
      // The default place written out by a save at exit, or left in the example.
      {"the default place", "[Zentavor ABS]\nQTH-Lat.=46.7292\nQTH-Lon.=-11.6250\n", false},
      {"the default place, east as 0..360", "[Zentavor ABS]\nQTH-Lat.=46.7292\nQTH-Lon.=348.375\n", false},
      {"near the default place", "[Zentavor ABS]\nQTH-Lat.=46.7293\nQTH-Lon.=-11.6250\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    const std::string path = folder.File(kSettingsFileName);
    if (c.content) test::WriteBytes(path, c.content);
    EXPECT_EQ(StationIsSet(path), c.set);
  }
}

TEST(StationPresence, AFileThatCannotBeReadIsNotSet) {
  test::TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);  // a folder in the file's place
  EXPECT_FALSE(StationIsSet(path));
}

TEST(StationPresence, ANamedSettingsFileMustExistAndBeReadable) {
  test::TempFolder folder;
  const std::string file = folder.File("station.ini");
  const std::string missing = folder.File("missing.ini");
  const std::string folderInPlace = folder.File("folder.ini");
  test::WriteBytes(file, "");
  ASSERT_EQ(::mkdir(folderInPlace.c_str(), 0700), 0);
  EXPECT_EQ(SettingsFileUnusable(file), "");  // empty is fine: every key has its default
  EXPECT_EQ(SettingsFileUnusable(missing), "No settings file " + missing);
  EXPECT_EQ(SettingsFileUnusable(folderInPlace).rfind("Unable to read " + folderInPlace + ": ", 0), 0u)
      << SettingsFileUnusable(folderInPlace);
}

TEST(StationPresence, ASavedStationIsSet) {
  test::TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  test::WriteBytes(path, "[Interface]\nDriver=simulator\n");
  ASSERT_FALSE(StationIsSet(path));
  StationState station;
  station.QthLatitude = kDefaultQthLatitude;
  station.QthLongitude = kDefaultQthLongitude;
  SaveStationSettings(path, station);
  EXPECT_FALSE(StationIsSet(path));  // a save of the default place
  station.QthLatitude = 52.5208;
  SaveStationSettings(path, station);
  EXPECT_TRUE(StationIsSet(path));
}

// The example settings file holds the default place: a forgotten edit says so.
TEST(StationPresence, TheExampleFileIsNoStation) {
  EXPECT_FALSE(StationIsSet(std::string(ZABS_SOURCE_DIR "/docs/zentavor.ini")));
}

TEST(StationPresence, CaptionNoteSaysWhenTheStationIsNotSet) {
  struct Case {
    const char* note;
    bool set;
    const char* expected;
  };
  const Case cases[] = {
      {"", true, ""},
      {"  [simulated rotator]", true, "  [simulated rotator]"},
      {"", false, "  [station not set]"},
      {"  [simulated rotator]", false, "  [simulated rotator, station not set]"},
      {"  [port not connected]", false, "  [port not connected, station not set]"},
      {"  odd", false, "  odd [station not set]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.note) + (c.set ? " set" : " not set"));
    EXPECT_EQ(CaptionNoteWithStation(c.note, c.set), c.expected);
  }
}

}  // namespace
}  // namespace zabs
