// SPDX-License-Identifier: GPL-3.0-or-later
// The clean-up of the temporary files that interrupted saves left behind. The
// durable replacement itself is tested through the settings file's writes
// (IniFileTest.cpp, SaveCrashTest.cpp).
#include "settings/FileReplacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "common/NumberText.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The process id of no process: Linux gives ids below its limit of 2^22.
constexpr pid_t kNoProcess = 4194304;

class StaleFileTest : public ::testing::Test {
 protected:
  std::string Settings() const { return folder.File("ZentavorABS.ini"); }
  // A file `name` whose last change lies `ageSeconds` back.
  void Make(const std::string& name, long ageSeconds = 0) {
    WriteBytes(folder.File(name), "partial save");
    const timespec times[2] = {{::time(nullptr) - ageSeconds, 0}, {::time(nullptr) - ageSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.File(name).c_str(), times, 0), 0);
  }
  static std::string Temp(pid_t pid, const std::string& counter = "1") {
    return ".ZentavorABS.ini.tmp-" + IntegerText(pid) + "-" + counter;
  }

  TempFolder folder;
};

TEST_F(StaleFileTest, RemovesOnlyItsOwnNamesWhoseSaveHasEnded) {
  ASSERT_EQ(::kill(kNoProcess, 0), -1);
  ASSERT_EQ(errno, ESRCH);
  const pid_t running = ::getpid();
  constexpr long kHours2 = 7200;
  WriteBytes(Settings(), "[A]\nk=1\n");
  struct Case {
    std::string name;
    long age;
    bool removed;
  };
  const std::string dead = IntegerText(kNoProcess);
  const Case cases[] = {
      {Temp(kNoProcess), 0, true},                // its save was killed
      {Temp(kNoProcess, "4294967295"), 0, true},  // the last counter
      {Temp(running), 0, false},                  // a save may be running
      {Temp(running, "2"), kHours2, true},        // unchanged for hours: the id was reused
      // Not this program's names.
      {".ZentavorABS.ini.tmp-" + dead, kHours2, false},
      {".ZentavorABS.ini.tmp-" + dead + "-", kHours2, false},
      {".ZentavorABS.ini.tmp-" + dead + "-1x", kHours2, false},
      {".ZentavorABS.ini.tmp-" + dead + "-1.bak", kHours2, false},
      {".ZentavorABS.ini.tmp--1", kHours2, false},
      {".ZentavorABS.ini.tmp-0-1", kHours2, false},  // 0 would ask about a process group
      {".ZentavorABS.ini.tmp-+7-1", kHours2, false},
      {".ZentavorABS.ini.tmp-0x10-1", kHours2, false},
      {".ZentavorABS.ini.tmp-99999999999-1", kHours2, false},
      {".zentavorabs.ini.tmp-" + dead + "-1", kHours2, false},
      {"ZentavorABS.ini.tmp-" + dead + "-1", kHours2, false},
      {".Other.ini.tmp-" + dead + "-1", kHours2, false},
      {"ZentavorABS.ini", kHours2, false},
  };
  for (const Case& c : cases) {
    if (c.name != "ZentavorABS.ini") Make(c.name, c.age);
  }
  // A folder and a link of the name, and a name in a folder below.
  std::filesystem::create_directory(folder.File(Temp(kNoProcess, "7")));
  std::filesystem::create_symlink("ZentavorABS.ini", folder.File(Temp(kNoProcess, "8")));
  std::filesystem::create_directory(folder.File("sub"));
  Make("sub/" + Temp(kNoProcess));

  const StaleFileCleanup result = RemoveStaleTemporaryFiles(Settings());
  EXPECT_EQ(result.Problems, std::vector<std::string>{});
  std::vector<std::string> removed;
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(folder.File(c.name)), !c.removed) << c.name;
    if (c.removed) removed.push_back(folder.File(c.name));
  }
  std::vector<std::string> reported = result.Removed;
  std::sort(reported.begin(), reported.end());
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(reported, removed);
  EXPECT_TRUE(std::filesystem::is_directory(folder.File(Temp(kNoProcess, "7"))));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File(Temp(kNoProcess, "8"))));
  EXPECT_TRUE(std::filesystem::exists(folder.File("sub/" + Temp(kNoProcess))));
  EXPECT_EQ(ReadBytes(Settings()), "[A]\nk=1\n");
}

// A save holds a lock on its temporary file; the lock tells a running save apart even
// where the process id says nothing (another machine sharing the folder, another
// container). A lock held through another open of the same process counts too.
TEST_F(StaleFileTest, LockedFileIsKeptWhateverItsNameSays) {
  Make(Temp(kNoProcess), 7200);
  const int fd = ::open(folder.File(Temp(kNoProcess)).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(RemoveStaleTemporaryFiles(Settings()).Removed, std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists(folder.File(Temp(kNoProcess))));
  ::close(fd);
  EXPECT_EQ(RemoveStaleTemporaryFiles(Settings()).Removed,
            std::vector<std::string>{folder.File(Temp(kNoProcess))});
}

TEST_F(StaleFileTest, LooksWhereTheSavesWrite) {
  // Through a link the saves write beside the file it points to, under its name.
  std::filesystem::create_directory(folder.File("real"));
  WriteBytes(folder.File("real/station.ini"), "[A]\n");
  std::filesystem::create_symlink("real/station.ini", Settings());
  Make("real/.station.ini.tmp-" + IntegerText(kNoProcess) + "-1");
  Make(Temp(kNoProcess));  // beside the link: not where its saves write
  EXPECT_EQ(RemoveStaleTemporaryFiles(Settings()).Removed,
            std::vector<std::string>{std::filesystem::canonical(folder.File("real")).string() +
                                     "/.station.ini.tmp-" + IntegerText(kNoProcess) + "-1"});
  EXPECT_TRUE(std::filesystem::exists(folder.File(Temp(kNoProcess))));
  // No folder: nothing to do and nothing to report.
  const StaleFileCleanup none = RemoveStaleTemporaryFiles(folder.File("gone/ZentavorABS.ini"));
  EXPECT_TRUE(none.Removed.empty());
  EXPECT_TRUE(none.Problems.empty());
}

}  // namespace
}  // namespace zabs
