// SPDX-License-Identifier: GPL-3.0-or-later
// The rotctld protocol session: exact reply bytes for every command in both
// response protocols, the checks on "P", "M", "R", "V", "v" and the settings
// commands, arguments on later lines, line ends, and the session's limits (line
// length, binary bytes, lines split over reads, quit). The reference bytes are those that
// Hamlib 4.5's rotctld sends for the same requests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/NumberText.h"
#include "net/RotctlProtocol.h"
#include "rotor/StationState.h"

using namespace zabs;

namespace {

// A rotator that answers with set values and records what it was asked to do.
class FakeRotator : public RotatorControl {
 public:
  // Three decimals, so that the two-decimal replies show rounding: 123.456 is sent as 123.46 and
  // 7.891 as 7.89. A set command does not change this value, so "P 1 2 p" still reads back 123.46
  // and 7.89.
  RotatorPosition position{123.456, 7.891};
  // The results that the matching calls hand back. 0 becomes "RPRT 0"; an error is stored as a
  // negative number, as in -RotErr::Rejected, and the session prints it unchanged after RPRT.
  int setResult = 0;
  int stopResult = 0;
  int parkResult = 0;
  // A set of RotStatus bits. With 0 the status reply is an empty line, as the idle cases expect.
  std::uint32_t status = 0;
  std::string info = "Test rotator";
  // One entry for each order, in the order they came. The getters leave no entry, so an empty list
  // shows that the rotator was not told to do anything, not that it was not asked for a value.
  std::vector<std::string> calls;

  RotatorPosition GetPosition() override { return position; }
  // Written down with three decimals, one more than a position reply has, so a target rounded on
  // its way here would show: "P 180.25 45.50" must arrive as "set 180.250 45.500". The sign of
  // zero is kept too, and "-0" is recorded as "-0.000". The entry is made whatever setResult says.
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
  // Gets the direction as a number even when the client sent a word, since the session translates
  // first: "M LEFT 50" is recorded as "move 8 50". A speed of -1 (keep the speed) comes through as
  // -1.
  int Move(int direction, int speed) override {
    calls.push_back("move " + IntegerText(direction) + " " + IntegerText(speed));
    return 0;
  }
  int Reset(int what) override {
    calls.push_back("reset " + IntegerText(what));
    return 0;
  }
  // Keeps the value as well as recording it, so that "V SPEED 80 v SPEED" on one line reads back
  // 80 and not the starting 40.
  int SetSpeed(int value) override {
    calls.push_back("speed " + IntegerText(value));
    speed = value;
    return 0;
  }
  int Speed() override { return speed; }
  // The value that the get_level cases expect in their replies as long as no set_level has run.
  int speed = 40;
};

// A rotator that carries out only the commands every rotator must.
class PlainRotator : public RotatorControl {
 public:
  // Move, Reset, SetSpeed and Speed are not overridden here, so calls to them reach the defaults
  // of RotatorControl. OptionalCommandsDefaultToNotImplemented depends on that: an override added
  // here would change its replies.
  RotatorPosition GetPosition() override { return {}; }
  int SetPosition(double, double) override { return 0; }
  int Stop() override { return 0; }
  int Park() override { return 0; }
  std::uint32_t Status() override { return 0; }
  std::string Info() override { return "Plain"; }
};

using Calls = std::vector<std::string>;

// One request with everything it must cause: the bytes sent back and the orders given to the
// rotator. Both are compared whole, so an extra reply line or a repeated order fails the case.
struct ExchangeCase {
  // Also used as the last part of the test's name, so it must be unique within the suite and made
  // of letters and digits; GoogleTest does not accept blanks or punctuation there.
  const char* name;
  // A std::string and not a character pointer, because a request may hold a NUL. Such a case has
  // to give its length, as in std::string("S\0\nK\n", 5); without it the text would end after the
  // "S".
  std::string request;
  std::string reply;
  Calls calls;
};

// GoogleTest uses this to print the parameter of a case, so a failure shows the short name instead
// of a dump of the object's bytes.
std::ostream& operator<<(std::ostream& os, const ExchangeCase& c) { return os << c.name; }

class Exchange : public ::testing::TestWithParam<ExchangeCase> {};

// Each case gets its own rotator and session, so no speed, waiting command or half line carries
// over to the next one. The session must still be open afterwards, even for refused input: a bad
// parameter, an unknown command or a binary byte costs an RPRT line, not the connection.
TEST_P(Exchange, RepliesWithExactBytes) {
  const ExchangeCase& c = GetParam();
  FakeRotator rotator;
  RotctlSession session(rotator);
  std::string reply;
  EXPECT_EQ(session.Feed(c.request, reply), SessionEnd::Open);
  EXPECT_EQ(reply, c.reply);
  EXPECT_EQ(rotator.calls, c.calls);
}

// The plain form of the reply. Its first two lines are bare numbers, which the extended form
// labels as protocol version and rotor model. The ranges are the limits a session has when it is
// given none, 0..360 and 0..90, printed with six decimals.
const std::string kDumpState =
    "1\n1\nmin_az=0.000000\nmax_az=360.000000\nmin_el=0.000000\nmax_el=90.000000\n"
    "south_zero=0\nrot_type=AzEl\ndone\n";

// With the default range of 0..360, an azimuth from -180 to below 0 is turned into the same
// direction by adding 360: -120 becomes 240 and -0.01 becomes 359.99. Outside that, -180.01 and
// 360.01 are refused with RPRT -1. An extended reply repeats the arguments as they were typed
// ("1,5"), while the rotator gets the parsed value (1.500). A refused argument also drops the rest
// of its line, so the stop in "P 400 20 S" does not run.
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
        ExchangeCase{"BadSecondArgument", "P 10 abc\n", "RPRT -1\n", {}},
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
        ExchangeCase{
            "StatusIdleLongExtended", "+\\get_status\n", "get_status:\nStatus flags: \nRPRT 0\n", {}},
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
        ExchangeCase{"FunctionsNotImplemented", "U MGF 1\n", "RPRT -4\n", {}},
        ExchangeCase{"ArgumentsNotReadAsCommands", "w S K\n", "RPRT -4\n", {}},
        ExchangeCase{"BlankAfterPrefix", "+ p\n", "RPRT -4\n", {}},

