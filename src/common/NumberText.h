#pragma once
// Number-to-text and text-to-number helpers shared by every label, table cell and
// settings value of the program, so that all of them format and parse alike.

#include <optional>
#include <string>
#include <string_view>

namespace zabs {

// Fixed-point text: "." as decimal point, exactly `decimals` digits after it, padded
// with leading blanks to at least `minWidth` characters. Rounds to nearest (the C
// library's rounding of the binary value). Infinite or NaN values give "INF"/"NAN"
// texts padded the same way, so a label never shows garbage.
std::string FormatFixed(double value, int decimals, int minWidth = 0);

// The first `maxLength` characters of `text` (the whole text when it is shorter).
std::string CutText(std::string_view text, std::size_t maxLength);

// Strict decimal reader for numbers typed by the user or kept in the settings file:
// leading blanks, an optional sign, digits with an optional "." fraction, an optional
// exponent ("E"/"e", optional sign, digits), and nothing after. A decimal comma,
// trailing characters or an empty text give no value.
std::optional<double> ParseStrictNumber(std::string_view text);

// The strict reader's number when it lies within [lowest, highest] (bounds
// included); no value otherwise.
std::optional<double> ParseNumberInRange(std::string_view text, double lowest, double highest);

}  // namespace zabs
