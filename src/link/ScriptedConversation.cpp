// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ScriptedConversation.h"

namespace zabs {

bool ScriptedConversation::Connect(std::string_view service, std::string_view topic) {
  Close();
  Calls.push_back("connect " + std::string(service) + "|" + std::string(topic));
  open_ = ServerRunning && service == Service && topic == Topic;
  return open_;
}

std::optional<std::string> ScriptedConversation::Request(std::string_view item,
                                                         std::chrono::milliseconds timeLimit) {
  Calls.push_back("request " + std::string(item));
  LastTimeLimit = timeLimit;
  if (!open_) return std::nullopt;
  const auto it = Replies.find(item);
  if (it == Replies.end()) return std::nullopt;
  return it->second;
}

void ScriptedConversation::Close() {
  if (!open_) return;
  open_ = false;
  Calls.push_back("close");
}

std::vector<std::string> ScriptedConversation::RequestedItems() const {
  std::vector<std::string> items;
  const std::string prefix = "request ";
  for (const std::string& call : Calls) {
    if (call.rfind(prefix, 0) == 0) items.push_back(call.substr(prefix.size()));
  }
  return items;
}

}  // namespace zabs
