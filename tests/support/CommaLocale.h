// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A German desktop's locale for the tests: the C library's LC_ALL and the C++ global
// locale set to de_DE.UTF-8, whose decimal separator is ",", for the life of the
// object, and the previous ones restored afterwards. Under it printf writes "1,50"
// and strtod stops at a ".", so any number text that does not go through the
// program's own number functions shows up. scripts/setup generates the locale; a
// test that needs it fails (never skips) when it is missing.

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace zabs::test {

inline constexpr const char* kCommaLocaleName = "de_DE.UTF-8";

class CommaLocale {
 public:
  CommaLocale() : previousC_(std::setlocale(LC_ALL, nullptr)), previousCpp_(std::locale()) {
    if (std::setlocale(LC_ALL, kCommaLocaleName) == nullptr) return;
    try {
      std::locale::global(std::locale(kCommaLocaleName));
    } catch (const std::runtime_error&) {
      return;
    }
    const std::lconv* conv = std::localeconv();
    active_ = conv != nullptr && std::string(conv->decimal_point) == ",";
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, previousC_.c_str());
    std::locale::global(previousCpp_);
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // True when the comma locale is in force (the locale exists on this machine).
  bool Active() const { return active_; }

 private:
  std::string previousC_;
  std::locale previousCpp_;
  bool active_ = false;
};

// The message for a failed Active() check.
inline constexpr const char* kCommaLocaleMissing =
    "the locale de_DE.UTF-8 is not installed; scripts/setup generates it";

}  // namespace zabs::test