        // Line structure: blank lines, comments, several commands on a line.
        ExchangeCase{"EmptyLine", "\n", "", {}}, ExchangeCase{"BlankLine", " \t \r\n", "", {}},
        ExchangeCase{"Comment", "# S K\n", "", {}},
        ExchangeCase{"CommentAfterCommand", "S # K\n", "RPRT 0\n", {"stop"}},
        ExchangeCase{"TwoCommandsWithBlank", "p p\n", "123.46\n7.89\n123.46\n7.89\n", {}},
        ExchangeCase{"TwoCommandsAdjacent", "SK\n", "RPRT 0\nRPRT 0\n", {"stop", "park"}},
        ExchangeCase{"SetThenGet", "P 1 2 p\n", "RPRT 0\n123.46\n7.89\n", {"set 1.000 2.000"}},
        ExchangeCase{"TwoLinesInOneRead", "P 1 2\np\n", "RPRT 0\n123.46\n7.89\n", {"set 1.000 2.000"}},
        ExchangeCase{"LoneSeparator", "+\n", "", {}},

        // move: Hamlib's direction numbers and words, speeds 1..100 or -1 (keep).
        ExchangeCase{"MoveLeft", "M 8 50\n", "RPRT 0\n", {"move 8 50"}},
        ExchangeCase{"MoveLong", "\\move 16 100\n", "RPRT 0\n", {"move 16 100"}},
        ExchangeCase{"MoveUpSlowest", "M 2 1\n", "RPRT 0\n", {"move 2 1"}},
        ExchangeCase{"MoveDownKeepSpeed", "M 4 -1\n", "RPRT 0\n", {"move 4 -1"}},
        ExchangeCase{"MoveWords",
                     "M CCW 5 M CW 5 M UP 5 M DOWN 5 M LEFT 5 M RIGHT 5\n",
                     "RPRT 0\nRPRT 0\nRPRT 0\nRPRT 0\nRPRT 0\nRPRT 0\n",
                     {"move 8 5", "move 16 5", "move 2 5", "move 4 5", "move 8 5", "move 16 5"}},
        ExchangeCase{"MoveExtended", "+M 8 50\n", "move: 8 50\nRPRT 0\n", {"move 8 50"}},
        ExchangeCase{"MoveBadDirection", "M 3 50\n", "RPRT -1\n", {}},
        ExchangeCase{"MoveDirectionZero", "M 0 50\n", "RPRT -1\n", {}},
        ExchangeCase{"MoveBothAxes", "M 24 50\n", "RPRT -1\n", {}},
        ExchangeCase{"MoveLowerCaseWord", "M left 50\n", "RPRT -1\n", {}},
        ExchangeCase{"MoveSpeedZero", "M 8 0\n", "RPRT -1\n", {}},
        ExchangeCase{"MoveSpeedAbove100", "M 8 101\n", "RPRT -1\n", {}},
        ExchangeCase{"MoveSpeedFraction", "M 8 5.5\n", "RPRT -1\n", {}},
        ExchangeCase{"MoveSpeedHex", "M 8 0x10\n", "RPRT -1\n", {}},
        ExchangeCase{"MoveSpeedHuge", "M 8 99999999999\n", "RPRT -1\n", {}},
        ExchangeCase{"MoveRefusedExtendedEchoes", "+M 3 50\n", "move: 3 50\nRPRT -1\n", {}},

        // reset: "reset all" is the one kind.
        ExchangeCase{"ResetAll", "R 1\n", "RPRT 0\n", {"reset 1"}},
        ExchangeCase{"ResetLong", "\\reset 1\n", "RPRT 0\n", {"reset 1"}},
        ExchangeCase{"ResetExtended", "+R 1\n", "reset: 1\nRPRT 0\n", {"reset 1"}},
        ExchangeCase{"ResetOtherKind", "R 2\n", "RPRT -1\n", {}},
        ExchangeCase{"ResetNotANumber", "R abc\n", "RPRT -1\n", {}},

