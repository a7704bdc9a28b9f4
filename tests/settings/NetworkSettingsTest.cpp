// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/NetworkSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Checks the [Network] section, which says whether network control is on, at which address and
// port, and after how many idle seconds a limit applies. Table cases write a small settings file
// into a fresh temporary folder and load it; unusable values must give the defaults.
// ReadNetworkSettings also lists the values not taken, and its settings are held against those of
// LoadNetworkSettings. The save tests compare the file's bytes, since switching network control on
// or off may touch the Rotctld key alone.
struct LoadCase {
  const char* name;
  const char* fileText;
  bool enabled;
  const char* address;
  std::uint16_t port;
};

TEST(NetworkSettings, LoadTakesEachKeyOrItsDefault) {
  // Ports are plain decimal digits from 0 to 65535; signs, fractions and both hexadecimal forms
  // give 4533. Leading zeros do not mean octal: 04600 is 4600. 65536 and 4294967296 would both
  // become 0 if cut to 16 bits, so the range has to be checked before narrowing. Port 0 is itself
  // a valid value and not a sign of a missing key.
  const LoadCase cases[] = {
      {"no section", "[Zentavor ABS]\nLPT-Port=LPT1\n", false, "127.0.0.1", 4533},
      {"on", "[Network]\nRotctld=1\n", true, "127.0.0.1", 4533},
      {"off", "[Network]\nRotctld=0\n", false, "127.0.0.1", 4533},
      {"other text is off", "[Network]\nRotctld=yes\n", false, "127.0.0.1", 4533},
      {"names case-blind", "[network]\nrotctld = 1\naddress = 0.0.0.0\nport = 7000\n", true, "0.0.0.0", 7000},
      {"empty address keeps loopback", "[Network]\nAddress=\n", false, "127.0.0.1", 4533},
      {"ipv6 loopback", "[Network]\nAddress=::1\n", false, "::1", 4533},
      {"port zero", "[Network]\nPort=0\n", false, "127.0.0.1", 0},
      {"port 65535", "[Network]\nPort=65535\n", false, "127.0.0.1", 65535},
      {"port beyond 16 bits", "[Network]\nPort=65536\n", false, "127.0.0.1", 4533},
      {"negative port", "[Network]\nPort=-1\n", false, "127.0.0.1", 4533},
      {"port not a number", "[Network]\nPort=45x\n", false, "127.0.0.1", 4533},
      {"hex port with $", "[Network]\nPort=$1000\n", false, "127.0.0.1", 4533},
      {"hex port with 0x", "[Network]\nPort=0x1F\n", false, "127.0.0.1", 4533},
      {"port with sign", "[Network]\nPort=+80\n", false, "127.0.0.1", 4533},
      {"port with fraction", "[Network]\nPort=80.0\n", false, "127.0.0.1", 4533},
      {"port with leading zeros", "[Network]\nPort=04600\n", false, "127.0.0.1", 4600},
      {"port of 32 bits", "[Network]\nPort=4294967296\n", false, "127.0.0.1", 4533},
  };
  for (const LoadCase& c : cases) {
    TempFolder folder;
    const std::string path = folder.File("ZentavorABS.ini");
    WriteBytes(path, c.fileText);
    const NetworkSettings s = LoadNetworkSettings(path);
    EXPECT_EQ(s.Enabled, c.enabled) << c.name;
    EXPECT_EQ(s.Address, c.address) << c.name;
    EXPECT_EQ(s.Port, c.port) << c.name;
  }
}

TEST(NetworkSettings, IdleSecondsOrItsDefault) {
  struct Case {
    const char* text;
    std::int32_t seconds;
  };
  // 0 and 86400, the seconds of a day, are both inside the range; 86401 is the first value beyond
  // it. An empty value counts as a missing one and gives 300.
  const Case cases[] = {{"", 300},
                        {"IdleSeconds=60\n", 60},
                        {"IdleSeconds=0\n", 0},
                        {"IdleSeconds=86400\n", 86400},
                        {"IdleSeconds=86401\n", 300},
                        {"IdleSeconds=-5\n", 300},
                        {"IdleSeconds=1.5\n", 300},
                        {"IdleSeconds=\n", 300}};
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string path = folder.File("ZentavorABS.ini");
    WriteBytes(path, std::string("[Network]\n") + c.text);
    EXPECT_EQ(LoadNetworkSettings(path).IdleSeconds, c.seconds) << c.text;
  }
}

