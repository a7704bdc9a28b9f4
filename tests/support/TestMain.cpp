// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the unit test programs: GoogleTest's, run in the comma locale when
// ZABS_TEST_COMMA_LOCALE names one. The test command runs every program a second time
// so, under de_DE.UTF-8: the C library's and the C++ library's global locale then
// write and expect a decimal comma, and any number text that does not go through the
// program's own number functions fails its test. A locale that is missing, or that
// does not use a comma, fails the whole run rather than passing in the wrong locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (const char* name = std::getenv("ZABS_TEST_COMMA_LOCALE"); name != nullptr && *name != '\0') {
    bool ok = std::setlocale(LC_ALL, name) != nullptr;
    if (ok) {
      try {
        std::locale::global(std::locale(name));
      } catch (const std::runtime_error&) {
        ok = false;
      }
    }
    if (!ok || std::string(std::localeconv()->decimal_point) != ",") {
      std::fprintf(stderr,
                   "The locale %s is not installed or has no decimal comma; scripts/setup "
                   "generates de_DE.UTF-8.\n",
                   name);
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