        // Levels: SPEED only.
        ExchangeCase{"SetSpeed", "V SPEED 50\n", "RPRT 0\n", {"speed 50"}},
        ExchangeCase{"SetSpeedLong", "\\set_level SPEED 100\n", "RPRT 0\n", {"speed 100"}},
        ExchangeCase{"SetSpeedExtended", "+V SPEED 7\n", "set_level: SPEED 7\nRPRT 0\n", {"speed 7"}},
        ExchangeCase{"SetSpeedZero", "V SPEED 0\n", "RPRT -1\n", {}},
        ExchangeCase{"SetSpeedAbove100", "V SPEED 101\n", "RPRT -1\n", {}},
        ExchangeCase{"SetSpeedNotANumber", "V SPEED fast\n", "RPRT -1\n", {}},
        ExchangeCase{"SetOtherLevel", "V MGL 1\n", "RPRT -11\n", {}},
        ExchangeCase{"SetLevelList", "V ?\n", "SPEED \nRPRT 0\n", {}},
        ExchangeCase{"SetLevelListExtended", "+V ?\n", "set_level: ?\nSPEED \nRPRT 0\n", {}},
        ExchangeCase{"GetSpeed", "v SPEED\n", "40\n", {}},
        ExchangeCase{"GetSpeedLong", "\\get_level SPEED\n", "40\n", {}},
        ExchangeCase{"GetSpeedExtended", "+v SPEED\n", "get_level: SPEED\n40\nRPRT 0\n", {}},
        ExchangeCase{"GetOtherLevel", "v MGL\n", "RPRT -1\n", {}},
        ExchangeCase{"GetLevelList", "v ?\n", "SPEED \n", {}},
        ExchangeCase{"GetLevelListExtended", "+v ?\n", "get_level: ?\nSPEED \nRPRT 0\n", {}},
        ExchangeCase{"SetThenGetSpeed", "V SPEED 80 v SPEED\n", "RPRT 0\n80\n", {"speed 80"}},

        // The range settings: read, never changed by a client.
        ExchangeCase{"GetConf", "\\get_conf max_az\n", "360.000000\n", {}},
        ExchangeCase{"GetConfExtended", "+\\get_conf min_el\n", "get_conf: min_el\n0.000000\nRPRT 0\n", {}},
        ExchangeCase{"GetConfUnknown", "\\get_conf timeout\n", "RPRT -1\n", {}},
        ExchangeCase{"SetConfRejected", "\\set_conf min_az -180\n", "RPRT -9\n", {}},
        ExchangeCase{"SetConfShortRejected", "C max_el 180\n", "RPRT -9\n", {}},
        ExchangeCase{"SetConfUnknown", "C timeout 5\n", "RPRT -1\n", {}},
        ExchangeCase{"SetConfExtended", "+C max_el 180\n", "set_conf: max_el 180\nRPRT -9\n", {}},
        ExchangeCase{"DumpConf",
                     "\\dump_conf\n",
                     "min_az=0.000000\nmax_az=360.000000\nmin_el=0.000000\nmax_el=90.000000\nRPRT 0\n",
                     {}},
        ExchangeCase{"DumpConfSemicolon",
                     ";\\dump_conf\n",
                     "dump_conf:;min_az=0.000000;max_az=360.000000;min_el=0.000000;max_el=90.000000;RPRT 0\n",
                     {}},

        // Arguments missing at the end of a line come from the next lines.
        ExchangeCase{"ArgumentsOnNextLine", "P\n10 20\n", "RPRT 0\n", {"set 10.000 20.000"}},
        ExchangeCase{"SecondArgumentOnNextLine", "P 10\n20\n", "RPRT 0\n", {"set 10.000 20.000"}},
        ExchangeCase{"ArgumentsOverBlankLines",
                     "P\n\n \n10\n\n20 p\n",
                     "RPRT 0\n123.46\n7.89\n",
                     {"set 10.000 20.000"}},
        ExchangeCase{
            "ArgumentsOnNextLineExtended", "+P\n10 20\n", "set_pos: 10 20\nRPRT 0\n", {"set 10.000 20.000"}},
        ExchangeCase{"LongNameArgumentsOnNextLine", "\\move\nLEFT\n9\n", "RPRT 0\n", {"move 8 9"}},
        ExchangeCase{"AfterAnotherCommand", "S P\n1 2\n", "RPRT 0\nRPRT 0\n", {"stop", "set 1.000 2.000"}},
        ExchangeCase{"BadArgumentOnNextLine", "P 10\nS\n", "RPRT -1\n", {}},
        ExchangeCase{"ListQueryNeedsNoMore", "V ?\n", "SPEED \nRPRT 0\n", {}},

