// SPDX-License-Identifier: GPL-3.0-or-later
#include "DdeTestServer.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <ddeml.h>

#include <chrono>

namespace zabs::testing {
namespace {

// The constructor sets this before the server thread starts, and the destructor clears it only
// after that thread has been joined.
DdeTestServer* g_server = nullptr;  // DDEML callbacks carry no user pointer

HDDEDATA CALLBACK ServerCallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA, ULONG_PTR,
                                 ULONG_PTR) {
  if (!g_server) return nullptr;
  return static_cast<HDDEDATA>(g_server->Handle(type, format, conv, hsz1, hsz2));
}

// Names longer than 255 characters come back cut to the buffer, which keeps room for the
// terminating zero.
std::string Text(DWORD instance, HSZ hsz) {
  char buffer[256] = {};
  DdeQueryStringA(instance, hsz, buffer, sizeof buffer, CP_WINANSI);
  return buffer;
}

}  // namespace

DdeTestServer::DdeTestServer(std::string service, std::string topic,
                             std::map<std::string, std::string> replies, std::string silentItem)
    : service_(std::move(service)),
      topic_(std::move(topic)),
      silentItem_(std::move(silentItem)),
      replies_(std::move(replies)) {
  g_server = this;
  // Manual reset: once Release() has set the event it stays set, so later requests for the silent
  // item are refused at once.
  releaseEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this] { Run(); });
  // The constructor returns on success, on failure or after ten seconds alike, so callers must
  // check Running().
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!running_ && !failed_ && std::chrono::steady_clock::now() < deadline) Sleep(5);
}

DdeTestServer::~DdeTestServer() {
  // A held request blocks the server thread, which must get back to its message loop before it can
  // see WM_QUIT and be joined.
  Release();
  if (threadId_ != 0) PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
  if (thread_.joinable()) thread_.join();
  CloseHandle(releaseEvent_);
  g_server = nullptr;
}

void DdeTestServer::SetReply(const std::string& item, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[item] = text;
}

void DdeTestServer::Release() { SetEvent(releaseEvent_); }

bool DdeTestServer::WaitForDisconnections(int count, int ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (disconnections_ < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(5);
  }
  return true;
}

// Returns a copy made under the lock, since SetReply() may change the map from another thread.
std::optional<std::string> DdeTestServer::ReplyFor(const std::string& item) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = replies_.find(item);
  if (it == replies_.end()) return std::nullopt;
  return it->second;
}

void* DdeTestServer::Handle(unsigned type, unsigned format, void*, void* hsz1, void* hsz2) {
  switch (type) {
    case XTYP_CONNECT:  // hsz1 topic, hsz2 service
      return reinterpret_cast<void*>(
          static_cast<ULONG_PTR>(Text(instance_, static_cast<HSZ>(hsz1)) == topic_ ? TRUE : FALSE));
    case XTYP_CONNECT_CONFIRM: ++connections_; return nullptr;
    case XTYP_DISCONNECT: ++disconnections_; return nullptr;
    case XTYP_REQUEST: {  // hsz1 topic, hsz2 item
      if (format != CF_TEXT) return nullptr;
      const std::string item = Text(instance_, static_cast<HSZ>(hsz2));
      if (item == silentItem_) {
        // This stalls the whole server thread: no other message is dispatched until Release() or
        // ten seconds have passed.
        WaitForSingleObject(releaseEvent_, 10000);
        return nullptr;
      }
      const std::optional<std::string> reply = ReplyFor(item);
      if (!reply) return nullptr;
      // The size counts the terminating zero: "AO-7" is sent as 5 bytes and an empty reply as 1,
      // which keeps it distinct from the null that refuses. DDEML copies the bytes, so the local
      // string may go.
      return DdeCreateDataHandle(instance_, reinterpret_cast<LPBYTE>(const_cast<char*>(reply->c_str())),
                                 static_cast<DWORD>(reply->size() + 1), 0, static_cast<HSZ>(hsz2), CF_TEXT,
                                 0);
    }
    default: return nullptr;
  }
}

void DdeTestServer::Run() {
  MSG msg;
  // PostThreadMessageA fails for a thread without a queue, so the queue must exist before
  // threadId_ is published.
  PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // make the thread's queue
  DWORD instance = 0;
  const UINT flags = APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_EXECUTES | CBF_FAIL_POKES |
                     CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
  if (DdeInitializeA(&instance, ServerCallback, flags, 0) != DMLERR_NO_ERROR) {
    failed_ = true;
    return;
  }
  // Handle() needs the instance to read names, so it is stored before the service is registered
  // and clients can connect.
  instance_ = instance;
  const HSZ service = DdeCreateStringHandleA(instance, service_.c_str(), CP_WINANSI);
  if (!service || !DdeNameService(instance, service, nullptr, DNS_REGISTER)) {
    if (service) DdeFreeStringHandle(instance, service);
    DdeUninitialize(instance);
    failed_ = true;
    return;
  }
  // Set before running_, so a constructor that saw the server running leaves the destructor an id
  // to post to.
  threadId_ = GetCurrentThreadId();
  running_ = true;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  running_ = false;
  DdeNameService(instance, service, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(instance, service);
  // DDEML must be uninitialized on the thread that initialized it, hence here and not in the
  // destructor.
  DdeUninitialize(instance);
}

}  // namespace zabs::testing
