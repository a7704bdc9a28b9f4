// The ephemeris tool: option reading, output formats and the built program.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EphemTool.h"
#include "astro/Ephemeris.h"
#include "astro/TrackRow.h"
#include "common/Clock.h"
#include "settings/TempFolder.h"
#include "CText.h"

namespace zabs {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!line.empty() && line.back() == sep) parts.push_back("");
  return parts;
}

EphemParse Parse(std::vector<std::string> args) {
  ManualClock clock(46370.75, -1.0 / 24);  // 2026-12-15 18:00 local, UTC+1
  return ParseEphemArgs(args, clock);
}

std::string Output(const EphemOptions& o) {
  std::ostringstream out;
  WriteEphemeris(o, out);
  return out.str();
}

const std::vector<std::string> kMoon = {"--target", "moon", "--band", "10368", "--lat", "46.7292",
                                        "--lon", "-11.625", "--start", "2026-12-15T00:00:00Z"};

TEST(EphemArgsTest, RefusesUnusableArguments) {
  struct Case { std::vector<std::string> args; const char* errorPart; };
  const Case cases[] = {
      {{"--target", "moon", "--band", "144"}, "no station"},
      {{"--target", "sun", "--lat", "10"}, "--lat and --lon"},
      {{"--target", "sun", "--lat", "91", "--lon", "0"}, "bad --lat"},
      {{"--target", "sun", "--lat", "8,5", "--lon", "0"}, "bad --lat"},
      {{"--target", "sun", "--lat", "0", "--lon", "360.5"}, "bad --lon"},
      {{"--target", "sun", "--locator", "JN56N"}, "bad --locator"},
      {{"--target", "sun", "--locator", "JZ56NR"}, "bad --locator"},
      {{"--target", "sun", "--locator", "JN56NR", "--lat", "1", "--lon", "1"}, "either --locator"},
      {{"--lat", "0", "--lon", "0"}, "no target"},
      {{"--target", "mars", "--lat", "0", "--lon", "0"}, "bad --target"},
      {{"--target", "moon", "--lat", "0", "--lon", "0"}, "needs --band"},
      {{"--target", "moon", "--band", "50", "--lat", "0", "--lon", "0"}, "bad --band"},
      {{"--target", "sun", "--band", "144", "--lat", "0", "--lon", "0"}, "moon only"},
      {{"--target", "sun", "--lat", "0", "--lon", "0", "--start", "2026-02-29"}, "bad --start"},
      {{"--target", "sun", "--lat", "0", "--lon", "0", "--start", "2026-12-15T24:00:00Z"}, "bad --start"},
      {{"--target", "sun", "--lat", "0", "--lon", "0", "--start", "2026-12-15T10:00:00+02:00"}, "bad --start"},
      {{"--target", "sun", "--lat", "0", "--lon", "0", "--start", "15.12.2026"}, "bad --start"},
      {{"--target", "sun", "--lat", "0", "--lon", "0", "--step", "0"}, "bad --step"},
      {{"--target", "sun", "--lat", "0", "--lon", "0", "--count", "0"}, "bad --count"},
      {{"--target", "sun", "--lat", "0", "--lon", "0", "--count", "2.5"}, "bad --count"},
      {{"--target", "sun", "--lat", "0", "--lon", "0", "--start", "9999-12-31", "--step", "86400",
        "--count", "2"}, "year 9999"},
      {{"--target", "sun", "--lat", "0", "--lon", "0", "--format", "xml"}, "bad --format"},
      {{"--target", "sun", "--ini", "/nonexistent/ZentavorABS.ini"}, "not found"},
      {{"--frobnicate"}, "unknown option"},
      {{"--target"}, "needs a value"},
      {{"moon"}, "unexpected argument"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const EphemParse p = Parse(c.args);
    EXPECT_FALSE(p.Options.has_value());
    EXPECT_NE(p.Error.find(c.errorPart), std::string::npos) << p.Error;
    EXPECT_EQ(p.Error.find('\n'), std::string::npos);
  }
}

TEST(EphemArgsTest, ReadsStationTargetAndRows) {
  EphemParse p = Parse({"--target=Moon", "--band", "1296", "--locator", "jn56tr", "--start",
                        "2026-12-15T06:30:15.5Z", "--step", "30", "--count", "7", "--format", "csv"});
  ASSERT_TRUE(p.Options) << p.Error;
  EXPECT_EQ(p.Options->Station.TargetKind, TargetKind::Moon);
  EXPECT_EQ(p.Options->Station.MoonBand, 1296);
  EXPECT_NEAR(p.Options->Station.QthLatitude, 46.7292, 1e-4);   // the default station's locator
  EXPECT_NEAR(p.Options->Station.QthLongitude, 348.375, 1e-9);  // west positive, 0..360
  EXPECT_DOUBLE_EQ(p.Options->StartUtc, DayNumberFromDate(2026, 12, 15) + (6 * 3600 + 30 * 60 + 15.5) / 86400.0);
  EXPECT_EQ(p.Options->StepSeconds, 30);
  EXPECT_EQ(p.Options->Count, 7);
  EXPECT_EQ(p.Options->Format, EphemFormat::Csv);

  // Defaults: now in UTC from the clock, 120 s, 20 rows, the table; star texts of a
  // settings file without keys.
  p = Parse({"--target", "cygnus", "--lat", "-33.9", "--lon", "-151.2"});
  ASSERT_TRUE(p.Options) << p.Error;
  EXPECT_NEAR(p.Options->StartUtc, 46370.75 - 1.0 / 24, 1e-12);
  EXPECT_EQ(p.Options->StepSeconds, 120);
  EXPECT_EQ(p.Options->Count, 20);
  EXPECT_EQ(p.Options->Format, EphemFormat::Table);
  EXPECT_EQ(p.Options->Station.CygnusRa, "19:59:00");
  EXPECT_EQ(p.Options->Station.CygnusDec, "40:29.00");
  EXPECT_EQ(p.Options->Station.QthLatitude, -33.9);

  p = Parse({"--help", "--bogus"});
  ASSERT_TRUE(p.Options);
  EXPECT_TRUE(p.Options->Help);
}

TEST(EphemArgsTest, TakesStationAndStarsFromASettingsFile) {
  test::TempFolder folder;
  const std::string path = folder.File("ZentavorABS.ini");
  std::ofstream(path) << "[Zentavor ABS]\nQTH-Lat.=-33.9000\nQTH-Lon.=-151.2000\n"
                         "CassiopeiaRec.=00:40:30\nCassiopeiaDec.=-05:30.00\n";
  EphemParse p = Parse({"--ini", path, "--target", "cassiopeia", "--start", "2026-01-01", "--count", "1",
                        "--format", "csv"});
  ASSERT_TRUE(p.Options) << p.Error;
  EXPECT_EQ(p.Options->Station.QthLatitude, -33.9);
  EXPECT_EQ(p.Options->Station.QthLongitude, -151.2);
  const std::vector<std::string> row = Split(Lines(Output(*p.Options))[1], ',');
  EXPECT_NEAR(test::CNumber(row[4]), -5.5, 1e-12);  // the file's southern declination
  // A station given on the command line replaces the file's.
  p = Parse({"--ini", path, "--target", "sun", "--lat", "10", "--lon", "20"});
  ASSERT_TRUE(p.Options) << p.Error;
  EXPECT_EQ(p.Options->Station.QthLatitude, 10);
}

TEST(EphemOutputTest, TableRowsAreTheWindowsCells) {
  EphemParse p = Parse(kMoon);
  ASSERT_TRUE(p.Options);
  p.Options->Count = 3;
  p.Options->StepSeconds = 60;
  const std::vector<std::string> lines = Lines(Output(*p.Options));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "      Date         Time     Azimut  Elevation        GHA        DEC      Shift "
                      "Attenuation   Distance");

  // The window's computation: first row without a shift, then previous centre + step.
  TrackResult r;
  double previous = 0;
  for (int i = 0; i < 3; ++i) {
    const double utc = DayNumberFromDate(2026, 12, 15) + i * 60 / 86400.0;
    ComputeTrackTarget(p.Options->Station, utc, 60, previous, r);
    previous = r.MoonCentreDistance;
    const TrackRowCells cells = TrackRowCellTexts(TargetKind::Moon, r, i > 0);
    std::vector<std::string> got;
    std::istringstream in(lines[i + 1]);
    for (std::string w; in >> w;) got.push_back(w);
    SCOPED_TRACE(lines[i + 1]);
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0], "2026-12-15");
    EXPECT_EQ(got[1], i == 0 ? "00:00:00" : i == 1 ? "00:01:00" : "00:02:00");
    const std::string expected[] = {cells.Azimut, cells.Elevation, cells.Gha, cells.Dec,
                                    cells.Shift, cells.Attenuation, cells.Distance};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(got[c + 2], expected[c].substr(expected[c].find_first_not_of(' ')));
    // Each cell ends at its column's right edge with its own text.
    EXPECT_NE(lines[i + 1].find(cells.Distance), std::string::npos);
  }
  EXPECT_NE(lines[1].find("******"), std::string::npos);
  EXPECT_EQ(lines[2].find("******"), std::string::npos);
}

