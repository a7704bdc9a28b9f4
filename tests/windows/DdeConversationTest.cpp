// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows conversation against a DDE server on another thread: what the
// satellite link relies on from DDE, checked on the real DDE management library.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "DdeTestServer.h"
#include "link/DdeConversation.h"
#include "link/WinOrbitLink.h"

namespace zabs {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// What the GUI thread's event loop does between two handlers: dispatch the
// thread's pending messages, DDEML's acknowledgements among them. The conversation
// expects this between calls (wine's DDEML mixes up the replies of two requests
// made back to back without it).
void PumpMessages() {
  MSG msg;
  const auto end = steady_clock::now() + milliseconds(50);
  do {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(5);
  } while (steady_clock::now() < end);
}

class DdeFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Running()) << "the test server did not start"; }

  testing::DdeTestServer server{
      "WinOrbit", "TrackingInfo", {{"SatelliteName", "AO-7"}, {"AzEl", "123,4|45,6"}, {"Empty", ""}}};
  DdeConversation conv;
};

TEST_F(DdeFixture, ConnectsGetsItemsAsTextAndCloses) {
  ASSERT_TRUE(conv.Connect("WinOrbit", "TrackingInfo"));
  EXPECT_TRUE(conv.IsOpen());
  EXPECT_EQ(conv.Request("SatelliteName", kRequestTimeLimit), "AO-7");
  PumpMessages();
  EXPECT_EQ(conv.Request("AzEl", kRequestTimeLimit), "123,4|45,6");
  PumpMessages();
  EXPECT_EQ(conv.Request("Empty", kRequestTimeLimit), "") << "an empty text is an answer";
  PumpMessages();
  conv.Close();
  EXPECT_FALSE(conv.IsOpen());
  EXPECT_EQ(conv.Request("SatelliteName", kRequestTimeLimit), std::nullopt);
  EXPECT_TRUE(server.WaitForDisconnections(1, 2000)) << "the server saw no disconnect";
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(DdeFixture, AnUnknownItemGivesNothingAndTheConversationGoesOn) {
  ASSERT_TRUE(conv.Connect("WinOrbit", "TrackingInfo"));
  EXPECT_EQ(conv.Request("NoSuchItem", kRequestTimeLimit), std::nullopt);
  PumpMessages();
  EXPECT_EQ(conv.Request("SatelliteName", kRequestTimeLimit), "AO-7");
}

TEST_F(DdeFixture, AnUnknownTopicOrServiceDoesNotConnect) {
  EXPECT_FALSE(conv.Connect("WinOrbit", "OtherTopic"));
  EXPECT_FALSE(conv.IsOpen());
  EXPECT_EQ(conv.Request("SatelliteName", kRequestTimeLimit), std::nullopt);
  EXPECT_FALSE(conv.Connect("NoSuchService", "TrackingInfo"));
  EXPECT_EQ(server.Connections(), 0);
}

TEST_F(DdeFixture, ASilentServerIsGivenUpAtTheTimeLimit) {
  ASSERT_TRUE(conv.Connect("WinOrbit", "TrackingInfo"));
  const auto start = steady_clock::now();
  EXPECT_EQ(conv.Request("Silent", milliseconds(500)), std::nullopt);
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, milliseconds(400)) << "the request did not wait for the server";
  EXPECT_LT(waited, milliseconds(2500)) << "the request overran its time limit";
  server.Release();
  PumpMessages();
  conv.Close();
  EXPECT_FALSE(conv.IsOpen());
  // A new conversation works after the abandoned request.
  ASSERT_TRUE(conv.Connect("WinOrbit", "TrackingInfo"));
  EXPECT_EQ(conv.Request("SatelliteName", kRequestTimeLimit), "AO-7");
}

TEST_F(DdeFixture, ConnectingAgainClosesTheOpenConversation) {
  ASSERT_TRUE(conv.Connect("WinOrbit", "TrackingInfo"));
  ASSERT_TRUE(conv.Connect("WinOrbit", "TrackingInfo"));
  EXPECT_TRUE(server.WaitForDisconnections(1, 2000));
  conv.Close();
  EXPECT_TRUE(server.WaitForDisconnections(2, 2000));
  EXPECT_EQ(server.Connections(), 2);
}

TEST(DdeLink, PollsNameAndPositionFromTheServer) {
  testing::DdeTestServer server{
      "WinOrbit", "TrackingInfo", {{"SatelliteName", "ISS"}, {"AzEl", "123,4|45,6"}}};
  ASSERT_TRUE(server.Running());
  WinOrbitLink link(MakeTrackerConversation());
  StationState station;
  station.TrackingActive = true;
  const WinOrbitPoll name = link.Poll(station);
  EXPECT_EQ(name.Status, "WinOrbit connected!");
  EXPECT_EQ(name.TargetName, "Object = ISS");
  PumpMessages();  // the poll timer's tick comes from the event loop
  const WinOrbitPoll position = link.Poll(station);
  EXPECT_EQ(position.Status, "WinOrbit connected!");
  EXPECT_DOUBLE_EQ(station.AzTarget, 123.4);
  EXPECT_DOUBLE_EQ(station.ElTarget, 45.6);
  EXPECT_TRUE(position.PointingDue);
  EXPECT_TRUE(server.WaitForDisconnections(2, 2000)) << "each poll closes its conversation";
}

}  // namespace
}  // namespace zabs
