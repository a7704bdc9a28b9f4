// SPDX-License-Identifier: GPL-3.0-or-later
// The headless station's command line.

#include "options/StationdOptions.h"

#include <gtest/gtest.h>

namespace zabs {
namespace {

// Feeds argument lists to ParseStationdArgs and compares the exact refusal text, or the parsed
// values when the list is usable. A result must carry Options just when the expected error is
// empty, so a row checks either the wording or the values. The table covers tracking, parking,
// files and the wrap side, along with refusals of calibration arguments. Accepted calibration
// values and --help have no column in the table and are checked after the loop.
TEST(StationdOptions, TheArgumentsAndWhatTheyGive) {
  // Trailing members left out of a row take the defaults below, which are also what an empty
  // command line must give. Refusal rows stop after the error, since their other members are not
  // compared.
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: usable
    TargetKind track = TargetKind::None;
    // Stays 0 unless the moon is tracked; --track=MOON without --band must give 1296.
    std::uint16_t band = 0;
    bool park = false;
    bool rotctld = true;
    std::string ini = "ZentavorABS.ini";
    bool linesOff = false;
    std::string stateDir = {};
    std::optional<double> wrapSide = std::nullopt;
  };
  // Bands must match the list exactly: 24048 passes, while 24000 and 145 are refused. --wrap-side
  // takes a decimal point, so "370.5" gives 370.5 but "370,5" is refused as a whole rather than
  // read as 370.
  const Case cases[] = {
      {{}, "", TargetKind::None, 0, false, true, "ZentavorABS.ini"},
      {{"--track", "sun"}, "", TargetKind::Sun, 0, false, true, "ZentavorABS.ini"},
      {{"--track=MOON"}, "", TargetKind::Moon, 1296, false, true, "ZentavorABS.ini"},
      {{"--track", "moon", "--band", "10368", "--ini", "/etc/zentavor-abs/ZentavorABS.ini"},
       "",
       TargetKind::Moon,
       10368,
       false,
       true,
       "/etc/zentavor-abs/ZentavorABS.ini"},
      {{"--track", "moon", "--band=24048"}, "", TargetKind::Moon, 24048, false, true, "ZentavorABS.ini"},
      {{"--park", "--no-rotctld"}, "", TargetKind::None, 0, true, false, "ZentavorABS.ini"},
      {{"--track", "venus"}, "bad --track \"venus\": moon, sun, cassiopeia or cygnus"},
      {{"--track", "sun", "--band", "144"}, "--band goes with --track moon"},
      {{"--track", "moon", "--band", "145"},
       "bad --band \"145\": 144, 432, 1296, 2304, 5760, 10368 or 24048"},
      {{"--track", "moon", "--band", "24000"},
       "bad --band \"24000\": 144, 432, 1296, 2304, 5760, 10368 or 24048"},
      {{"--track", "sun", "--park"}, "give either --track or --park, not both"},
      {{"--track", "sun", "--track", "moon"}, "option --track given twice"},
      {{"--park", "--park"}, "option --park given twice"},
      {{"--ini"}, "option --ini needs a value"},
      {{"--ini="}, "--ini needs a file name"},
      {{"--verbose"}, "unknown argument \"--verbose\" (see --help)"},
      {{"sun"}, "unknown argument \"sun\" (see --help)"},
      {{"--lines-off", "--ini", "station.ini"}, "", TargetKind::None, 0, false, true, "station.ini", true},
      {{"--lines-off", "--park"}, "--lines-off goes with --ini only"},
      {{"--track", "sun", "--lines-off"}, "--lines-off goes with --ini only"},
      {{"--state-dir", "/var/lib/zentavor-abs", "--wrap-side=370.5"},
       "",
       TargetKind::None,
       0,
       false,
       true,
       "ZentavorABS.ini",
       false,
       "/var/lib/zentavor-abs",
       370.5},
      {{"--wrap-side", "370,5"}, "bad --wrap-side \"370,5\": a travel azimuth in degrees, -360 to 720"},
      {{"--wrap-side", "800"}, "bad --wrap-side \"800\": a travel azimuth in degrees, -360 to 720"},
      {{"--state-dir="}, "--state-dir needs a folder"},
      {{"--lines-off", "--wrap-side", "10"}, "--lines-off goes with --ini only"},
      {{"--calibrate", "moon", "--track", "sun"}, "--calibrate goes without --track and --park"},
      {{"--calibrate", "venus"}, "bad --calibrate \"venus\": sun, moon, casa or cyga"},
      {{"--scans", "3"}, "--scans goes with --calibrate"},
      {{"--calibrate", "CasA", "--scans", "0"}, "bad --scans \"0\": 1 to 100"},
      {{"--calibrate", "CasA", "--scans", "2.5"}, "bad --scans \"2.5\": 1 to 100"},
      {{"--lines-off", "--calibrate", "sun"}, "--lines-off goes with --ini only"},
      {{"--procedure", "sun_noise"}, "--procedure goes with --calibrate"},
      {{"--calibrate", "sun", "--procedure", "y"},
       "bad --procedure \"y\": cross_scan, sun_noise or pointing_model"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const StationdParse p = ParseStationdArgs(c.args);
    EXPECT_EQ(p.Error, c.error);
    // ASSERT leaves the whole test, so a row that is wrong here also keeps the later rows from
    // running.
    ASSERT_EQ(p.Options.has_value(), c.error.empty());
    if (!p.Options) continue;
    EXPECT_EQ(p.Options->Track, c.track);
    EXPECT_EQ(p.Options->Band, c.band);
    EXPECT_EQ(p.Options->Park, c.park);
    EXPECT_EQ(p.Options->Rotctld, c.rotctld);
    EXPECT_EQ(p.Options->SettingsPath, c.ini);
    // Derived from the path instead of having its own column. This holds as long as no row passes
    // --ini with the default name itself.
    EXPECT_EQ(p.Options->SettingsNamed, c.ini != "ZentavorABS.ini");
    EXPECT_EQ(p.Options->LinesOff, c.linesOff);
    EXPECT_EQ(p.Options->StateDir, c.stateDir);
    EXPECT_EQ(p.Options->WrapSide, c.wrapSide);
  }
  // Target names are matched in any case and stored in lower case, so "CasA" becomes "casa".
  // Without --procedure the result is cross_scan.
  const StationdParse calibrate = ParseStationdArgs({"--calibrate", "CasA", "--scans", "4"});
  ASSERT_TRUE(calibrate.Options);
  EXPECT_EQ(calibrate.Options->Calibrate, "casa");
  EXPECT_EQ(calibrate.Options->Scans, 4);
  EXPECT_EQ(calibrate.Options->Procedure, "cross_scan");
  const StationdParse model = ParseStationdArgs({"--calibrate", "sun", "--procedure", "Pointing_Model"});
  ASSERT_TRUE(model.Options);
  EXPECT_EQ(model.Options->Procedure, "pointing_model");
  // 0 means that --scans was not given; it cannot come from the user, because an explicit "--scans
  // 0" is refused.
  EXPECT_EQ(model.Options->Scans, 0);
  // --help wins over a bad argument before it: "--track venus" alone is refused in the table
  // above.
  const StationdParse help = ParseStationdArgs({"--track", "venus", "--help"});
  ASSERT_TRUE(help.Options);
  EXPECT_TRUE(help.Options->Help);
  EXPECT_NE(StationdHelpText().find("--track NAME"), std::string::npos);
}

}  // namespace
}  // namespace zabs
