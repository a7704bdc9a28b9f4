// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "CommaLocale.h"

namespace zabs {
namespace {

// Runs `check` once in the "C" locale and once under the German locale, where the C
// library's own number functions would use a decimal comma.
void InBothLocales(const std::function<void()>& check) {
  {
    SCOPED_TRACE("C locale");
    check();
  }
  test::CommaLocale comma;
  ASSERT_TRUE(comma.Active()) << test::kCommaLocaleMissing;
  SCOPED_TRACE("de_DE.UTF-8");
  check();
}

TEST(FormatFixed, WidthDecimalsSignAndRounding) {
  struct Case {
    double value;
    int decimals;
    int width;
    const char* expected;
  };
  const Case cases[] = {
      {123.44, 1, 3, "123.4"},
      {5, 1, 3, "5.0"},
      {-12.5, 1, 3, "-12.5"},
      {1.0, 2, 0, "1.00"},
      {-11.625, 4, 0, "-11.6250"},
      {7, 1, 8, "     7.0"},
      {0.0, 0, 3, "  0"},
      {359.989, 1, 3, "360.0"},
      {1.5, 2, 0, "1.50"},
      {48.25, 4, 0, "48.2500"},
      {0.125, 2, 0, "0.12"},
      {0.375, 2, 0, "0.38"},
      {2.675, 2, 0, "2.67"},
      {-0.0, 1, 0, "-0.0"},
      {-0.04, 1, 0, "-0.0"},
      {1e21, 0, 0, "1000000000000000000000"},
      {std::nan(""), 2, 5, "  nan"},
      {std::numeric_limits<double>::infinity(), 1, 0, "inf"},
      {-std::numeric_limits<double>::infinity(), 1, 6, "  -inf"},
  };
  InBothLocales([&] {
    for (const auto& c : cases) {
      EXPECT_EQ(FormatFixed(c.value, c.decimals, c.width), c.expected)
          << c.value << " d=" << c.decimals << " w=" << c.width;
    }
  });
}

TEST(FormatFixed, HugeValuesDoNotOverflow) {
  EXPECT_EQ(FormatFixed(1e300, 2).size(), 301u + 3u);
  EXPECT_EQ(FormatFixed(-1e308, 4, 10).substr(0, 2), "-1");
  EXPECT_EQ(FormatFixed(-1.7976931348623157e308, 30).size(), 1u + 309u + 1u + 30u);
}

TEST(FormatGeneral, MatchesPrintfsGFormAndReadsBack) {
  struct Case {
    double value;
    int digits;
    const char* expected;
  };
  const Case cases[] = {
      {0.1, 17, "0.10000000000000001"},     {384400.5, 17, "384400.5"},
      {1e-7, 17, "9.9999999999999995e-08"}, {-2.5, 3, "-2.5"},
      {123456789.0, 4, "1.235e+08"},        {0.0, 17, "0"},
  };
  InBothLocales([&] {
    for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value, c.digits), c.expected) << c.value;
    for (double v : {0.1, 1.0 / 3.0, 6378.14, -1e-300, 1.7976931348623157e308}) {
      EXPECT_EQ(ParseStrictNumber(FormatGeneral(v, 17)), v);
    }
  });
}

TEST(IntegerText, WholeNumbersWithoutGrouping) {
  InBothLocales([] {
    EXPECT_EQ(IntegerText(0), "0");
    EXPECT_EQ(IntegerText(1234567), "1234567");
    EXPECT_EQ(IntegerText(-4533), "-4533");
    EXPECT_EQ(IntegerText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  });
}

TEST(CutText, KeepsTheFirstCharacters) {
  EXPECT_EQ(CutText("12345.6", 6), "12345.");
  EXPECT_EQ(CutText("abc", 10), "abc");
  EXPECT_EQ(CutText("", 3), "");
}

TEST(ParseStrictNumber, AcceptsTheDecimalFormsOnly) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"15", 15.0},
      {"-15", -15.0},
      {"  +2.5", 2.5},
      {"2e1", 20.0},
      {"1.5E-1", 0.15},
      {".5", 0.5},
      {"5.", 5.0},
      {"1,5", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"1.5 ", std::nullopt},
      {"abc", std::nullopt},
      {"1e", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"0x10", std::nullopt},
      {"1.2.3", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"+-1", std::nullopt},
      {"48.25", 48.25},
      {"0.00", 0.0},
      {"1e400", inf},
      {"-1e400", -inf},
      {"0.0001e309", 1e305},
      {"1e-400", 0.0},
      {"12345678901234567890e-330", 1.2345678901234568e-311},
      {"000.000e99999", 0.0},
      {"100000e-99999", 0.0},
  };
  InBothLocales([&] {
    for (const auto& c : cases) {
      const auto got = ParseStrictNumber(c.text);
      ASSERT_EQ(got.has_value(), c.expected.has_value()) << "'" << c.text << "'";
      if (got) {
        EXPECT_EQ(*got, *c.expected) << "'" << c.text << "'";
      }
    }
  });
  EXPECT_TRUE(std::signbit(*ParseStrictNumber("-1e-400")));
}

TEST(ParseNumberInRange, BoundsAreInclusive) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {{"360", true}, {"-180", true}, {"360.01", false}, {"-180.5", false}, {"8,5", false},
                        {"", false},   {"1e2", true},  {"nan", false},    {"1e400", false}};
  InBothLocales([&] {
    for (const auto& c : cases) {
      EXPECT_EQ(ParseNumberInRange(c.text, -180, 360).has_value(), c.accepted) << c.text;
    }
  });
}

}  // namespace
}  // namespace zabs
