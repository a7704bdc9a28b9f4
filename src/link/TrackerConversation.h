// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversation with an outside satellite tracker: connect to a service and a
// topic, request items as text, close. On Windows this is a DDE client conversation;
// elsewhere no such server exists. Everything runs on the thread of the station core's
// event loop, and a request waits (within its time limit) for the server's answer.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zabs {

// How long one request waits for the server before it gives nothing.
inline constexpr std::chrono::milliseconds kRequestTimeLimit{1000};

class TrackerConversation {
 public:
  virtual ~TrackerConversation() = default;

  // Opens a conversation with `service` on `topic`; a conversation still open is
  // closed first. False when no server answers for that service and topic.
  virtual bool Connect(std::string_view service, std::string_view topic) = 0;

  // The item's text (UTF-8, up to the server's terminating NUL). Nothing when no
  // conversation is open, the server refuses the item or delivers no data, or the
  // time limit passes. An empty text is an answer, not a failure.
  virtual std::optional<std::string> Request(std::string_view item, std::chrono::milliseconds timeLimit) = 0;

  // Ends the open conversation, if any.
  virtual void Close() = 0;

  virtual bool IsOpen() const = 0;
};

// The platform's conversation: DDE on Windows, the always-failing one elsewhere.
std::unique_ptr<TrackerConversation> MakeTrackerConversation();

}  // namespace zabs