TEST(EphemOutputTest, CsvAndJsonCarryTheWrittenFields) {
  struct Case { std::vector<std::string> args; std::vector<bool> filledFirst, filledLater; };
  const std::vector<std::string> sun = {"--target", "sun", "--lat", "46.7292", "--lon", "-11.625",
                                        "--start", "2026-06-21T11:00:00Z"};
  const std::vector<std::string> star = {"--target", "cassiopeia", "--lat", "46.7292", "--lon", "-11.625",
                                         "--start", "2026-06-21T11:00:00Z"};
  const Case cases[] = {
      {kMoon, {1, 1, 1, 1, 1, 1, 1, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {sun, {1, 1, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 0, 0, 0}},
      {star, {1, 1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    EphemParse p = Parse(c.args);
    ASSERT_TRUE(p.Options) << p.Error;
    p.Options->Count = 2;
    p.Options->Format = EphemFormat::Csv;
    const std::vector<std::string> lines = Lines(Output(*p.Options));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "UTC,Azimuth,Elevation,Gha,Declination,Distance,Attenuation,Shift,MoonCentreDistance");
    for (int row = 1; row <= 2; ++row) {
      const std::vector<std::string> fields = Split(lines[row], ',');
      ASSERT_EQ(fields.size(), 9u) << lines[row];
      const std::vector<bool>& filled = row == 1 ? c.filledFirst : c.filledLater;
      for (std::size_t f = 0; f < 9; ++f) EXPECT_EQ(!fields[f].empty(), filled[f]) << lines[row] << " field " << f;
    }
    EXPECT_EQ(Split(lines[2], ',')[0], "2026-" + std::string(c.args[1] == "moon" ? "12-15T00:02:00Z" : "06-21T11:02:00Z"));

    p.Options->Format = EphemFormat::Json;
    const std::string json = Output(*p.Options);
    EXPECT_EQ(json.front(), '[');
    EXPECT_EQ(Lines(json).size(), 4u);
    EXPECT_NE(json.find("\"MoonCentreDistance\": "), std::string::npos);
    // Fields not written, and the Moon's first shift, are null.
    EXPECT_NE(json.find("\"Shift\": null"), std::string::npos);
  }
}

TEST(EphemOutputTest, CsvKeepsFullPrecision) {
  EphemParse p = Parse(kMoon);
  ASSERT_TRUE(p.Options);
  p.Options->Count = 2;
  p.Options->StepSeconds = 60;
  p.Options->Format = EphemFormat::Csv;
  const std::vector<std::string> f = Split(Lines(Output(*p.Options))[2], ',');
  TrackResult first, second;
  const double t0 = DayNumberFromDate(2026, 12, 15);
  Mond_Epemeriden(10368, t0, 1.0, -11.625, 46.7292, 0, first);
  Mond_Epemeriden(10368, t0 + 60 / 86400.0, 1.0, -11.625, 46.7292, first.MoonCentreDistance, second);
  EXPECT_EQ(test::CNumber(f[1]), second.Azimuth);
  EXPECT_EQ(test::CNumber(f[7]), second.Shift);
  EXPECT_EQ(test::CNumber(f[8]), second.MoonCentreDistance);
}

TEST(EphemOutputTest, IsoInstants) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"2026-12-15T00:00:00Z", "2026-12-15T00:00:00Z"},
      {"2026-12-15", "2026-12-15T00:00:00Z"},
      {"2026-12-15 18:30", "2026-12-15T18:30:00Z"},
      {"2024-02-29T23:59:59.999Z", "2024-02-29T23:59:59.999Z"},
      {"2000-01-01T12:00:00.5+00:00", "2000-01-01T12:00:00.500Z"},
      {"1899-12-30T00:00:00Z", "1899-12-30T00:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const auto utc = ParseIsoUtc(c.in);
    ASSERT_TRUE(utc);
    EXPECT_EQ(IsoUtcText(*utc), c.out);
  }
  EXPECT_EQ(*ParseIsoUtc("1899-12-30"), 0.0);
  EXPECT_FALSE(ParseIsoUtc("2100-02-29"));
  EXPECT_FALSE(ParseIsoUtc("2026-12-15T12:00:00Zjunk"));
  EXPECT_FALSE(ParseIsoUtc("2026-12-15T12:00:60"));
}

// --- the built program ---

struct ProgramRun {
  int status = -1;
  std::string out;
};

ProgramRun RunProgram(const std::string& arguments) {
  ProgramRun run;
  const std::string command = std::string("'") + ZABS_EPHEM_PROGRAM + "' " + arguments + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(EphemProgramTest, ExitStatus) {
  struct Case { const char* args; int status; };
  const Case cases[] = {
      {"--help", 0},
      {"--bogus", 2},
      {"--target moon --band 144 --lat 46 --lon -11 --start 2026-13-01", 2},
      {"--target moon --band 144 --locator XX99", 2},
      {"--target moon --band 145 --lat 46 --lon -11", 2},
      {"--target sun --lat 46 --lon -11 --count 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(RunProgram(c.args).status, c.status);
  }
  EXPECT_NE(RunProgram("--help").out.find("WEST positive"), std::string::npos);
}

TEST(EphemProgramTest, MoonDayAtOneMinuteSteps) {
  const ProgramRun run = RunProgram(
      "--target moon --band 10368 --lat 46.7292 --lon -11.625 --start 2026-12-15T00:00:00Z --step 60 "
      "--count 1440 --format csv");
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 1441u);
  EXPECT_EQ(lines[1].rfind("2026-12-15T00:00:00Z,", 0), 0u);
  EXPECT_EQ(lines[1440].rfind("2026-12-15T23:59:00Z,", 0), 0u);
}

}  // namespace
}  // namespace zabs
