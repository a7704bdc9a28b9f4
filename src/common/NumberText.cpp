// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zabs {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string PadLeft(std::string text, int minWidth) {
  const auto width = static_cast<std::size_t>(minWidth);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The texts printf gives for the values that are not numbers.
std::string NonFiniteText(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  return value < 0 ? "-inf" : "inf";
}

// For a decimal text that from_chars found out of range: true when its magnitude is
// too large for a double, false when it is too small. Out of range means beyond
// about 1e308 or below about 1e-324, so the sign of the decimal exponent of the
// first significant digit decides. `mantissa` is the digits with their point,
// `exponent` the value of the exponent part (clamped, which keeps its sign).
bool Overflows(std::string_view mantissa, long exponent) {
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;
  const long leading =
      first < point ? static_cast<long>(point - first - 1) : -static_cast<long>(first - point);
  return leading + exponent > 0;
}

}  // namespace

std::string FormatFixed(double value, int decimals, int minWidth) {
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  if (minWidth < 0) minWidth = 0;
  if (minWidth > 64) minWidth = 64;
  if (!std::isfinite(value)) return PadLeft(NonFiniteText(value), minWidth);
  // The largest double in fixed notation has 309 integer digits.
  std::array<char, 400> buffer{};
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return PadLeft("nan", minWidth);
  return PadLeft(std::string(buffer.data(), end), minWidth);
}

std::string FormatGeneral(double value, int significant) {
  if (significant < 1) significant = 1;
  if (significant > 17) significant = 17;
  if (!std::isfinite(value)) return NonFiniteText(value);
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::general, significant);
  if (ec != std::errc()) return "nan";
  return std::string(buffer.data(), end);
}

std::string IntegerText(std::int64_t value, int minDigits) {
  std::array<char, 24> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)ec;  // 24 characters hold every 64-bit value
  std::string text(buffer.data(), end);
  const std::size_t sign = value < 0 ? 1 : 0;
  const auto digits = static_cast<std::size_t>(std::clamp(minDigits, 1, 64));
  if (text.size() - sign < digits) text.insert(sign, digits - (text.size() - sign), '0');
  return text;
}

std::string HexText(std::uint64_t value) {
  std::array<char, 20> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
  (void)ec;
  std::string text(buffer.data(), end);
  for (char& c : text) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string CutText(std::string_view text, std::size_t maxLength) {
  return std::string(text.substr(0, maxLength));
}

std::optional<double> ParseStrictNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) {
    ++i;
    ++digits;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  const std::size_t mantissaEnd = i;
  long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    std::size_t expDigits = 0;
    while (i < n && IsDigit(text[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
      ++expDigits;
    }
    if (expDigits == 0) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != n) return std::nullopt;

  // The sign was taken off above: from_chars reads no "+".
  double magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data() + start, text.data() + n, magnitude);
  if (ec == std::errc::result_out_of_range) {
    magnitude = Overflows(text.substr(start, mantissaEnd - start), exponent)
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
  } else if (ec != std::errc() || end != text.data() + n) {
    return std::nullopt;
  }
  return negative ? -magnitude : magnitude;
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") {
    base = 16;
    i += 2;
  } else if (text.substr(i, 1) == "$") {
    base = 16;
    i += 1;
  }
  if (i >= text.size()) return std::nullopt;
  // Hexadecimal is a bit pattern of up to 32 bits; decimal a signed 32-bit value.
  const std::int64_t limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 2147483648LL : 2147483647LL);
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  if (base == 16) {
    const auto pattern = static_cast<std::uint32_t>(magnitude);
    const auto value = static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    return value;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<double> ParseNumberInRange(std::string_view text, double lowest, double highest) {
  const std::optional<double> value = ParseStrictNumber(text);
  if (!value || !(*value >= lowest && *value <= highest)) return std::nullopt;
  return value;
}

}  // namespace zabs
