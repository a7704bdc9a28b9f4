// SPDX-License-Identifier: GPL-3.0-or-later
// The rotctld protocol session: exact reply bytes for every command in both
// response protocols, the checks on "P", and the session's limits (line length,
// binary bytes, lines split over reads, quit). The reference bytes are those that
// Hamlib 4.5's rotctld sends for the same requests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/RotctlProtocol.h"
#include "rotor/StationState.h"

using namespace zabs;

namespace {

// A rotator that answers with set values and records what it was asked to do.
class FakeRotator : public RotatorControl {
 public:
  RotatorPosition position{123.456, 7.891};
  int setResult = 0;
  int stopResult = 0;
  int parkResult = 0;
  std::uint32_t status = 0;
  std::string info = "Test rotator";
  std::vector<std::string> calls;

  RotatorPosition GetPosition() override { return position; }
  int SetPosition(double az, double el) override {
    calls.push_back("set " + FormatRotctlNumber(az, 3) + " " + FormatRotctlNumber(el, 3));
    return setResult;
  }
  int Stop() override {
    calls.push_back("stop");
    return stopResult;
  }
  int Park() override {
    calls.push_back("park");
    return parkResult;
  }
  std::uint32_t Status() override { return status; }
  std::string Info() override { return info; }
};

using Calls = std::vector<std::string>;

struct ExchangeCase {
  const char* name;
  std::string request;
  std::string reply;
  Calls calls;
};

std::ostream& operator<<(std::ostream& os, const ExchangeCase& c) { return os << c.name; }

class Exchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(Exchange, RepliesWithExactBytes) {
  const ExchangeCase& c = GetParam();
  FakeRotator rotator;
  RotctlSession session(rotator);
  std::string reply;
  EXPECT_EQ(session.Feed(c.request, reply), SessionEnd::Open);
  EXPECT_EQ(reply, c.reply);
  EXPECT_EQ(rotator.calls, c.calls);
}

const std::string kDumpState =
    "1\n1\nmin_az=0.000000\nmax_az=360.000000\nmin_el=0.000000\nmax_el=90.000000\n"
    "south_zero=0\nrot_type=AzEl\ndone\n";

INSTANTIATE_TEST_SUITE_P(
    Commands, Exchange,
    ::testing::Values(
        // get_pos: two values with two decimals, no RPRT in the default protocol.
        ExchangeCase{"GetPosShort", "p\n", "123.46\n7.89\n", {}},
        ExchangeCase{"GetPosLong", "\\get_pos\n", "123.46\n7.89\n", {}},
        ExchangeCase{"GetPosCrLf", "p\r\n", "123.46\n7.89\n", {}},
        ExchangeCase{"GetPosExtended", "+p\n", "get_pos:\nAzimuth: 123.46\nElevation: 7.89\nRPRT 0\n", {}},
        ExchangeCase{
            "GetPosLongExtended", "+\\get_pos\n", "get_pos:\nAzimuth: 123.46\nElevation: 7.89\nRPRT 0\n", {}},
        ExchangeCase{"GetPosSemicolon", ";p\n", "get_pos:;Azimuth: 123.46;Elevation: 7.89;RPRT 0\n", {}},
        ExchangeCase{"GetPosBar", "|p\n", "get_pos:|Azimuth: 123.46|Elevation: 7.89|RPRT 0\n", {}},
        ExchangeCase{"GetPosComma", ",p\n", "get_pos:,Azimuth: 123.46,Elevation: 7.89,RPRT 0\n", {}},
        ExchangeCase{
            "GetPosPlusThenSeparator", "+;p\n", "get_pos:;Azimuth: 123.46;Elevation: 7.89;RPRT 0\n", {}},

        // set_pos: RPRT 0, the target passed on as given.
        ExchangeCase{"SetPosShort", "P 200 30\n", "RPRT 0\n", {"set 200.000 30.000"}},
        ExchangeCase{"SetPosLong", "\\set_pos 200 30\n", "RPRT 0\n", {"set 200.000 30.000"}},
        ExchangeCase{"SetPosAsRotctlSendsIt", "P 200.000000 30.000000\n", "RPRT 0\n", {"set 200.000 30.000"}},
        ExchangeCase{"SetPosAsGpredictSendsIt", "P 180.25 45.50\n", "RPRT 0\n", {"set 180.250 45.500"}},
        ExchangeCase{"SetPosDecimalComma", "P 123,45 10,00\n", "RPRT 0\n", {"set 123.450 10.000"}},
        ExchangeCase{"SetPosTabsAndSigns", "P\t+10.5\t-0\n", "RPRT 0\n", {"set 10.500 -0.000"}},
        ExchangeCase{"SetPosLowerEdges", "P 0 0\n", "RPRT 0\n", {"set 0.000 0.000"}},
        ExchangeCase{"SetPosUpperEdges", "P 360 90\n", "RPRT 0\n", {"set 360.000 90.000"}},
        ExchangeCase{"SetPosExtended", "+P 10 20\n", "set_pos: 10 20\nRPRT 0\n", {"set 10.000 20.000"}},
        ExchangeCase{"SetPosExtendedKeepsCommaInHeader",
                     "+P 1,5 2\n",
                     "set_pos: 1,5 2\nRPRT 0\n",
                     {"set 1.500 2.000"}},
        ExchangeCase{"SetPosSemicolon", ";P 10 20\n", "set_pos: 10 20;RPRT 0\n", {"set 10.000 20.000"}},

        // set_pos refused: RPRT -1 (invalid parameter), the rotator not asked.
        // A tracker's -180..180 range: the western half is the same direction on
        // the rotator's 0..360 scale.
        ExchangeCase{"AzimuthWestOfSouthNegative", "P -120.00 45.00\n", "RPRT 0\n", {"set 240.000 45.000"}},
        ExchangeCase{"AzimuthMinus180", "P -180 10\n", "RPRT 0\n", {"set 180.000 10.000"}},
        ExchangeCase{"AzimuthJustBelow0", "P -0.01 10\n", "RPRT 0\n", {"set 359.990 10.000"}},
        ExchangeCase{
            "AzimuthNegativeGermanGpredict", "P -120,00 45,00\n", "RPRT 0\n", {"set 240.000 45.000"}},

        ExchangeCase{"AzimuthAbove360", "P 360.01 10\n", "RPRT -1\n", {}},
        ExchangeCase{"AzimuthBelowMinus180", "P -180.01 10\n", "RPRT -1\n", {}},
        ExchangeCase{"ElevationAbove90", "P 10 90.5\n", "RPRT -1\n", {}},
        ExchangeCase{"ElevationBelow0", "P 10 -1\n", "RPRT -1\n", {}},
        ExchangeCase{"NotANumber", "P nan 10\n", "RPRT -1\n", {}},
        ExchangeCase{"Infinite", "P 10 inf\n", "RPRT -1\n", {}},
        ExchangeCase{"Overflow", "P 1e400 10\n", "RPRT -1\n", {}},
        ExchangeCase{"TrailingLetters", "P 12abc 10\n", "RPRT -1\n", {}},
        ExchangeCase{"TwoCommas", "P 1,2,3 4\n", "RPRT -1\n", {}},
        ExchangeCase{"HexNumber", "P 0x10 4\n", "RPRT -1\n", {}},
        ExchangeCase{"OneArgument", "P 10\n", "RPRT -1\n", {}},
        ExchangeCase{"NoArgument", "P\n", "RPRT -1\n", {}},
        ExchangeCase{"RefusedExtended", "+P 400 20\n", "set_pos: 400 20\nRPRT -1\n", {}},
        ExchangeCase{"RefusedDropsRestOfLine", "P 400 20 S\n", "RPRT -1\n", {}},

        // stop and park.
        ExchangeCase{"StopShort", "S\n", "RPRT 0\n", {"stop"}},
        ExchangeCase{"StopLong", "\\stop\n", "RPRT 0\n", {"stop"}},
        ExchangeCase{"StopExtended", "+S\n", "stop:\nRPRT 0\n", {"stop"}},
        ExchangeCase{"ParkShort", "K\n", "RPRT 0\n", {"park"}},
        ExchangeCase{"ParkLong", "\\park\n", "RPRT 0\n", {"park"}},
        ExchangeCase{"ParkExtended", "+\\park\n", "park:\nRPRT 0\n", {"park"}},

        // get_info, get_status.
        ExchangeCase{"InfoShort", "_\n", "Test rotator\n", {}},
        ExchangeCase{"InfoLong", "\\get_info\n", "Test rotator\n", {}},
        ExchangeCase{"InfoExtended", "+_\n", "get_info:\nInfo: Test rotator\nRPRT 0\n", {}},
        ExchangeCase{"InfoBar", "|\\get_info\n", "get_info:|Info: Test rotator|RPRT 0\n", {}},
        ExchangeCase{"StatusIdle", "s\n", "\n", {}},
        ExchangeCase{"StatusIdleLong", "\\get_status\n", "\n", {}},
        ExchangeCase{"StatusIdleExtended", "+s\n", "get_status:\nStatus flags: \nRPRT 0\n", {}},

        // dump_state: what Hamlib's network client reads when it opens.
        ExchangeCase{"DumpState", "\\dump_state\n", kDumpState, {}},
        ExchangeCase{"DumpStateExtended",
                     "+\\dump_state\n",
                     "dump_state:\nrotctld Protocol Ver: 1\nRotor Model: 1\nMinimum Azimuth: 0.000000\n"
                     "Maximum Azimuth: 360.000000\nMinimum Elevation: 0.000000\n"
                     "Maximum Elevation: 90.000000\nSouth Zero: 0\nrot_type=AzEl\ndone\nRPRT 0\n",
                     {}},
        ExchangeCase{"DumpStateSemicolon",
                     ";\\dump_state\n",
                     "dump_state:;rotctld Protocol Ver: 1;Rotor Model: 1;Minimum Azimuth: 0.000000;"
                     "Maximum Azimuth: 360.000000;Minimum Elevation: 0.000000;"
                     "Maximum Elevation: 90.000000;South Zero: 0;rot_type=AzEl;done;RPRT 0\n",
                     {}},

        // Unknown and unimplemented commands: RPRT -4, their arguments not run.
        ExchangeCase{"UnknownShort", "x\n", "RPRT -4\n", {}},
        ExchangeCase{"UnknownLong", "\\foo\n", "RPRT -4\n", {}},
        ExchangeCase{"UnknownExtended", "+x\n", "RPRT -4\n", {}},
        ExchangeCase{"MoveNotImplemented", "M 8 0\n", "RPRT -4\n", {}},
        ExchangeCase{"ResetNotImplemented", "\\reset 1\n", "RPRT -4\n", {}},
        ExchangeCase{"ArgumentsNotReadAsCommands", "R S K\n", "RPRT -4\n", {}},
        ExchangeCase{"BlankAfterPrefix", "+ p\n", "RPRT -4\n", {}},

        // Line structure: blank lines, comments, several commands on a line.
        ExchangeCase{"EmptyLine", "\n", "", {}}, ExchangeCase{"BlankLine", " \t \r\n", "", {}},
        ExchangeCase{"Comment", "# S K\n", "", {}},
        ExchangeCase{"CommentAfterCommand", "S # K\n", "RPRT 0\n", {"stop"}},
        ExchangeCase{"TwoCommandsWithBlank", "p p\n", "123.46\n7.89\n123.46\n7.89\n", {}},
        ExchangeCase{"TwoCommandsAdjacent", "SK\n", "RPRT 0\nRPRT 0\n", {"stop", "park"}},
        ExchangeCase{"SetThenGet", "P 1 2 p\n", "RPRT 0\n123.46\n7.89\n", {"set 1.000 2.000"}},
        ExchangeCase{"TwoLinesInOneRead", "P 1 2\np\n", "RPRT 0\n123.46\n7.89\n", {"set 1.000 2.000"}},
        ExchangeCase{"LoneSeparator", "+\n", "", {}}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return std::string(info.param.name); });

// Replies that depend on what the rotator reports.
TEST(RotctlSessionRotatorReplies, ErrorsOfTheRotatorArePassedOn) {
  FakeRotator rotator;
  rotator.setResult = -RotErr::Rejected;
  rotator.stopResult = -RotErr::Io;
  rotator.parkResult = -RotErr::Internal;
  RotctlSession session(rotator);
  std::string reply;
  session.Feed("P 10 20\nS\n+K\n", reply);
  EXPECT_EQ(reply, "RPRT -9\nRPRT -6\npark:\nRPRT -7\n");
}

TEST(RotctlSessionRotatorReplies, StatusFlagsEachFollowedByABlank) {
  FakeRotator rotator;
  rotator.status = RotStatus::Moving | RotStatus::MovingAz | RotStatus::MovingRight;
  RotctlSession session(rotator);
  std::string reply;
  session.Feed("s\n+s\n", reply);
  EXPECT_EQ(reply,
            "MOVING MOVING_AZ MOVING_RIGHT \n"
            "get_status:\nStatus flags: MOVING MOVING_AZ MOVING_RIGHT \nRPRT 0\n");
}

TEST(RotctlSessionRotatorReplies, InfoCannotBreakTheLineStructure) {
  FakeRotator rotator;
  rotator.info = "two\nlines\r\tand\x01more";
  RotctlSession session(rotator);
  std::string reply;
  session.Feed("_\n", reply);
  EXPECT_EQ(reply, "two lines  and more\n");
}

TEST(RotctlSessionRotatorReplies, PositionsAreRoundedAsPrintfDoes) {
  struct Row {
    RotatorPosition p;
    const char* reply;
  };
  // 0.125 is exact in binary and rounds to even; 359.996 rounds up to 360.00.
  for (const Row& row : {Row{{0.125, 0.375}, "0.12\n0.38\n"}, Row{{359.996, 89.994}, "360.00\n89.99\n"},
                         Row{{-1.5, -0.001}, "-1.50\n-0.00\n"}}) {
    FakeRotator rotator;
    rotator.position = row.p;
    RotctlSession session(rotator);
    std::string reply;
    session.Feed("p\n", reply);
    EXPECT_EQ(reply, row.reply) << row.p.Az << " " << row.p.El;
  }
}

TEST(RotctlSessionRotatorReplies, DumpCapsEndsWithRprtInBothProtocols) {
  FakeRotator rotator;
  RotctlSession session(rotator);
  std::string plain;
  session.Feed("\\dump_caps\n", plain);
  EXPECT_EQ(plain.rfind("Caps dump for model:\t1\nModel name:\t\tTest rotator\n", 0), 0u) << plain;
  EXPECT_NE(plain.find("Min Azimuth:\t\t0.00\nMax Azimuth:\t\t360.00\n"), std::string::npos);
  EXPECT_NE(plain.find("Can set Position:\tY\n"), std::string::npos);
  EXPECT_TRUE(plain.ends_with("\nRPRT 0\n")) << plain;
  std::string extended;
  session.Feed("+1\n", extended);
  EXPECT_EQ(extended, "dump_caps:\n" + plain);
}

TEST(RotctlSessionRotatorReplies, LimitsAreThoseGivenToTheSession) {
  FakeRotator rotator;
  RotctlSession session(rotator, RotctlLimits{-180, 180, 0, 180});
  std::string reply;
  session.Feed("P -90 120\nP 200 10\n\\dump_state\n", reply);
  EXPECT_EQ(reply,
            "RPRT 0\nRPRT -1\n1\n1\nmin_az=-180.000000\nmax_az=180.000000\nmin_el=0.000000\n"
            "max_el=180.000000\nsouth_zero=0\nrot_type=AzEl\ndone\n");
  EXPECT_EQ(rotator.calls, Calls{"set -90.000 120.000"});
}

// How bytes arrive: split lines, limits, garbage, quit.
class RotctlSessionFeeding : public ::testing::Test {
 protected:
  FakeRotator rotator;
  RotctlSession session{rotator};
  std::string reply;
};

TEST_F(RotctlSessionFeeding, ALineSplitOverReadsRunsOnceWhenComplete) {
  EXPECT_EQ(session.Feed("P 20", reply), SessionEnd::Open);
  EXPECT_EQ(reply, "");
  EXPECT_TRUE(rotator.calls.empty());
  EXPECT_EQ(session.Feed("0 3", reply), SessionEnd::Open);
  EXPECT_TRUE(rotator.calls.empty());
  EXPECT_EQ(session.Feed("0\n", reply), SessionEnd::Open);
  EXPECT_EQ(reply, "RPRT 0\n");
  EXPECT_EQ(rotator.calls, Calls{"set 200.000 30.000"});
}

TEST_F(RotctlSessionFeeding, ByteByByte) {
  for (char c : std::string("+p\n")) session.Feed(std::string(1, c), reply);
  EXPECT_EQ(reply, "get_pos:\nAzimuth: 123.46\nElevation: 7.89\nRPRT 0\n");
}

TEST_F(RotctlSessionFeeding, AHalfLineNeverRuns) {
  session.Feed("P 10 20", reply);
  session.Feed(" S K", reply);
  EXPECT_EQ(session.Pending(), 11u);
  EXPECT_TRUE(rotator.calls.empty());
  EXPECT_EQ(reply, "");
}

TEST_F(RotctlSessionFeeding, ALineOf1024BytesIsTaken) {
  const std::string line = std::string(1023, ' ') + "S";
  EXPECT_EQ(session.Feed(line + "\n", reply), SessionEnd::Open);
  EXPECT_EQ(rotator.calls, Calls{"stop"});
}

TEST_F(RotctlSessionFeeding, ALineOf1025BytesEndsTheSessionUnrun) {
  const std::string line = std::string(1024, ' ') + "S";
  EXPECT_EQ(session.Feed(line + "\n", reply), SessionEnd::LineTooLong);
  EXPECT_TRUE(rotator.calls.empty());
  EXPECT_EQ(reply, "");
}

TEST_F(RotctlSessionFeeding, TwoKibWithoutLineFeedEndsTheSessionForGood) {
  EXPECT_EQ(session.Feed(std::string(2048, 'P'), reply), SessionEnd::LineTooLong);
  EXPECT_EQ(session.Pending(), 0u);
  EXPECT_EQ(session.Feed("S\n", reply), SessionEnd::LineTooLong);
  EXPECT_TRUE(rotator.calls.empty());
  EXPECT_EQ(reply, "");
}

TEST_F(RotctlSessionFeeding, BinaryBytesEndTheSession) {
  struct Row {
    const char* name;
    std::string bytes;
  };
  for (const Row& row : {Row{"nul", std::string("S\0\n", 3)}, Row{"high", "S\x80\n"},
                         Row{"ff", "\xff\xfb\x01"}, Row{"escape", "\x1b[A"}, Row{"del", "\x7f\n"}}) {
    FakeRotator r;
    RotctlSession s(r);
    std::string out;
    EXPECT_EQ(s.Feed(row.bytes, out), SessionEnd::Garbage) << row.name;
    EXPECT_TRUE(r.calls.empty()) << row.name;
    EXPECT_EQ(out, "") << row.name;
  }
}

TEST_F(RotctlSessionFeeding, LinesBeforeGarbageAreAnsweredTheRestIsNot) {
  EXPECT_EQ(session.Feed("S\nK\x02\nP 1 2\n", reply), SessionEnd::Garbage);
  EXPECT_EQ(reply, "RPRT 0\n");
  EXPECT_EQ(rotator.calls, Calls{"stop"});
}

// A line of many commands with long replies is answered a budget at a time: no
// turn builds much more than the budget, and the turns together give exactly what
// the whole line gives at once.
TEST(RotctlSessionBudget, LongRepliesComeABudgetAtATime) {
  struct Case {
    const char* name;
    std::string unit;  // repeated to fill a line of 1,024 characters
  };
  const Case cases[] = {{"capability dumps", "1"},
                        {"long names", "\\dump_caps"},
                        {"state dumps", "\\dump_state"},
                        {"infos", "_"},
                        {"extended positions", "+p"}};
  constexpr std::size_t kBudget = 8192;
  constexpr std::size_t kLongestReply = 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line;
    while (line.size() + c.unit.size() <= 1024) line += c.unit;
    line += "\n";
    FakeRotator whole;
    RotctlSession reference(whole);
    std::string expected;
    reference.Feed(line + line, expected);

    FakeRotator rotator;
    RotctlSession session(rotator);
    ASSERT_EQ(session.Take(line + line), SessionEnd::Open);
    std::string all;
    int turns = 0;
    for (bool more = true; more && turns < 10000; ++turns) {
      std::string reply;
      more = session.Run(reply, kBudget);
      EXPECT_LE(reply.size(), kBudget + kLongestReply);
      all += reply;
    }
    EXPECT_FALSE(session.HasWork());
    EXPECT_EQ(all, expected);
    EXPECT_GT(turns, static_cast<int>(expected.size() / (kBudget + kLongestReply)));
  }
}

