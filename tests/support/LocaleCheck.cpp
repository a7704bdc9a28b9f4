// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every window test program: when ZABS_TEST_COMMA_LOCALE is set, the
// program must really run in a locale with a decimal comma once the application
// object has taken the locale from the environment (as it does on a German desktop).
// Otherwise the run ends at once instead of passing in the wrong locale.

#include <QCoreApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void RequireCommaLocale() {
  const char* name = std::getenv("ZABS_TEST_COMMA_LOCALE");
  if (name == nullptr || *name == '\0') return;
  if (std::string(std::localeconv()->decimal_point) != ",") {
    std::fprintf(stderr,
                 "The locale %s is not in force (is it installed? scripts/setup generates "
                 "de_DE.UTF-8).\n",
                 name);
    std::exit(1);
  }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(RequireCommaLocale)
