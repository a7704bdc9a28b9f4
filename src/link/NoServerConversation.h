// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversation on systems without DDE: no server can ever answer, so connecting
// fails at once and every request gives nothing.

#include "link/TrackerConversation.h"

namespace zabs {

class NoServerConversation final : public TrackerConversation {
 public:
  bool Connect(std::string_view, std::string_view) override { return false; }
  std::optional<std::string> Request(std::string_view, std::chrono::milliseconds) override {
    return std::nullopt;
  }
  void Close() override {}
  bool IsOpen() const override { return false; }
};

}  // namespace zabs