        // Left-over numbers after the arguments are skipped; commands still run.
        ExchangeCase{"SurplusNumber", "P 10 20 30\n", "RPRT 0\n", {"set 10.000 20.000"}},
        ExchangeCase{"SurplusNumbers", "P 10 20 30 -4.5 1e3\n", "RPRT 0\n", {"set 10.000 20.000"}},
        ExchangeCase{
            "SurplusThenCommand", "P 10 20 30 S\n", "RPRT 0\nRPRT 0\n", {"set 10.000 20.000", "stop"}},
        ExchangeCase{"SurplusOnlyAfterArguments", "S 30\n", "RPRT 0\nRPRT -4\n", {"stop"}},

        // Line ends: CR, LF and CR LF are each one end.
        ExchangeCase{"CrEndsALine", "p\rS\r", "123.46\n7.89\nRPRT 0\n", {"stop"}},
        ExchangeCase{"CrLfIsOneEnd", "P\r\n1 2\r\n", "RPRT 0\n", {"set 1.000 2.000"}},
        ExchangeCase{"LfCrIsTwoEnds", "S\n\rK\n", "RPRT 0\nRPRT 0\n", {"stop", "park"}},
        ExchangeCase{"CrAloneIsNoCommand", "\r\r\n\n", "", {}},

        // A line with a byte that is no text is refused whole; the next is run.
        ExchangeCase{"NulInLine", std::string("S\0\nK\n", 5), "RPRT -1\nRPRT 0\n", {"park"}},
        ExchangeCase{"DelInLine", "S\x7f\nK\n", "RPRT -1\nRPRT 0\n", {"park"}},
        ExchangeCase{"Utf8InLine", "P 10\xc2\xb0 20\nK\n", "RPRT -1\nRPRT 0\n", {"park"}},
        ExchangeCase{"EscapeSequence", "\x1b[A\nK\n", "RPRT -1\nRPRT 0\n", {"park"}},
        ExchangeCase{"BadLineDropsWaitingCommand", "P\n\xff\nS\n", "RPRT -1\nRPRT 0\n", {"stop"}}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return std::string(info.param.name); });

// Replies that depend on what the rotator reports.
TEST(RotctlSessionRotatorReplies, ErrorsOfTheRotatorArePassedOn) {
  FakeRotator rotator;
  // Three different errors, so that a mixed-up result would show: Rejected is sent as -9, Io as -6
  // and Internal as -7.
  rotator.setResult = -RotErr::Rejected;
  rotator.stopResult = -RotErr::Io;
  rotator.parkResult = -RotErr::Internal;
  RotctlSession session(rotator);
  std::string reply;
  // All three arguments are valid, so the errors can come only from the rotator. The "+K" shows
  // that an extended reply keeps its "park:" header when the command fails.
  session.Feed("P 10 20\nS\n+K\n", reply);
  EXPECT_EQ(reply, "RPRT -9\nRPRT -6\npark:\nRPRT -7\n");
}

// The blank also follows the last flag, before the line end, so the flags are not merely joined by
// blanks. The extended reply puts the same text after its label and then adds the RPRT line, which
// the plain reply does not have.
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

TEST(RotctlSessionRotatorReplies, StatusLongFormAnswersAsTheShortOne) {
  FakeRotator rotator;
  rotator.status = RotStatus::Moving | RotStatus::MovingEl | RotStatus::MovingDown;
  RotctlSession session(rotator);
  std::string shortForm;
  std::string longForm;
  session.Feed("s\n+s\n", shortForm);
  session.Feed("\\get_status\n+\\get_status\n", longForm);
  EXPECT_EQ(longForm, shortForm);
  // Guards against two replies that are equal but wrong, such as two empty ones. The length is
  // that of the three flags with their blanks: 7 + 10 + 12 = 29.
  EXPECT_EQ(longForm.substr(0, 29), "MOVING MOVING_EL MOVING_DOWN ");
}

// A rotator that does not override the optional commands tells the client so;
// what the session checks itself is still refused as invalid first.
TEST(RotctlSessionRotatorReplies, OptionalCommandsDefaultToNotImplemented) {
  PlainRotator rotator;
  RotctlSession session(rotator);
  std::string reply;
  // The first and the last command differ only in the direction. 8 is valid, so the call reaches
  // the rotator and gives -4; 3 fails the session's own check and gives -1. The extended get_level
  // still prints its header before the error, unlike an unknown command, which gets the RPRT line
  // alone.
  session.Feed("M 8 50\nR 1\nV SPEED 50\nv SPEED\n+v SPEED\nM 3 50\n", reply);
  EXPECT_EQ(reply, "RPRT -4\nRPRT -4\nRPRT -4\nRPRT -4\nget_level: SPEED\nRPRT -4\nRPRT -1\n");
}

TEST(RotctlSessionRotatorReplies, SettingsAreTheSessionsLimits) {
  FakeRotator rotator;
  // The limits are given as lowest and highest azimuth, then lowest and highest elevation, as the
  // dump_conf reply below shows.
  RotctlSession session(rotator, RotctlLimits{-180, 540, -5, 180});
  std::string reply;
  // The last get_conf comes after the attempt to set min_az to 0. It must still read -180, which
  // proves that the RPRT -9 was a real refusal and not just an error after the change.
  session.Feed("\\get_conf min_az\n\\get_conf max_az\n\\dump_conf\nC min_az 0\n\\get_conf min_az\n", reply);
  EXPECT_EQ(reply,
            "-180.000000\n540.000000\nmin_az=-180.000000\nmax_az=540.000000\nmin_el=-5.000000\n"
            "max_el=180.000000\nRPRT 0\nRPRT -9\n-180.000000\n");
}

