// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/WrapSideFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempFolder.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

TEST(WrapSideFile, WritesAndReadsBack) {
  TempFolder folder;
  const std::string path = folder.File("wrapside");
  for (const WrapRecord& record :
       {WrapRecord{370.5, 10.5}, WrapRecord{-0.25, 359.75}, WrapRecord{0.1 + 0.2, 0.1 + 0.2}}) {
    WriteWrapSide(path, record, 1797460800);
    const WrapSideRead read = ReadWrapSide(path);
    EXPECT_EQ(read.Record, record);
    EXPECT_EQ(read.Problem, "");
  }
  EXPECT_EQ(ReadBytes(path).find("UTC=1797460800\n") != std::string::npos, true);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"wrapside"}));  // no temporary file stays
}

TEST(WrapSideFile, DamageGivesNoRecord) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cut short", "[WrapSide]\nTravelAz=370.5\n"},
      {"cut inside a number", "[WrapSide]\nTravelAz=370.5\nReading=1"},
      {"not a number", "[WrapSide]\nTravelAz=abc\nReading=10.5\n"},
      {"not finite", "[WrapSide]\nTravelAz=1e999\nReading=10.5\n"},
      {"travel does not fit its reading", "[WrapSide]\nTravelAz=371\nReading=10.5\n"},
      {"another section", "[Other]\nTravelAz=370.5\nReading=10.5\n"},
      {"binary garbage", "\x01\xff\xfe[WrapSide\nTravelAz==\n"},
  };
  TempFolder folder;
  const std::string path = folder.File("wrapside");
  for (const Case& c : cases) {
    WriteBytes(path, c.text);
    const WrapSideRead read = ReadWrapSide(path);
    EXPECT_FALSE(read.Record.has_value()) << c.name;
    EXPECT_NE(read.Problem.find(path), std::string::npos) << c.name << ": " << read.Problem;

    // The tracker then decides from the reading alone: Unknown in the overlap.
    Mechanics m;
    m.AzOverlap = 90;
    WrapTracker tracker(m);
    tracker.Start(10.5, read.Record);
    EXPECT_EQ(tracker.State(), WrapState::Unknown) << c.name;
  }
}

TEST(WrapSideFile, MissingFileIsTheFirstRunAndAFolderIsAProblem) {
  TempFolder folder;
  const WrapSideRead missing = ReadWrapSide(folder.File("wrapside"));
  EXPECT_FALSE(missing.Record.has_value());
  EXPECT_EQ(missing.Problem, "");

  ASSERT_EQ(::mkdir(folder.File("dir").c_str(), 0700), 0);
  const WrapSideRead dir = ReadWrapSide(folder.File("dir"));
  EXPECT_FALSE(dir.Record.has_value());
  EXPECT_NE(dir.Problem, "");
  EXPECT_THROW(WriteWrapSide(folder.File("dir"), WrapRecord{10, 10}, 0), FileWriteError);
}

}  // namespace
}  // namespace zabs
