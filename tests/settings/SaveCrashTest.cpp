// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment (power cut, SIGKILL, out-of-memory killer) leaves the
// settings file as it was before the save or as the save meant it, never a mix of
// the two, and every other byte of the file as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "common/NumberText.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Two stations that differ in every one of the 22 keys, so any mix shows.
StationState StationA() {
  StationState s;
  s.LptPort = 1;
  s.AzPulsesPer360 = 360;
  s.ElPulsesPer360 = 360;
  s.AzExcessValue = 0;
  s.ElExcessValue = 0;
  s.AzInverse = false;
  s.ElInverse = false;
  s.AzCode = EncoderCode::Gray;
  s.ElCode = EncoderCode::Gray;
  s.AzOffset = 1;
  s.ElOffset = 1;
  s.AzPrecision = 1;
  s.ElPrecision = 1;
  s.AzParkPosition = 180;
  s.ElParkPosition = 45;
  s.QthLatitude = 46.7292;
  s.QthLongitude = -11.625;
  s.TrackInterval = 120;
  s.CassiopeiaRa = "23:23:00";
  s.CassiopeiaDec = "58:49.00";
  s.CygnusRa = "19:59:00";
  s.CygnusDec = "40:29.00";
  return s;
}

StationState StationB() {
  StationState s;
  s.LptPort = 2;
  s.AzPulsesPer360 = 1024;
  s.ElPulsesPer360 = 512;
  s.AzExcessValue = 7;
  s.ElExcessValue = -7;
  s.AzInverse = true;
  s.ElInverse = true;
  s.AzCode = EncoderCode::Binary;
  s.ElCode = EncoderCode::Bcd360;
  s.AzOffset = -2;
  s.ElOffset = -3;
  s.AzPrecision = 0.5;
  s.ElPrecision = 0.25;
  s.AzParkPosition = 90;
  s.ElParkPosition = 10;
  s.QthLatitude = 51.5;
  s.QthLongitude = 0.125;
  s.TrackInterval = 300;
  s.CassiopeiaRa = "23:24:00";
  s.CassiopeiaDec = "58:50.00";
  s.CygnusRa = "20:00:00";
  s.CygnusDec = "40:30.00";
  return s;
}

// A child saves B and A in turn and is killed at moments spread over a save: the file
// is A or B, byte for byte, after every kill. While the child is stopped (alive, in
// the middle of a save) the start-up clean-up keeps its temporary file; after the
// kill it removes it, so the folder holds the settings file alone.
TEST(SaveCrash, KilledSaveLeavesTheOldOrTheNewFileWhole) {
  TempFolder folder;
  const std::string path = SettingsFilePath(folder.Path());
  // Sections before and after the station's, and enough other lines (512 kB) that a
  // save takes a while.
  std::string before = "; station file\n[Interface]\nDriver=simulator\n\n[Zentavor ABS]\n\n[Log]\n";
  while (before.size() < (1u << 19)) before += "Entry=2024-05-01 12:00:00 AZ 123.45 EL 45.67\n";
  before += "[Network]\nRotctld=1\n";
  WriteBytes(path, before);

  const StationState a = StationA();
  const StationState b = StationB();
  const auto start = std::chrono::steady_clock::now();
  SaveStationSettings(path, b);
  const std::string textB = ReadBytes(path);
  SaveStationSettings(path, a);
  const std::string textA = ReadBytes(path);
  ASSERT_NE(textA, textB);
  // Only to spread the kills over about two saves; nothing is asserted on time.
  const auto saveMicroseconds = std::max<long long>(
      1000, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                    .count() /
                2);

#if defined(__SANITIZE_ADDRESS__)
  // Under the sanitizers a save is several times slower; fewer rounds still look for
  // memory faults on every path of a killed save, the normal build counts the mixes.
  constexpr int kRounds = 50;
#else
  constexpr int kRounds = 200;
#endif
  int oldFile = 0;
  int newFile = 0;
  int mixed = 0;
  int tempsKeptWhileRunning = 0;
  int tempsRemoved = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      // Says it starts, then saves B and A in turn until it is killed (or gives up
      // after many saves).
      if (::write(ready[1], "x", 1) != 1) ::_exit(3);
      for (int n = 0; n < 100000; ++n) {
        try {
          SaveStationSettings(path, n % 2 == 0 ? b : a);
        } catch (...) {
          ::_exit(2);
        }
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const ssize_t got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    if (got == 1) {
      ::usleep(static_cast<useconds_t>(saveMicroseconds * 2 * (round % 40) / 40));
    }
    ::kill(child, SIGSTOP);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    if (!WIFSTOPPED(status)) {
      // It ended by itself (and is reaped): its saves failed.
      FAIL() << "the saving child ended with status " << status << " (2: a save failed)";
    }
    EXPECT_EQ(got, 1);
    const std::size_t entriesWhileStopped = folder.Entries().size();
    EXPECT_EQ(RemoveStaleTemporaryFiles(path).Removed, std::vector<std::string>{})
        << "removed the file of a save that is still running";
    if (entriesWhileStopped > 1) ++tempsKeptWhileRunning;
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const std::string after = ReadBytes(path);
    if (after == textA) {
      ++oldFile;
    } else if (after == textB) {
      ++newFile;
    } else {
      ++mixed;
    }
    const StaleFileCleanup cleanup = RemoveStaleTemporaryFiles(path);
    EXPECT_EQ(cleanup.Problems, std::vector<std::string>{});
    tempsRemoved += static_cast<int>(cleanup.Removed.size());
    ASSERT_EQ(folder.Entries(), std::vector<std::string>{"ZentavorABS.ini"});
    // The next round starts from A again.
    if (after != textA) WriteBytes(path, textA);
  }
  EXPECT_EQ(mixed, 0) << "of " << kRounds << " killed saves";
  // The figures of the run, for the record.
  std::cout << "one save " + IntegerText(saveMicroseconds) + " us; killed saves " + IntegerText(kRounds) +
                   ": old file " + IntegerText(oldFile) + ", new file " + IntegerText(newFile) + ", mixed " +
                   IntegerText(mixed) + "; temporary files kept while their save ran " +
                   IntegerText(tempsKeptWhileRunning) + ", removed after the kill " +
                   IntegerText(tempsRemoved) + "\n";
}

}  // namespace
}  // namespace zabs