TEST(RotctlSessionRotatorReplies, InfoCannotBreakTheLineStructure) {
  FakeRotator rotator;
  // Each control byte becomes one blank: the LF gives one, the CR and the tab give two, and the
  // 0x01 gives one. A line feed passed on as it is would look to the client like the start of
  // another reply line.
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
    // A new rotator and session for each row, so the reply holds the two lines of this row alone.
    FakeRotator rotator;
    rotator.position = row.p;
    RotctlSession session(rotator);
    std::string reply;
    session.Feed("p\n", reply);
    EXPECT_EQ(reply, row.reply) << row.p.Az << " " << row.p.El;
  }
}

// The plain reply ends with "RPRT 0" too, which p, s and _ do not do in the default protocol. The
// extended reply is therefore the plain text with the header line before it, and the last check
// compares exactly that.
TEST(RotctlSessionRotatorReplies, DumpCapsEndsWithRprtInBothProtocols) {
  FakeRotator rotator;
  RotctlSession session(rotator);
  std::string plain;
  session.Feed("\\dump_caps\n", plain);
  // rfind with position 0 can match only at the very start, so this checks the beginning of the
  // text and does not search all of it.
  EXPECT_EQ(plain.rfind("Caps dump for model:\t1\nModel name:\t\tTest rotator\n", 0), 0u) << plain;
  EXPECT_NE(plain.find("Min Azimuth:\t\t0.00\nMax Azimuth:\t\t360.00\n"), std::string::npos);
  // The version comes from the build's ZABS_VERSION macro, so a new version needs no change here.
  EXPECT_NE(plain.find(std::string("Backend version:\t") + ZABS_VERSION + "\n"), std::string::npos) << plain;
  for (const char* line :
       {"Can set Position:\tY\n", "Can Reset:\t\tY\n", "Can Move:\t\tY\n", "Can set Conf:\t\tN\n",
        "Can get Conf:\t\tY\n", "Get level: SPEED(1..100/1) \n", "Set level: SPEED(1..100/1) \n"}) {
    EXPECT_NE(plain.find(line), std::string::npos) << line;
  }
  EXPECT_TRUE(plain.ends_with("\nRPRT 0\n")) << plain;
  std::string extended;
  // "1" is the short name of dump_caps, so this checks the short name and the extended form
  // together.
  session.Feed("+1\n", extended);
  EXPECT_EQ(extended, "dump_caps:\n" + plain);
}

TEST(RotctlSessionRotatorReplies, LimitsAreThoseGivenToTheSession) {
  FakeRotator rotator;
  RotctlSession session(rotator, RotctlLimits{-180, 180, 0, 180});
  std::string reply;
  // With a range that starts at -180, the azimuth -90 is passed on as it is and not turned into
  // 270. 200 lies above the highest azimuth and is refused; it is not turned into -160, though
  // that would be in range. The elevation 120 is accepted because the limit is 180 here instead of
  // 90.
  session.Feed("P -90 120\nP 200 10\n\\dump_state\n", reply);
  EXPECT_EQ(reply,
            "RPRT 0\nRPRT -1\n1\n1\nmin_az=-180.000000\nmax_az=180.000000\nmin_el=0.000000\n"
            "max_el=180.000000\nsouth_zero=0\nrot_type=AzEl\ndone\n");
  EXPECT_EQ(rotator.calls, Calls{"set -90.000 120.000"});
}

// How bytes arrive: split lines, limits, garbage, quit.
class RotctlSessionFeeding : public ::testing::Test {
 protected:
  // Must stand before the session, which is built from it: members are made in the order of their
  // declaration and destroyed in reverse, so the rotator is there for the session's whole life.
  // GoogleTest makes a new set of all three for each test.
  FakeRotator rotator;
  RotctlSession session{rotator};
  std::string reply;
};

TEST_F(RotctlSessionFeeding, ALineSplitOverReadsRunsOnceWhenComplete) {
  // The reads break inside both numbers: "P 20", "0 3" and "0" make "P 200 30". Taking the end of
  // a read for the end of a word would give 20 or 3 instead.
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
  // The hardest way to split a line: the prefix, the command and the line end each come in a read
  // of their own. The reply must be the same as for "+p" sent at once.
  for (char c : std::string("+p\n")) session.Feed(std::string(1, c), reply);
  EXPECT_EQ(reply, "get_pos:\nAzimuth: 123.46\nElevation: 7.89\nRPRT 0\n");
}

TEST_F(RotctlSessionFeeding, AHalfLineNeverRuns) {
  session.Feed("P 10 20", reply);
  session.Feed(" S K", reply);
  // Pending counts the bytes of the line that has no end yet: 7 for "P 10 20" and 4 for " S K".
  // The three commands in it are complete in themselves, but they wait for the line end.
  EXPECT_EQ(session.Pending(), 11u);
  EXPECT_TRUE(rotator.calls.empty());
  EXPECT_EQ(reply, "");
}

