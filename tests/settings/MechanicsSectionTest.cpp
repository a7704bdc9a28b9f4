// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/MechanicsSection.h"

#include <gtest/gtest.h>

#include <functional>

#include "TempFolder.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Checks that the [Mechanics] section of the settings file is read, judged and written back. Load
// cases go through LoadText, which puts the text into a temporary file and loads it; the result is
// compared with defaults changed by With, so a case names just the fields that differ. A bad value
// falls back to its default and adds one problem text, while the other keys keep what the file
// gave them.
Mechanics With(const std::function<void(Mechanics&)>& set) {
  Mechanics m;
  set(m);
  return m;
}

MechanicsLoad LoadText(const std::string& text) {
  TempFolder folder;
  const std::string path = folder.File("zabs.ini");
  WriteBytes(path, text);
  return LoadMechanicsSettings(path);
}

TEST(MechanicsSection, LoadTakesEachKeyOrItsDefault) {
  struct Case {
    const char* name;
    const char* fileText;
    Mechanics expected;
    std::vector<std::string> problemKeys;
  };
  const Case cases[] = {
      {"no section: the straight scale", "[Zentavor ABS]\nAZ-Precision=1.00\n", Mechanics{}, {}},
      {"every key",
       "[Mechanics]\nAzStop=180\nAzOverlap=90\nFlip=1\nHorizonMask=0:3, 90:10.5,200:-2\n"
       "KeepOut=350-10:0-30; 100 - 120:-5--1\n",
       With([](Mechanics& m) {
         // Blanks around separators are allowed. In "-5--1" the middle dash separates and the next
         // one is a sign, giving -5 to -1. The azimuth range 350-10 runs through north and is
         // valid, whereas an elevation range written backwards, such as 30-5, is refused.
         m.AzStop = 180;
         m.AzOverlap = 90;
         m.Flip = true;
         m.HorizonMask = {{0, 3}, {90, 10.5}, {200, -2}};
         m.KeepOut = {{350, 10, 0, 30}, {100, 120, -5, -1}};
       }),
       {}},
      {"empty mask and zones", "[Mechanics]\nHorizonMask=\nKeepOut=\n", Mechanics{}, {}},
      {"bad values take their defaults",
       "[Mechanics]\nAzStop=400\nAzOverlap=-1\nFlip=2\nHorizonMask=0:3,90\nKeepOut=10-20:30-5\n",
       Mechanics{},
       {"AzStop", "AzOverlap", "Flip", "HorizonMask", "KeepOut"}},
      {"a decimal comma and stray text",
       "[Mechanics]\nAzStop=12,5\nAzOverlap=90deg\nKeepOut=10-20:0-5;\n",
       Mechanics{},
       {"AzStop", "AzOverlap", "KeepOut"}},
      {"one bad key leaves the others",
       "[Mechanics]\nAzOverlap=45\nHorizonMask=0:95\nKeepOut=370-10:0-5\n",
       With([](Mechanics& m) { m.AzOverlap = 45; }),
       {"HorizonMask", "KeepOut"}},
  };
  for (const Case& c : cases) {
    const MechanicsLoad load = LoadText(c.fileText);
    EXPECT_EQ(load.Settings, c.expected) << c.name;
    // Must stop here on a mismatch, because the loop below indexes Problems by the expected keys.
    ASSERT_EQ(load.Problems.size(), c.problemKeys.size()) << c.name;
    for (std::size_t i = 0; i < c.problemKeys.size(); ++i) {
      // rfind with position 0 matches at the start only, so this asks whether the problem begins
      // with the section, the key and the opening quote.
      EXPECT_EQ(load.Problems[i].rfind("[Mechanics] " + c.problemKeys[i] + "=\"", 0), 0u)
          << c.name << ": " << load.Problems[i];
    }
  }
  EXPECT_EQ(LoadText("[Mechanics]\nAzOverlap=270\n").Problems,
            (std::vector<std::string>{"[Mechanics] AzOverlap=\"270\": degrees from 0 to 180"}));
}

TEST(MechanicsSection, SaveReadsBackAndKeepsOtherLines) {
  TempFolder folder;
  const std::string path = folder.File("zabs.ini");
  WriteBytes(path, "[Zentavor ABS]\nAZ-Precision=1.00\n\n[Mechanics]\n; my rotator\nAzStop=0\n");
  const Mechanics saved = With([](Mechanics& m) {
    m.AzStop = 180;
    m.AzOverlap = 22.5;
    m.Flip = true;
    m.HorizonMask = {{0, 3}, {123.25, -1.5}};
    m.KeepOut = {{350, 10, -5, 30}};
  });
  SaveMechanicsSettings(path, saved);
  // AzStop is replaced where it stood and the comment line stays; the keys the section lacked
  // follow at its end.
  EXPECT_EQ(
      ReadBytes(path),
      "[Zentavor ABS]\nAZ-Precision=1.00\n\n[Mechanics]\n; my rotator\nAzStop=180\nAzOverlap=22.5\nFlip=1\n"
      "HorizonMask=0:3,123.25:-1.5\nKeepOut=350-10:-5-30\n");
  const MechanicsLoad load = LoadMechanicsSettings(path);
  EXPECT_TRUE(load.Problems.empty());
  EXPECT_EQ(load.Settings, saved);

  // Defaults saved over a filled section must also undo the mask and zones written before, or the
  // old ones would load again.
  SaveMechanicsSettings(path, Mechanics{});
  EXPECT_EQ(LoadMechanicsSettings(path).Settings, Mechanics{});
}

}  // namespace
}  // namespace zabs
