// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/DdeConversation.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <ddeml.h>

#include <algorithm>
#include <cstring>

namespace zabs {
namespace {

// A client-only instance receives no transactions it must answer.
HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// A DDEML string handle, freed when it goes out of scope.
class StringHandle {
 public:
  StringHandle(DWORD instance, std::string_view text) : instance_(instance) {
    const std::string copy(text);  // DDEML wants a NUL-terminated string
    handle_ = DdeCreateStringHandleA(instance, copy.c_str(), CP_WINANSI);
  }
  ~StringHandle() {
    if (handle_) DdeFreeStringHandle(instance_, handle_);
  }
  StringHandle(const StringHandle&) = delete;
  StringHandle& operator=(const StringHandle&) = delete;
  HSZ get() const { return handle_; }

 private:
  DWORD instance_;
  HSZ handle_ = nullptr;
};

// CF_TEXT is in the ANSI code page; the program's texts are UTF-8.
std::string AnsiToUtf8(const std::string& ansi) {
  if (ansi.empty()) return ansi;
  const int size = static_cast<int>(std::min<std::size_t>(ansi.size(), 1 << 20));
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
  if (wideLength <= 0) return ansi;
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), wideLength);
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return ansi;
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// DDEML's time limit in milliseconds: at least 1, and never TIMEOUT_ASYNC, which
// would turn the request into an asynchronous one.
DWORD TimeLimit(std::chrono::milliseconds limit) {
  const long long ms = std::clamp<long long>(limit.count(), 1, 24LL * 3600 * 1000);
  return static_cast<DWORD>(ms);
}

}  // namespace

DdeConversation::~DdeConversation() {
  Close();
  if (instance_ != 0) DdeUninitialize(instance_);
}

bool DdeConversation::Initialise() {
  if (instance_ != 0) return true;
  DWORD instance = 0;
  if (DdeInitializeA(&instance, ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
    return false;
  }
  instance_ = instance;
  return true;
}

bool DdeConversation::Connect(std::string_view service, std::string_view topic) {
  Close();
  if (!Initialise()) return false;
  const StringHandle serviceName(instance_, service);
  const StringHandle topicName(instance_, topic);
  if (!serviceName.get() || !topicName.get()) return false;
  conversation_ = DdeConnect(instance_, serviceName.get(), topicName.get(), nullptr);
  return conversation_ != nullptr;
}

std::optional<std::string> DdeConversation::Request(std::string_view item,
                                                    std::chrono::milliseconds timeLimit) {
  if (!conversation_) return std::nullopt;
  const StringHandle itemName(instance_, item);
  if (!itemName.get()) return std::nullopt;
  DWORD status = 0;
  const HDDEDATA data = DdeClientTransaction(nullptr, 0, static_cast<HCONV>(conversation_), itemName.get(),
                                             CF_TEXT, XTYP_REQUEST, TimeLimit(timeLimit), &status);
  if (!data) return std::nullopt;
  const DWORD size = DdeGetData(data, nullptr, 0, 0);
  std::string text(size, '\0');
  if (size > 0) DdeGetData(data, reinterpret_cast<LPBYTE>(text.data()), size, 0);
  DdeFreeDataHandle(data);
  text.resize(std::strlen(text.c_str()));  // up to the terminating NUL
  return AnsiToUtf8(text);
}

void DdeConversation::Close() {
  if (!conversation_) return;
  DdeDisconnect(static_cast<HCONV>(conversation_));
  conversation_ = nullptr;
}

}  // namespace zabs