TEST_F(RotctlSessionFeeding, ALineOf1024BytesIsTaken) {
  // 1,023 blanks and the command make 1,024 bytes. The line feed is not counted, and the command
  // stands last so that a line cut short would lose it.
  const std::string line = std::string(1023, ' ') + "S";
  EXPECT_EQ(session.Feed(line + "\n", reply), SessionEnd::Open);
  EXPECT_EQ(rotator.calls, Calls{"stop"});
}

TEST_F(RotctlSessionFeeding, ALineOf1025BytesEndsTheSessionUnrun) {
  // One blank more than the longest line allowed, 1,025 bytes. The whole line arrives with its
  // line feed in one read, so the limit must be checked for finished lines as well as for a line
  // still growing.
  const std::string line = std::string(1024, ' ') + "S";
  EXPECT_EQ(session.Feed(line + "\n", reply), SessionEnd::LineTooLong);
  EXPECT_TRUE(rotator.calls.empty());
  EXPECT_EQ(reply, "");
}

TEST_F(RotctlSessionFeeding, TwoKibWithoutLineFeedEndsTheSessionForGood) {
  // The limit does not wait for a line end: the session ends as soon as the unfinished line is too
  // long. What was collected is dropped, and the end is final, so the valid "S" sent next gets
  // neither a reply nor a stop.
  EXPECT_EQ(session.Feed(std::string(2048, 'P'), reply), SessionEnd::LineTooLong);
  EXPECT_EQ(session.Pending(), 0u);
  EXPECT_EQ(session.Feed("S\n", reply), SessionEnd::LineTooLong);
  EXPECT_TRUE(rotator.calls.empty());
  EXPECT_EQ(reply, "");
}

TEST_F(RotctlSessionFeeding, BinaryBytesAreRefusedAndTheSessionGoesOn) {
  struct Row {
    const char* name;
    std::string bytes;
    const char* reply;
  };
  // The last row has no line end, so nothing may be answered yet; the refusal comes once the line
  // is complete. In the other rows each bad line gets a single RPRT -1, however many bad bytes it
  // holds.
  for (const Row& row :
       {Row{"nul", std::string("S\0\n", 3), "RPRT -1\n"}, Row{"high", "S\x80\n", "RPRT -1\n"},
        Row{"telnet", "\xff\xfb\x01\n", "RPRT -1\n"}, Row{"escape", "\x1b[A\n", "RPRT -1\n"},
        Row{"del", "\x7f\n", "RPRT -1\n"}, Row{"two bad lines", "\x01\n\x02\r\n", "RPRT -1\nRPRT -1\n"},
        Row{"no line end yet", "S\x80", ""}}) {
    FakeRotator r;
    RotctlSession s(r);
    std::string out;
    EXPECT_EQ(s.Feed(row.bytes, out), SessionEnd::Open) << row.name;
    EXPECT_TRUE(r.calls.empty()) << row.name;
    EXPECT_EQ(out, row.reply) << row.name;
    out.clear();
    // The leading line feed is an empty line after most rows and gives no reply. After "S\x80" it
    // ends the bad line, which adds an RPRT -1 before the RPRT 0. That is why only the end of the
    // text is compared, and why the one stop must come from the "S" sent here.
    EXPECT_EQ(s.Feed("\nS\n", out), SessionEnd::Open) << row.name;
    EXPECT_TRUE(out.ends_with("RPRT 0\n")) << row.name << ": " << out;
    EXPECT_EQ(r.calls, Calls{"stop"}) << row.name;
  }
}

TEST_F(RotctlSessionFeeding, LinesAroundGarbageAreAnswered) {
  // The "K" stands before the bad byte and would be a valid command, yet it must not park the
  // rotator: a line is checked whole before any of it runs. The lines before and after it are not
  // affected.
  EXPECT_EQ(session.Feed("S\nK\x02\nP 1 2\n", reply), SessionEnd::Open);
  EXPECT_EQ(reply, "RPRT 0\nRPRT -1\nRPRT 0\n");
  // The outer parentheses are needed because the macro would otherwise split its arguments at the
  // comma between the braces.
  EXPECT_EQ(rotator.calls, (Calls{"stop", "set 1.000 2.000"}));
}

