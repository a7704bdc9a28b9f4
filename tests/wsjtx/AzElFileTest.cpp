// SPDX-License-Identifier: GPL-3.0-or-later
// azel.dat: its text for fixed values, a reader written here from the fixed-width
// format reading it back for many instants, and the file's replacement in a
// temporary folder.

#include "wsjtx/AzElFile.h"

#include "TempFolder.h"
#include "common/NumberText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace zabs;
using namespace zabs::wsjtx;

namespace {

// Checks the azel.dat text on fixed inputs first, then by round trip: random values are printed
// with AzElText, cut back into numbers by Read and Column, and compared within half of the last
// printed decimal. The file tests build on that text: Instant makes values that differ only in
// second and transmit flag, so each text written can be told from the next. One test replaces the
// file while a second thread polls it; the other tries paths that cannot be written and looks at
// the message and at what is left on disk.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(AzElText, FixedValues) {
  struct Case {
    const char* name;
    AzElValues values;
    const char* text;
  } cases[] = {
      {"ordinary",
       {45296, 123.46, 23.4, 234.54, -12.34, 0, 0, 1296, -1234, 12.34, -1200, -11.5, false},
       "12:34:56,123.5, 23.4,Moon\n"
       "12:34:56,234.5,-12.3,Sun\n"
       "12:34:56,  0.0,  0.0,Source\n"
       " 1296, -1234.0,   12.34, -1200.0,  -11.50,Doppler, R\n"},
      {"azimuths brought to the compass, day wraps, transmitting",
       {86405, -0.01, -90, 725.5, 90, -90, 45.06, 10368, 12345.6, -999.99, 0, 0, true},
       "00:00:05,  0.0,-90.0,Moon\n"
       "00:00:05,  5.5, 90.0,Sun\n"
       "00:00:05,270.0, 45.1,Source\n"
       "10368, 12345.6, -999.99,     0.0,    0.00,Doppler, T\n"},
      {"too wide and not finite: stars",
       {-1, kInf, kNaN, 0, 123456, 0, 0, 123456, 1e7, -10000, -99999.95, kNaN, false},
       "23:59:59,*****,*****,Moon\n"
       "23:59:59,  0.0,*****,Sun\n"
       "23:59:59,  0.0,  0.0,Source\n"
       "*****,********,********,-99999.9,********,Doppler, R\n"},
  };
  // In the second case azimuth -0.01 is 359.99 on the compass, which one decimal would print as
  // 360.0, so the text must wrap once more to 0.0. In the third, -10000 with two decimals needs
  // nine characters and becomes stars, while -99999.9 just fills its eight.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AzElText(c.values), c.text);
  }
}

TEST(AzElText, UtcSecondOfDay) {
  struct Case {
    double days;
    int second;
  } cases[] = {
      {45000.0, 0},   {45000.5, 43200}, {45000.0 + 45296.0 / 86400.0, 45296}, {45000.99999999, 86399},
      {-0.25, 64800}, {kNaN, 0},
  };
  // The part of a second is dropped, not rounded: 45000.99999999 is under a millisecond before
  // midnight and must stay 86399, as 86400 is no second of a day. For -0.25 the day fraction
  // counts up from the day before, 0.75 * 86400 = 64800. Seventeen digits show the exact double on
  // failure.
  for (const Case& c : cases) EXPECT_EQ(UtcSecondOfDay(c.days), c.second) << FormatGeneral(c.days, 17);
}

// A reader of the format's columns, as a tracking program reads the file.
struct ReadBack {
  // Stays false on every early return of Read, so a text of the wrong shape can't pass for one
  // full of zeros.
  bool ok = false;
  std::string time;
  double az[3] = {}, el[3] = {};
  double freq = 0, dx = 0, dxRate = 0, self = 0, selfRate = 0;
  char flag = '?';
};

// Only ever clears ok, so one flag gathers the result of many columns. Read checks the line's
// length first, because substr throws when from lies past the end.
double Column(const std::string& line, std::size_t from, std::size_t width, bool& ok) {
  const std::optional<double> value = ParseStrictNumber(line.substr(from, width));
  if (!value) ok = false;
  return value.value_or(0);
}

