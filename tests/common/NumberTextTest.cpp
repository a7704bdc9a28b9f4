#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zabs {
namespace {

struct FormatCase {
  double value;
  int decimals;
  int width;
  const char* expected;
};

TEST(FormatFixed, WidthDecimalsAndSign) {
  const FormatCase cases[] = {
      {123.44, 1, 3, "123.4"}, {5, 1, 3, "5.0"},       {-12.5, 1, 3, "-12.5"},
      {1.0, 2, 0, "1.00"},     {-11.625, 4, 0, "-11.6250"}, {7, 1, 8, "     7.0"},
      {0.0, 0, 3, "  0"},      {359.989, 1, 3, "360.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals, c.width), c.expected)
        << c.value << " d=" << c.decimals << " w=" << c.width;
  }
}

TEST(FormatFixed, HugeValuesDoNotOverflow) {
  EXPECT_EQ(FormatFixed(1e300, 2).size(), 301u + 3u);
  EXPECT_EQ(FormatFixed(-1e308, 4, 10).substr(0, 2), "-1");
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
  const Case cases[] = {
      {"15", 15.0},      {"-15", -15.0},   {"  +2.5", 2.5},   {"2e1", 20.0},
      {"1.5E-1", 0.15},  {".5", 0.5},      {"5.", 5.0},       {"1,5", std::nullopt},
      {"", std::nullopt}, {"  ", std::nullopt}, {"1.5 ", std::nullopt}, {"abc", std::nullopt},
      {"1e", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"0x10", std::nullopt},
      {"1.2.3", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = ParseStrictNumber(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << "'" << c.text << "'";
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.expected) << "'" << c.text << "'";
    }
  }
}

TEST(ParseNumberInRange, BoundsAreInclusive) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {{"360", true}, {"-180", true},  {"360.01", false}, {"-180.5", false},
                        {"8,5", false}, {"", false},     {"1e2", true},     {"nan", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumberInRange(c.text, -180, 360).has_value(), c.accepted) << c.text;
  }
}

}  // namespace
}  // namespace zabs