TEST_F(RotctlSessionFeeding, ACommandWaitsForItsArgumentsAcrossReads) {
  EXPECT_EQ(session.Feed("+P\n", reply), SessionEnd::Open);
  // A command that lacks arguments does not count as work. If it did, a caller that runs the
  // session while HasWork is true would go round without end.
  EXPECT_FALSE(session.HasWork());  // nothing to run until the next line comes
  EXPECT_EQ(reply, "");
  // The CR ends the line by itself, so "100" is taken now. The command still lacks its second
  // argument, so nothing is answered.
  EXPECT_EQ(session.Feed("100\r", reply), SessionEnd::Open);
  EXPECT_EQ(reply, "");
  EXPECT_EQ(session.Feed("\n", reply), SessionEnd::Open);  // the LF of the CR LF
  EXPECT_EQ(session.Feed("45\n", reply), SessionEnd::Open);
  // The header shows both arguments on one line, although they came on two, and it is written only
  // once the command is complete.
  EXPECT_EQ(reply, "set_pos: 100 45\nRPRT 0\n");
  EXPECT_EQ(rotator.calls, Calls{"set 100.000 45.000"});
  // The three lines are "+P", "100" and "45". The LF that arrived in a read of its own belongs to
  // the CR before it; counted as a line end, it would make four.
  EXPECT_EQ(session.LinesTaken(), 3u);
}

TEST_F(RotctlSessionFeeding, AWaitingCommandStaysWithinTwoLines) {
  // However many blank lines come, the command waiting is kept without them.
  session.Feed("M " + std::string(1000, ' ') + "\n", reply);
  // 100 lines of 1,000 blanks each are within the line limit one by one, but together they come to
  // 100,000 bytes. Added to the waiting command, they would let a client make the session grow
  // without end.
  for (int i = 0; i < 100; ++i) session.Feed(std::string(1000, ' ') + "\n", reply);
  // The word stands in the middle of 1,004 bytes, so the blanks on both sides of it have to go as
  // well. The command then waits once more, for the speed.
  EXPECT_EQ(session.Feed(std::string(500, ' ') + "LEFT" + std::string(500, ' ') + "\n", reply),
            SessionEnd::Open);
  EXPECT_EQ(session.Feed("77\n", reply), SessionEnd::Open);
  EXPECT_EQ(reply, "RPRT 0\n");
  EXPECT_EQ(rotator.calls, Calls{"move 8 77"});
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
  // How far a turn may go past the budget: a reply that is begun below it is still finished. The
  // check below therefore allows 8,192 + 1,024 = 9,216 bytes a turn.
  constexpr std::size_t kLongestReply = 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fills the line with as many whole units as fit into 1,024 bytes, with no blanks between
    // them: 1,024 times "_" or 512 times "+p". The line end is added afterwards, since it does not
    // count towards the limit.
    std::string line;
    while (line.size() + c.unit.size() <= 1024) line += c.unit;
    line += "\n";
    FakeRotator whole;
    RotctlSession reference(whole);
    std::string expected;
    // The same two lines in one go give the text to compare with. Two lines are used so that a
    // turn also has to stop and go on across a line end.
    reference.Feed(line + line, expected);

    FakeRotator rotator;
    RotctlSession session(rotator);
    // Take only queues the lines; the commands run in the calls of Run below. Feed would do both
    // and leave nothing to divide into turns.
    ASSERT_EQ(session.Take(line + line), SessionEnd::Open);
    std::string all;
    int turns = 0;
    // The count is a stop for a Run that keeps reporting more work without getting on. The check
    // of HasWork after the loop then fails, and the test does not hang.
    for (bool more = true; more && turns < 10000; ++turns) {
      std::string reply;
      more = session.Run(reply, kBudget);
      EXPECT_LE(reply.size(), kBudget + kLongestReply);
      all += reply;
    }
    EXPECT_FALSE(session.HasWork());
    EXPECT_EQ(all, expected);
    // Makes sure that the work was really divided. For the infos, 2,048 replies of 13 bytes make
    // 26,624 bytes; divided by 9,216 that gives 2, so at least three turns are needed.
    EXPECT_GT(turns, static_cast<int>(expected.size() / (kBudget + kLongestReply)));
  }
}

TEST(RotctlSessionBudget, TakingQueuesAndEndsWithoutRunning) {
  FakeRotator rotator;
  RotctlSession session(rotator);
  // Two lines are complete and counted. "P 1" has no line end and stays behind until the next Take
  // makes it "P 10 20".
  EXPECT_EQ(session.Take("S\nK\nP 1"), SessionEnd::Open);
  EXPECT_TRUE(rotator.calls.empty());
  EXPECT_EQ(session.LinesTaken(), 2u);
  EXPECT_EQ(session.Take("0 20\n\x01S\n"), SessionEnd::Open);
  // The line with the 0x01 is counted like the others. Its refusal is queued in its place, so the
  // RPRT -1 comes after the replies to the lines before it.
  EXPECT_EQ(session.LinesTaken(), 4u);
  // 1,100 bytes without a line end are past the limit of 1,024, so the input ends here. The four
  // lines already queued are kept.
  EXPECT_EQ(session.Take(std::string(1100, 'p')), SessionEnd::LineTooLong);
  std::string reply;
  // Run returns false once nothing is left to do. The budget of 1,048,576 bytes is far more than
  // these replies need, so one turn is enough.
  EXPECT_FALSE(session.Run(reply, 1 << 20));
  // The lines before the line too long still run; the input ended there.
  EXPECT_EQ(reply, "RPRT 0\nRPRT 0\nRPRT 0\nRPRT -1\n");
  EXPECT_EQ(rotator.calls, (Calls{"stop", "park", "set 10.000 20.000"}));
  // Running the rest of the queue does not clear the reason for the end, so a caller can still ask
  // for it after the last reply.
  EXPECT_EQ(session.End(), SessionEnd::LineTooLong);
}