ReadBack Read(const std::string& text) {
  ReadBack r;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // A last line without its newline is never pushed and leaves start short of the end, so both
  // missing newlines and extra text are refused here.
  if (start != text.size() || lines.size() != 4) return r;
  bool ok = true;
  const char* names[] = {"Moon", "Sun", "Source"};
  for (int i = 0; i < 3; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    // 21 is the time (8), two numbers of 5 and the three commas; the name takes the rest of the
    // line.
    if (line.size() != 21 + std::string(names[i]).size() || line.substr(21) != names[i]) return r;
    if (line[8] != ',' || line[14] != ',' || line[20] != ',') return r;
    if (i == 0) r.time = line.substr(0, 8);
    if (line.substr(0, 8) != r.time) return r;
    r.az[i] = Column(line, 9, 5, ok);
    r.el[i] = Column(line, 15, 5, ok);
  }
  const std::string& d = lines[3];
  // Five columns of 5, 8, 8, 8 and 8 with four commas make 41 characters, the label 10 more, and
  // the flag stands last at 51.
  if (d.size() != 52 || d.substr(41, 10) != ",Doppler, ") return r;
  r.freq = Column(d, 0, 5, ok);
  r.dx = Column(d, 6, 8, ok);
  r.dxRate = Column(d, 15, 8, ok);
  r.self = Column(d, 24, 8, ok);
  r.selfRate = Column(d, 33, 8, ok);
  r.flag = d[51];
  r.ok = ok;
  return r;
}

// Distance around the circle, so 359.96 printed as 0.0 counts as 0.04 apart and not 359.96.
double AngleApart(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

TEST(AzElText, ReadsBackWithinPrintedPrecision) {
  // A fixed seed, so a failing instant comes up again on the next run.
  std::mt19937 random(20261216);
  // The azimuths go beyond one turn on both sides to exercise the wrapping; the other ranges still
  // fit their columns, since stars would not read back as numbers.
  std::uniform_real_distribution<double> az(-360, 720), el(-90, 90), dop(-99999, 99999), rate(-999, 999);
  std::uniform_int_distribution<int> second(0, 86399), mhz(1, 99999);
  // Half of the last printed place, with a little room for floating-point error in the comparison.
  const double tenth = 0.05 + 1e-9, hundredth = 0.005 + 1e-9;
  for (int i = 0; i < 3000; ++i) {
    AzElValues v{second(random), az(random),  el(random),   az(random),  el(random),   az(random), el(random),
                 mhz(random),    dop(random), rate(random), dop(random), rate(random), i % 2 == 1};
    SCOPED_TRACE(AzElText(v));
    const ReadBack r = Read(AzElText(v));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.time, IntegerText(v.utcSecondOfDay / 3600, 2) + ":" +
                          IntegerText(v.utcSecondOfDay / 60 % 60, 2) + ":" +
                          IntegerText(v.utcSecondOfDay % 60, 2));
    const double azs[] = {v.moonAzimuth, v.sunAzimuth, v.sourceAzimuth};
    const double els[] = {v.moonElevation, v.sunElevation, v.sourceElevation};
    for (int b = 0; b < 3; ++b) {
      EXPECT_GE(r.az[b], 0.0);
      EXPECT_LT(r.az[b], 360.0);
      EXPECT_LE(AngleApart(r.az[b], azs[b]), tenth);
      EXPECT_LE(std::fabs(r.el[b] - els[b]), tenth);
    }
    EXPECT_EQ(r.freq, static_cast<double>(v.frequencyMHz));
    EXPECT_LE(std::fabs(r.dx - v.dxDopplerHz), tenth);
    EXPECT_LE(std::fabs(r.dxRate - v.dxDopplerRateHzPerMinute), hundredth);
    EXPECT_LE(std::fabs(r.self - v.selfDopplerHz), tenth);
    EXPECT_LE(std::fabs(r.selfRate - v.selfDopplerRateHzPerMinute), hundredth);
    EXPECT_EQ(r.flag, v.transmitting ? 'T' : 'R');
  }
}

