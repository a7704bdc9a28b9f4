// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/AsciiLower.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

namespace zabs {
namespace {

// A Turkish desktop: std::tolower('I') is not 'i' there (dotless i, or 'I' itself
// in UTF-8), the trap the program's own lower-casing avoids.
constexpr const char* kTurkishLocale = "tr_TR.UTF-8";

class TurkishLocale {
 public:
  TurkishLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, kTurkishLocale) != nullptr;
  }
  ~TurkishLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  TurkishLocale(const TurkishLocale&) = delete;
  TurkishLocale& operator=(const TurkishLocale&) = delete;
  bool Active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

void CheckNames() {
  struct Case {
    const char* text;
    const char* lowered;
  };
  const Case cases[] = {
      {"", ""},
      {"DRIVER", "driver"},
      {"PpDev", "ppdev"},
      {"[Interface] Driver=SIMULATOR", "[interface] driver=simulator"},
      {"Classic-2", "classic-2"},
      {"@[`{", "@[`{"},                                // the neighbours of 'A'..'Z' and 'a'..'z'
      {"\307AY", "\307ay"},                            // a Latin-1 byte (0xC7) stays as it is
      {"\xC4\xB0ZM\xC4\xB0R", "\xC4\xB0zm\xC4\xB0r"},  // UTF-8 capital dotted I stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AsciiLower(c.text), c.lowered);
    EXPECT_TRUE(SameIgnoringAsciiCase(c.text, c.lowered));
  }
  EXPECT_EQ(AsciiLower('I'), 'i');
  EXPECT_EQ(AsciiLower('\xDD'), '\xDD');
  EXPECT_FALSE(SameIgnoringAsciiCase("driver", "drive"));
  EXPECT_FALSE(SameIgnoringAsciiCase("\xC7", "\xE7"));  // no case outside ASCII
}

TEST(AsciiLower, OnlyAToZChangeWhateverTheLocale) {
  {
    SCOPED_TRACE("C locale");
    CheckNames();
  }
  TurkishLocale turkish;
  ASSERT_TRUE(turkish.Active()) << "the locale tr_TR.UTF-8 is not installed; scripts/setup generates it";
  // The trap is real here: the C library would not lower-case 'I' to 'i'.
  ASSERT_NE(std::tolower('I'), 'i');
  SCOPED_TRACE(kTurkishLocale);
  CheckNames();
}

}  // namespace
}  // namespace zabs
