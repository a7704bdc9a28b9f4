// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/WinOrbitLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "link/ScriptedConversation.h"
#include "rotor/Decoding.h"

namespace zabs {
namespace {

const std::string kDeg = "\u00B0";

// A link over a scripted WinOrbit, with a station whose target is known before
// the poll so that a poll that must not move the antenna can be caught.
class LinkFixture : public ::testing::Test {
 protected:
  LinkFixture() {
    auto conversation = std::make_unique<ScriptedConversation>();
    winorbit = conversation.get();
    link = std::make_unique<WinOrbitLink>(std::move(conversation));
    station.AzTarget = 11;
    station.ElTarget = 22;
    station.TrackingActive = true;
    winorbit->Replies["SatelliteName"] = "AO-7";
  }

  // A name poll first, so that the next poll asks for the position.
  WinOrbitPoll PollPosition(const std::string& reply) {
    winorbit->Replies["AzEl"] = reply;
    link->Poll(station);
    return link->Poll(station);
  }

  ScriptedConversation* winorbit = nullptr;
  std::unique_ptr<WinOrbitLink> link;
  StationState station;
};

void ExpectFailed(const WinOrbitPoll& poll) {
  EXPECT_EQ(poll.Status, "WinOrbit not connected!");
  EXPECT_EQ(poll.Colour, LabelColour::Navy);
  EXPECT_EQ(poll.TargetName, "Object = ******");
  EXPECT_EQ(poll.TargetAz, "AZ = ***.*" + kDeg);
  EXPECT_EQ(poll.TargetEl, "EL = ***.*" + kDeg);
  EXPECT_FALSE(poll.TargetSet);
  EXPECT_FALSE(poll.PointingDue);
}

struct PositionCase {
  const char* reply;
  double az;
  double el;
  const char* azLabel;
  const char* elLabel;
  LabelColour colour;
  bool pointing;  // with tracking on
};

std::ostream& operator<<(std::ostream& out, const PositionCase& c) { return out << '"' << c.reply << '"'; }

class PositionReply : public LinkFixture, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionReply, SetsTargetLabelsColourAndPointing) {
  const PositionCase& c = GetParam();
  const WinOrbitPoll poll = PollPosition(c.reply);
  EXPECT_EQ(poll.Status, "WinOrbit connected!");
  EXPECT_TRUE(poll.TargetSet);
  EXPECT_DOUBLE_EQ(station.AzTarget, c.az);
  EXPECT_DOUBLE_EQ(station.ElTarget, c.el);
  EXPECT_EQ(poll.TargetAz, c.azLabel + kDeg);
  EXPECT_EQ(poll.TargetEl, c.elLabel + kDeg);
  EXPECT_EQ(poll.Colour, c.colour);
  EXPECT_EQ(poll.PointingDue, c.pointing);
  EXPECT_FALSE(poll.TargetName) << "a position poll leaves the satellite's name";
  EXPECT_TRUE(station.TrackingActive);
}

INSTANTIATE_TEST_SUITE_P(
    WinOrbit, PositionReply,
    ::testing::Values(
        PositionCase{"123.4|45.6", 123.4, 45.6, "AZ = 123.4", "EL = 45.6", LabelColour::Navy, true},
        PositionCase{"123,4|45,6", 123.4, 45.6, "AZ = 123.4", "EL = 45.6", LabelColour::Navy, true},
        PositionCase{"200.0|-3.5", 200.0, -3.5, "AZ = 200.0", "EL = -3.5", LabelColour::Maroon, false},
        PositionCase{"200.0|0", 200.0, 0.0, "AZ = 200.0", "EL = 0", LabelColour::Maroon, false},
        // Each angle is its first 10 characters, shown as received, not reformatted.
        PositionCase{"123.4567890123|45.6", 123.456789, 45.6, "AZ = 123.456789", "EL = 45.6",
                     LabelColour::Navy, true},
        PositionCase{"1|2.00000000009", 1.0, 2.0, "AZ = 1", "EL = 2.00000000", LabelColour::Navy, true},
        // Characters after the 30th are ignored, even inside the elevation.
        PositionCase{"123.45678901234567890123|45.678", 123.4567890, 45.67, "AZ = 123.456789", "EL = 45.67",
                     LabelColour::Navy, true},
        // White space around a number (a server's line ending, padding) is no part of it.
        PositionCase{"  +8e1| 1E1", 80.0, 10.0, "AZ = +8e1", "EL = 1E1", LabelColour::Navy, true},
        PositionCase{"123.4|45.6\r\n", 123.4, 45.6, "AZ = 123.4", "EL = 45.6", LabelColour::Navy, true},
        PositionCase{"123.4|45.6\n", 123.4, 45.6, "AZ = 123.4", "EL = 45.6", LabelColour::Navy, true},
        PositionCase{" 123.4\t| \t45.6 ", 123.4, 45.6, "AZ = 123.4", "EL = 45.6", LabelColour::Navy, true}));

TEST_F(LinkFixture, PositionAboveHorizonWithoutTrackingNeedsNoPointing) {
  station.TrackingActive = false;
  const WinOrbitPoll poll = PollPosition("123.4|45.6");
  EXPECT_TRUE(poll.TargetSet);
  EXPECT_EQ(poll.Colour, LabelColour::Navy);
  EXPECT_FALSE(poll.PointingDue);
  EXPECT_FALSE(station.TrackingActive);
}

// A position that is not two complete numbers around "|" must not move the
// antenna: the poll counts as failed and the station record keeps its target.
class MalformedPosition : public LinkFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(MalformedPosition, FailsWithoutTouchingTheTarget) {
  const WinOrbitPoll poll = PollPosition(GetParam());
  ExpectFailed(poll);
  EXPECT_DOUBLE_EQ(station.AzTarget, 11);
  EXPECT_DOUBLE_EQ(station.ElTarget, 22);
  EXPECT_TRUE(station.TrackingActive);
  EXPECT_FALSE(link->NextAsksPosition()) << "the alternation goes on after a failure";
}

INSTANTIATE_TEST_SUITE_P(WinOrbit, MalformedPosition,
                         ::testing::Values("45.6", "abc|def", "", "123.4|", "|45.6", "12 3|4", "123.4|\r\n",
                                           "123.4|45.6 x\r\n", "\t|45.6",
                                           "1e999|5",  // out of range: no finite angle
                                           // the elevation lies beyond the 30th character
                                           "123.4567890123456789012345678|45.6"));

struct NameCase {
  const char* reply;
  const char* label;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << '"' << c.reply << '"'; }

class NameReply : public LinkFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameReply, ShowsTheNameCutTo30Characters) {
  winorbit->Replies["SatelliteName"] = GetParam().reply;
  const WinOrbitPoll poll = link->Poll(station);
  EXPECT_EQ(poll.Status, "WinOrbit connected!");
  EXPECT_EQ(poll.TargetName, GetParam().label);
  EXPECT_FALSE(poll.Colour);
  EXPECT_FALSE(poll.TargetAz);
  EXPECT_FALSE(poll.TargetEl);
  EXPECT_FALSE(poll.TargetSet);
  EXPECT_FALSE(poll.PointingDue);
  EXPECT_DOUBLE_EQ(station.AzTarget, 11);
}

