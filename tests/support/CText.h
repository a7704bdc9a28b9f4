// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Number texts for building a test's expectations and reading a program's output back,
// as the C locale writes and reads them whatever locale the test runs in (printf,
// strtod, std::to_string and std::stod follow the process's locale, and every test
// program also runs under a comma locale).

#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

namespace zabs::test {

// printf's "%.*f" in the C locale.
inline std::string CFixed(double value, int decimals) {
  std::array<char, 400> buffer{};
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

// strtod's reading of a whole text in the C locale; NaN when it is not one number.
inline double CNumber(std::string_view text) {
  double value = 0;
  const char* first = text.data();
  if (!text.empty() && text.front() == '+') ++first;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::numeric_limits<double>::quiet_NaN();
  return value;
}

}  // namespace zabs::test