TEST(RotctlSessionBudget, TakingQueuesAndEndsWithoutRunning) {
  FakeRotator rotator;
  RotctlSession session(rotator);
  EXPECT_EQ(session.Take("S\nK\nP 1"), SessionEnd::Open);
  EXPECT_TRUE(rotator.calls.empty());
  EXPECT_EQ(session.LinesTaken(), 2u);
  EXPECT_EQ(session.Take("0 20\n\x01S\n"), SessionEnd::Garbage);
  EXPECT_EQ(session.LinesTaken(), 3u);
  std::string reply;
  EXPECT_FALSE(session.Run(reply, 1 << 20));
  // The lines before the bad byte still run; the input ended there.
  EXPECT_EQ(reply, "RPRT 0\nRPRT 0\nRPRT 0\n");
  EXPECT_EQ(rotator.calls, (Calls{"stop", "park", "set 10.000 20.000"}));
  EXPECT_EQ(session.End(), SessionEnd::Garbage);
}

TEST_F(RotctlSessionFeeding, QuitEndsTheSessionAndNothingAfterItRuns) {
  for (const char* quit : {"q", "Q", "+q"}) {
    FakeRotator r;
    RotctlSession s(r);
    std::string out;
    EXPECT_EQ(s.Feed(std::string("S\n") + quit + "\nK\n", out), SessionEnd::Quit) << quit;
    EXPECT_EQ(out, "RPRT 0\n") << quit;
    EXPECT_EQ(s.Feed("K\n", out), SessionEnd::Quit) << quit;
    EXPECT_EQ(r.calls, Calls{"stop"}) << quit;
  }
}

