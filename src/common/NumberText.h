// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one way between numbers and text. Every label, table cell, prompt,
// settings value, tracker reply, network reply and tool output goes through these
// functions, and none of them depends on the C library's or the C++ library's
// locale: the decimal separator is "." whatever language the desktop uses (under
// de_DE.UTF-8 printf would write "1,50" and strtod would stop at the "."). They are
// built on std::to_chars and std::from_chars, which never consult a locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zabs {

// Fixed-point text: "." as decimal point, exactly `decimals` digits after it (0 to
// 30), padded with leading blanks to at least `minWidth` characters (at most 64).
// Rounds the binary value correctly to nearest, ties to even, as printf's "%.*f"
// does. NaN and infinities give "nan", "-nan", "inf" and "-inf", padded the same way.
std::string FormatFixed(double value, int decimals, int minWidth = 0);

// `value` with `significant` significant digits (1 to 17) in the shorter of fixed
// and exponent notation, as printf's "%.*g" writes it in the C locale; 17 digits
// read back to the same double.
std::string FormatGeneral(double value, int significant);

// A whole number in decimal, "-" for a negative one, no grouping, its digits padded
// with leading zeros to at least `minDigits` (IntegerText(7, 2) is "07").
std::string IntegerText(std::int64_t value, int minDigits = 1);

// A whole number in hexadecimal with upper-case digits and no prefix ("37B").
std::string HexText(std::uint64_t value);

// The first `maxLength` characters of `text` (the whole text when it is shorter).
std::string CutText(std::string_view text, std::size_t maxLength);

// Strict decimal reader for numbers typed by the user or kept in the settings file:
// leading blanks, an optional sign, digits with an optional "." fraction, an optional
// exponent ("E"/"e", optional sign, digits), and nothing after. A decimal comma,
// trailing characters or an empty text give no value. A number beyond the range of
// a double reads as an infinity of its sign, one too small for it as a zero of its
// sign (as strtod gives them); "inf" and "nan" are no numbers.
std::optional<double> ParseStrictNumber(std::string_view text);

// An integer as the settings file holds it: decimal with an optional sign, or
// hexadecimal after "0x", "0X" or "$" (sign allowed before the prefix). Decimal texts
// must fit in 32 bits; hexadecimal texts up to 0xFFFFFFFF are taken as a 32-bit
// pattern (0xFFFFFFFF is -1). Anything else, the empty text included, gives no value.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// The strict reader's number when it lies within [lowest, highest] (bounds
// included); no value otherwise.
std::optional<double> ParseNumberInRange(std::string_view text, double lowest, double highest);

}  // namespace zabs
