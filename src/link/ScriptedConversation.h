// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A conversation played from a script, for tests: a pretend server that serves one
// service and topic and answers each item with a standing reply. Every call is
// recorded so that a test can check what was asked, in which order, and that every
// conversation was closed.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/TrackerConversation.h"

namespace zabs {

class ScriptedConversation final : public TrackerConversation {
 public:
  // The pretend server. While it is not running, connecting fails.
  bool ServerRunning = true;
  std::string Service = "WinOrbit";
  std::string Topic = "TrackingInfo";
  // The answer to each item; an item without an entry, or with an empty optional,
  // gives nothing (the server refuses it).
  std::map<std::string, std::optional<std::string>, std::less<>> Replies;

  // The calls in order: "connect SERVICE|TOPIC", "request ITEM", "close".
  // Closing with nothing open is not recorded.
  std::vector<std::string> Calls;
  // The time limit of the last request.
  std::chrono::milliseconds LastTimeLimit{0};

  bool Connect(std::string_view service, std::string_view topic) override;
  std::optional<std::string> Request(std::string_view item, std::chrono::milliseconds timeLimit) override;
  void Close() override;
  bool IsOpen() const override { return open_; }

  // The items requested so far, in order.
  std::vector<std::string> RequestedItems() const;

 private:
  bool open_ = false;
};

}  // namespace zabs