// Numbers.
TEST(RotctlNumbers, ParseTakesOnlyWholeNumbers) {
  struct Row {
    const char* text;
    bool ok;
    double value;
  };
  for (const Row& row : {Row{"10", true, 10},    Row{"+10", true, 10},      Row{"-5.5", true, -5.5},
                         Row{"1e2", true, 100},  Row{"1.5E-1", true, 0.15}, Row{"123,45", true, 123.45},
                         Row{".5", true, 0.5},   Row{"5.", true, 5},        Row{",5", true, 0.5},
                         Row{"", false, 0},      Row{"-", false, 0},        Row{".", false, 0},
                         Row{"abc", false, 0},   Row{"12abc", false, 0},    Row{"1,2,3", false, 0},
                         Row{"1.2,3", false, 0}, Row{"nan", false, 0},      Row{"inf", false, 0},
                         Row{"1e400", false, 0}, Row{"0x10", false, 0},     Row{" 10", false, 0},
                         Row{"1e", false, 0},    Row{"--1", false, 0}}) {
    double value = -999;
    EXPECT_EQ(ParseRotctlNumber(row.text, value), row.ok) << row.text;
    if (row.ok) {
      EXPECT_DOUBLE_EQ(value, row.value) << row.text;
    }
  }
}

TEST(RotctlNumbers, FormatUsesFixedDecimalsWithAPoint) {
  EXPECT_EQ(FormatRotctlNumber(360, 6), "360.000000");
  EXPECT_EQ(FormatRotctlNumber(0, 2), "0.00");
  EXPECT_EQ(FormatRotctlNumber(2.675, 2), "2.67");              // the binary value lies just below 2.675
  EXPECT_EQ(FormatRotctlNumber(1e6 + 0.005, 2), "1000000.01");  // and this one just above
  EXPECT_EQ(FormatRotctlNumber(-12.345678, 3), "-12.346");
}

