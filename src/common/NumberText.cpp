#include "common/NumberText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zabs {

std::string FormatFixed(double value, int decimals, int minWidth) {
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  if (minWidth < 0) minWidth = 0;
  if (minWidth > 64) minWidth = 64;
  // The largest double printed in fixed notation has 309 integer digits.
  char buffer[400];
  int n = std::snprintf(buffer, sizeof buffer, "%*.*f", minWidth, decimals, value);
  if (n < 0) return std::string();
  if (static_cast<std::size_t>(n) >= sizeof buffer) n = sizeof buffer - 1;
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string CutText(std::string_view text, std::size_t maxLength) {
  return std::string(text.substr(0, maxLength));
}

std::optional<double> ParseStrictNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; ++digits; }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; ++digits; }
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; ++expDigits; }
    if (expDigits == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  // strtod is locale dependent; the program never changes LC_NUMERIC from "C",
  // and the text has been checked to hold only the characters above.
  const std::string number(text.substr(start));
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseNumberInRange(std::string_view text, double lowest, double highest) {
  const std::optional<double> value = ParseStrictNumber(text);
  if (!value || !(*value >= lowest && *value <= highest)) return std::nullopt;
  return value;
}

}  // namespace zabs
