// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A DDE server for the tests of the Windows conversation: it serves one service and
// topic on its own thread, with its own message loop, and answers CF_TEXT requests
// from a script of replies. One server at a time per process.

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zabs::testing {

class DdeTestServer {
 public:
  // Replies per item. An item without a reply is refused. The item `silentItem`
  // is never answered: the server holds the request until Release() or until it
  // stops, so the client's time limit has to end it.
  DdeTestServer(std::string service, std::string topic, std::map<std::string, std::string> replies,
                std::string silentItem = "Silent");
  ~DdeTestServer();
  DdeTestServer(const DdeTestServer&) = delete;
  DdeTestServer& operator=(const DdeTestServer&) = delete;

  // True once the service is registered and the message loop runs.
  bool Running() const { return running_; }
  void SetReply(const std::string& item, const std::string& text);
  // Lets a held request go (it is then refused).
  void Release();

  // Conversations the server accepted and saw closed.
  int Connections() const { return connections_; }
  int Disconnections() const { return disconnections_; }
  // Waits up to `ms` for `count` disconnections, pumping nothing of the caller's.
  bool WaitForDisconnections(int count, int ms) const;

  // Called by the DDEML callback on the server's thread.
  void* Handle(unsigned type, unsigned format, void* conv, void* hsz1, void* hsz2);

 private:
  void Run();
  std::optional<std::string> ReplyFor(const std::string& item);

  std::string service_;
  std::string topic_;
  std::string silentItem_;
  std::mutex mutex_;
  std::map<std::string, std::string> replies_;
  std::atomic<bool> running_{false};
  std::atomic<bool> failed_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> disconnections_{0};
  void* releaseEvent_ = nullptr;            // HANDLE
  std::atomic<unsigned long> threadId_{0};  // DWORD of the server thread
  unsigned long instance_ = 0;              // DDEML instance of the server thread
  std::thread thread_;
};

}  // namespace zabs::testing