// Status flags.
TEST(RotctlStatus, DriveWordLinesBecomeMovingFlags) {
  struct Row {
    std::uint16_t drive;
    const char* text;
  };
  for (const Row& row : {
           Row{0, ""},
           Row{DriveBit::AzRight, "MOVING MOVING_AZ MOVING_RIGHT "},
           Row{DriveBit::AzLeft, "MOVING MOVING_AZ MOVING_LEFT "},
           Row{DriveBit::ElUp, "MOVING MOVING_EL MOVING_UP "},
           Row{DriveBit::ElDown, "MOVING MOVING_EL MOVING_DOWN "},
           Row{DriveBit::AzLeft | DriveBit::AzFast | DriveBit::ElDown | DriveBit::ElFast,
               "MOVING MOVING_AZ MOVING_LEFT MOVING_EL MOVING_DOWN "},
           Row{DriveBit::AzFast, ""},  // a fast line alone turns nothing
           Row{DriveBit::AzFast | DriveBit::ElFast, ""},
       }) {
    EXPECT_EQ(StatusFlagsText(StatusFromDriveWord(row.drive)), row.text) << row.drive;
  }
}

TEST(RotctlStatus, AllNamedFlagsInBitOrderUnknownBitsLeftOut) {
  EXPECT_EQ(StatusFlagsText(0xFFFFFFFFu),
            "BUSY MOVING MOVING_AZ MOVING_LEFT MOVING_RIGHT MOVING_EL MOVING_UP MOVING_DOWN "
            "LIMIT_UP LIMIT_DOWN LIMIT_LEFT LIMIT_RIGHT OVERLAP_UP OVERLAP_DOWN OVERLAP_LEFT "
            "OVERLAP_RIGHT ");
}

}  // namespace