TEST_F(RotctlSessionFeeding, QuitEndsTheSessionAndNothingAfterItRuns) {
  // Quit has no reply of its own, not even an RPRT line in the extended form. The "K" in the same
  // read and the one sent later are both dropped, so the stop before the quit remains the only
  // order.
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
  // One comma is read as the decimal point, but a second comma, or a comma together with a point,
  // is refused: "1.2,3" could mean more than one number. The whole text must be used up, so
  // "12abc" and "1e" fail, and so does the leading blank of " 10". Values that are not finite fail
  // as well, be they written as "nan" and "inf" or too large, like "1e400".
  for (const Row& row : {Row{"10", true, 10},    Row{"+10", true, 10},      Row{"-5.5", true, -5.5},
                         Row{"1e2", true, 100},  Row{"1.5E-1", true, 0.15}, Row{"123,45", true, 123.45},
                         Row{".5", true, 0.5},   Row{"5.", true, 5},        Row{",5", true, 0.5},
                         Row{"", false, 0},      Row{"-", false, 0},        Row{".", false, 0},
                         Row{"abc", false, 0},   Row{"12abc", false, 0},    Row{"1,2,3", false, 0},
                         Row{"1.2,3", false, 0}, Row{"nan", false, 0},      Row{"inf", false, 0},
                         Row{"1e400", false, 0}, Row{"0x10", false, 0},     Row{" 10", false, 0},
                         Row{"1e", false, 0},    Row{"--1", false, 0}}) {
    // Differs from all the expected values, so a parse that reports success without storing a
    // number fails the comparison. What a refused text leaves here is not checked.
    double value = -999;
    EXPECT_EQ(ParseRotctlNumber(row.text, value), row.ok) << row.text;
    if (row.ok) {
      EXPECT_DOUBLE_EQ(value, row.value) << row.text;
    }
  }
}

TEST(RotctlNumbers, FormatUsesFixedDecimalsWithAPoint) {
  // The second argument is the number of decimals: settings and limits are sent with six,
  // positions with two, and the fake rotator records its targets with three.
  EXPECT_EQ(FormatRotctlNumber(360, 6), "360.000000");
  EXPECT_EQ(FormatRotctlNumber(0, 2), "0.00");
  EXPECT_EQ(FormatRotctlNumber(2.675, 2), "2.67");              // the binary value lies just below 2.675
  EXPECT_EQ(FormatRotctlNumber(1e6 + 0.005, 2), "1000000.01");  // and this one just above
  EXPECT_EQ(FormatRotctlNumber(-12.345678, 3), "-12.346");
}

// Status flags.
TEST(RotctlStatus, DriveWordLinesBecomeMovingFlags) {
  // Goes through both steps at once: StatusFromDriveWord turns the drive bits into status bits,
  // and StatusFlagsText names those. A turning line sets three flags: MOVING, the axis and the
  // direction. With both axes turning, MOVING is still named once, and the fast lines add nothing
  // to the text.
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
  // All 32 bits are set but just 16 names come out, so a bit without a name leaves no gap and no
  // stray blank. The order is fixed by the bits, and each name has its blank, the last one too.
  EXPECT_EQ(StatusFlagsText(0xFFFFFFFFu),
            "BUSY MOVING MOVING_AZ MOVING_LEFT MOVING_RIGHT MOVING_EL MOVING_UP MOVING_DOWN "
            "LIMIT_UP LIMIT_DOWN LIMIT_LEFT LIMIT_RIGHT OVERLAP_UP OVERLAP_DOWN OVERLAP_LEFT "
            "OVERLAP_RIGHT ");
}

}  // namespace

namespace zabs {
namespace {

// A client's move is its claim on the rotator until it moves, stops or parks it
// otherwise (the server ends the move when such a client goes).
TEST(RotctlMoving, TheLastCommandToMoveTheRotatorDecides) {
  struct Case {
    const char* input;
    bool moving;
  };
  // An accepted move sets the claim, and reading the position or the status leaves it in place.
  // Stop, a new target, park and reset each end it. "M 99 80" is refused for its direction and
  // never reaches the rotator, so it makes no claim.
  const Case cases[] = {
      {"M 16 80\n", true},     {"M 16 80\np\ns\n", true},
      {"M 16 80\nS\n", false}, {"M 16 80\nP 10 20\n", false},
      {"M 16 80\nK\n", false}, {"M 16 80\nR 1\n", false},
      {"M 99 80\n", false},    {"p\n", false},
  };
  for (const Case& c : cases) {
    FakeRotator rotator;
    RotctlSession session(rotator);
    std::string reply;
    session.Feed(c.input, reply);
    // Asked after all the lines have run, so it gives the state that the last of them left behind.
    EXPECT_EQ(session.Moving(), c.moving) << c.input;
  }
}

}  // namespace
}  // namespace zabs
