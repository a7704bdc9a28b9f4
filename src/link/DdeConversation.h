// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows conversation: a DDE client on the DDE management library (DDEML).
// The DDEML instance is made on first use and belongs to the thread that made it,
// the one that runs the station core's event loop; every call must come from that thread, which must pump
// window messages between calls (DDEML runs its own modal loop while a request waits). Compiled only on
// Windows.

#include "link/TrackerConversation.h"

namespace zabs {

class DdeConversation final : public TrackerConversation {
 public:
  DdeConversation() = default;
  ~DdeConversation() override;
  DdeConversation(const DdeConversation&) = delete;
  DdeConversation& operator=(const DdeConversation&) = delete;

  bool Connect(std::string_view service, std::string_view topic) override;
  // Requests the item as CF_TEXT and gives it converted from the ANSI code page to
  // UTF-8, up to the first NUL.
  std::optional<std::string> Request(std::string_view item, std::chrono::milliseconds timeLimit) override;
  void Close() override;
  bool IsOpen() const override { return conversation_ != nullptr; }

 private:
  bool Initialise();
  unsigned long instance_ = 0;    // DDEML instance id; 0 = not initialised
  void* conversation_ = nullptr;  // HCONV of the open conversation
};

}  // namespace zabs