INSTANTIATE_TEST_SUITE_P(
    WinOrbit, NameReply,
    ::testing::Values(NameCase{"ISS", "Object = ISS"}, NameCase{"", "Object = "},
                      NameCase{"ISS (ZARYA)\r\n", "Object = ISS (ZARYA)"},
                      NameCase{"  AO-7\t", "Object = AO-7"},
                      NameCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd",
                               "Object = ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
                      // 29 letters and two non-ASCII ones: the 30th character stays whole.
                      NameCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ012\u00E9\u00E8",
                               "Object = ABCDEFGHIJKLMNOPQRSTUVWXYZ012\u00E9"}));

TEST_F(LinkFixture, EachPollConnectsAsksOneItemAndCloses) {
  winorbit->Replies["AzEl"] = "1|2";
  link->Poll(station);
  link->Poll(station);
  EXPECT_EQ(winorbit->Calls,
            (std::vector<std::string>{"connect WinOrbit|TrackingInfo", "request SatelliteName", "close",
                                      "connect WinOrbit|TrackingInfo", "request AzEl", "close"}));
  EXPECT_EQ(winorbit->LastTimeLimit, std::chrono::milliseconds(1000));
  EXPECT_FALSE(winorbit->IsOpen());
}

TEST_F(LinkFixture, ItemsAlternateThroughFailuresAndStops) {
  winorbit->Replies["AzEl"] = "1|2";
  link->Poll(station);  // name
  winorbit->ServerRunning = false;
  ExpectFailed(link->Poll(station));  // position asked for, no server
  link->Stop();
  winorbit->ServerRunning = true;
  link->Poll(station);  // name again
  link->Stop();
  EXPECT_TRUE(link->NextAsksPosition());
  EXPECT_EQ(link->Poll(station).Status, "WinOrbit connected!");  // position
  EXPECT_EQ(winorbit->RequestedItems(), (std::vector<std::string>{"SatelliteName", "SatelliteName", "AzEl"}))
      << "no request is made without a conversation";
  EXPECT_FALSE(winorbit->IsOpen());
}

TEST_F(LinkFixture, ARefusedItemFailsOnlyItsOwnPolls) {
  winorbit->Replies.erase("SatelliteName");
  winorbit->Replies["AzEl"] = "30|40";
  std::vector<std::string> statuses;
  for (int i = 0; i < 4; ++i) statuses.push_back(link->Poll(station).Status);
  EXPECT_EQ(statuses, (std::vector<std::string>{"WinOrbit not connected!", "WinOrbit connected!",
                                                "WinOrbit not connected!", "WinOrbit connected!"}));
  EXPECT_DOUBLE_EQ(station.AzTarget, 30);
  EXPECT_DOUBLE_EQ(station.ElTarget, 40);
}

TEST_F(LinkFixture, AnUnservedTopicFails) {
  winorbit->Topic = "OtherTopic";
  ExpectFailed(link->Poll(station));
  ExpectFailed(link->Poll(station));
  EXPECT_TRUE(winorbit->RequestedItems().empty());
  EXPECT_DOUBLE_EQ(station.AzTarget, 11);
}

// Where no DDE server can exist every poll fails at once; a poll that waited for
// the request's time limit would stall the GUI thread for a second each time.
TEST(NoServerLink, EveryPollFailsAtOnce) {
  WinOrbitLink link(MakeTrackerConversation());
  StationState station;
  station.AzTarget = 5;
  station.ElTarget = 6;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) ExpectFailed(link.Poll(station));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_DOUBLE_EQ(station.AzTarget, 5);
  EXPECT_DOUBLE_EQ(station.ElTarget, 6);
}

}  // namespace
}  // namespace zabs