AzElValues Instant(int second, bool transmitting) {
  return {second, 180.0, 30.0, 90.0, 10.0, 0, 0, 1296, -500.0, 1.5, -480.0, 1.25, transmitting};
}

// A reader polling the file while it is replaced again and again only ever sees a
// whole text: the old one or the new one. No temporary file stays behind.
TEST(AzElFile, ReplacementIsWholeForAReader) {
  test::TempFolder folder;
  const std::string path = folder.File("azel.dat");
  const std::string first = AzElText(Instant(0, false));
  // The file must exist before the reader starts, or its first reads would count as partial.
  ASSERT_EQ(WriteAzElFile(path, Instant(0, false)), std::nullopt);
  EXPECT_EQ(test::ReadBytes(path), first);

  std::vector<std::string> texts;
  for (int i = 0; i < 60; ++i) texts.push_back(AzElText(Instant(i, i % 2 == 1)));
  std::atomic<bool> done{false};
  // Plain integers are enough: only the reader thread touches them until join, and the test reads
  // them after it.
  int partial = 0;
  int reads = 0;
  std::thread reader([&] {
    // Reads at least once even if all the writes are over before this thread gets to run.
    while (!done.load() || reads == 0) {
      const std::string seen = test::ReadBytes(path);
      ++reads;
      bool whole = false;
      for (const std::string& t : texts) whole = whole || seen == t;
      if (!whole) ++partial;
    }
  });
  // A failure is kept and checked after the join. A fatal assertion here would return with the
  // thread still joinable, and its destructor would end the whole program.
  std::optional<std::string> failure;
  for (int i = 1; i < 60 && !failure; ++i) failure = WriteAzElFile(path, Instant(i, i % 2 == 1));
  // Must come before the join, as the reader loops until it sees this flag.
  done = true;
  reader.join();
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(partial, 0) << "of " << reads << " reads";
  EXPECT_EQ(test::ReadBytes(path), texts.back());
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"azel.dat"});
}

// Where the file cannot be written: a sentence naming the file, the old file as it
// was, nothing left behind.
TEST(AzElFile, UnwritablePlaceGivesAMessage) {
  test::TempFolder folder;
  struct Case {
    const char* name;
    std::string path;
    bool needsNonRoot;
  } cases[] = {
      {"missing folder", folder.File("missing/azel.dat"), false},
      {"a folder in the file's place", folder.File("taken"), false},
      {"a file in the folder's place", folder.File("plain/azel.dat"), false},
      {"read-only folder", folder.File("locked/azel.dat"), true},
  };
  ASSERT_EQ(::mkdir(folder.File("taken").c_str(), 0755), 0);
  test::WriteBytes(folder.File("plain"), "not a folder");
  ASSERT_EQ(::mkdir(folder.File("locked").c_str(), 0755), 0);
  // The old file has to be written while the folder still allows it; the chmod below then takes
  // away the right to create or rename entries in it.
  ASSERT_EQ(WriteAzElFile(folder.File("locked/azel.dat"), Instant(1, false)), std::nullopt);
  ASSERT_EQ(::chmod(folder.File("locked").c_str(), 0555), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && ::geteuid() == 0) continue;  // root writes anywhere
    const std::optional<std::string> failure = WriteAzElFile(c.path, Instant(2, true));
    ASSERT_TRUE(failure.has_value());
    // rfind with position 0 matches only at the very start, so this is a test for the prefix; the
    // reason in brackets is left open.
    EXPECT_EQ(failure->rfind("Unable to write to " + c.path + " (", 0), 0u) << *failure;
  }
  EXPECT_EQ(test::ReadBytes(folder.File("locked/azel.dat")), AzElText(Instant(1, false)));
  // Gives the write permission back, without which the file inside could not be deleted by an
  // ordinary user.
  ASSERT_EQ(::chmod(folder.File("locked").c_str(), 0755), 0);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"locked", "plain", "taken"}));
}

}  // namespace