// The texts are compared whole, as they tell the operator which value was found, what is allowed
// and what is used instead. One file can give several problems, listed here in the order Rotctld,
// Port, IdleSeconds.
TEST(NetworkSettings, ValuesNotTakenAreListed) {
  struct Case {
    const char* text;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"Rotctld=1\nPort=4533\nIdleSeconds=60\n", {}},
      {"Port=\nIdleSeconds=\nRotctld=\n", {}},  // empty values are missing ones
      {"Port=70000\n", {"[Network] Port=70000 is not a port number from 0 to 65535; 4533 is used"}},
      {"Port=0x1F\n", {"[Network] Port=0x1F is not a port number from 0 to 65535; 4533 is used"}},
      {"Port=99999999999\n",
       {"[Network] Port=99999999999 is not a port number from 0 to 65535; 4533 is used"}},
      {"IdleSeconds=1.5\n",
       {"[Network] IdleSeconds=1.5 is not a whole number of seconds from 0 to 86400; 300 is used"}},
      {"Rotctld=yes\n", {"[Network] Rotctld=yes is neither 1 (on) nor 0 (off); network control is off"}},
      {"Rotctld=on\nPort=-1\nIdleSeconds=90000\n",
       {"[Network] Rotctld=on is neither 1 (on) nor 0 (off); network control is off",
        "[Network] Port=-1 is not a port number from 0 to 65535; 4533 is used",
        "[Network] IdleSeconds=90000 is not a whole number of seconds from 0 to 86400; 300 is used"}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string path = folder.File("ZentavorABS.ini");
    WriteBytes(path, std::string("[Network]\n") + c.text);
    const NetworkLoadResult r = ReadNetworkSettings(path);
    // Comparing the vectors also demands that accepted and empty values cause no problem text.
    EXPECT_EQ(r.Problems, c.problems) << c.text;
    // The settings are those the plain load gives.
    const NetworkSettings plain = LoadNetworkSettings(path);
    EXPECT_EQ(r.Settings.Enabled, plain.Enabled) << c.text;
    EXPECT_EQ(r.Settings.Port, plain.Port) << c.text;
    EXPECT_EQ(r.Settings.IdleSeconds, plain.IdleSeconds) << c.text;
  }
}

TEST(NetworkSettings, MissingFileGivesTheDefaults) {
  TempFolder folder;
  // The folder exists but the file does not, as before a first save; loading must then neither
  // throw nor differ from an empty section.
  const NetworkSettings s = LoadNetworkSettings(folder.File("ZentavorABS.ini"));
  EXPECT_FALSE(s.Enabled);
  EXPECT_EQ(s.Address, "127.0.0.1");
  EXPECT_EQ(s.Port, 4533);
}

TEST(NetworkSettings, SavingTheChoiceWritesOnlyThatKey) {
  TempFolder folder;
  const std::string path = folder.File("ZentavorABS.ini");
  WriteBytes(path, "[Zentavor ABS]\r\nLPT-Port=LPT2\r\n");
  SaveNetworkEnabled(path, true);
  // The missing section is appended after a blank line, with the CRLF line ends the file already
  // has.
  EXPECT_EQ(ReadBytes(path), "[Zentavor ABS]\r\nLPT-Port=LPT2\r\n\r\n[Network]\r\nRotctld=1\r\n");
  EXPECT_TRUE(LoadNetworkSettings(path).Enabled);
  SaveNetworkEnabled(path, false);
  // The second save replaces the value in place; it must not add another key or section.
  EXPECT_EQ(ReadBytes(path), "[Zentavor ABS]\r\nLPT-Port=LPT2\r\n\r\n[Network]\r\nRotctld=0\r\n");
}

TEST(NetworkSettings, SavingKeepsAnAddressTheUserWrote) {
  TempFolder folder;
  const std::string path = folder.File("ZentavorABS.ini");
  // Rotctld stands between two other keys, so the comparison below shows that neither their values
  // nor the order of the lines change.
  WriteBytes(path, "[Network]\nAddress=192.0.2.7\nRotctld=0\nPort=4600\n");
  SaveNetworkEnabled(path, true);
  EXPECT_EQ(ReadBytes(path), "[Network]\nAddress=192.0.2.7\nRotctld=1\nPort=4600\n");
}

TEST(NetworkSettings, AFileThatCannotBeWrittenIsReported) {
  TempFolder folder;
  const std::string path = folder.File("missing-folder/ZentavorABS.ini");
  // The parent folder is missing, so the file cannot be created, and the caller has to hear of it.
  EXPECT_THROW(SaveNetworkEnabled(path, true), IniWriteError);
}

}  // namespace
}  // namespace zabs
