#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

// Text rules shared by every subsystem. Everything here is independent of the C locale: GTK
// calls setlocale(), after which printf("%.2f") and strtod would follow the user's locale.
namespace jix::platform::text {

// A regular expression matched against the whole input (anchored at both ends), compiled once
// when constructed. RE2 runs in linear time and `\d` means ASCII digits only. A pattern that does
// not compile is a programming error and aborts in every build.
class Pattern {
 public:
  explicit Pattern(std::string_view pattern);
  ~Pattern();
  Pattern(Pattern&&) noexcept;
  Pattern& operator=(Pattern&&) noexcept;

  // True when the whole of `input` matches.
  [[nodiscard]] bool matches(std::string_view input) const;
  // The first capture group of a whole match, if any: nullopt when the input does not match, the
  // pattern has no group, or the group took no part in the match; "" when it matched nothing.
  [[nodiscard]] std::optional<std::string> capture(std::string_view input) const;
  // True when the pattern matches anywhere in `input` (unanchored search).
  [[nodiscard]] bool containsMatch(std::string_view input) const;

  [[nodiscard]] const re2::RE2& re2() const { return *anchored_; }

 private:
  std::unique_ptr<re2::RE2> anchored_;
  std::unique_ptr<re2::RE2> unanchored_;
};

[[nodiscard]] bool isValidUtf8(std::string_view input);
// Nonces, digests, profile keys and temporary-file suffixes are lowercase hexadecimal; an
// uppercase digit is refused, so one value has one spelling.
[[nodiscard]] constexpr bool isLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
// Exactly `length` characters, each a lowercase hexadecimal digit.
[[nodiscard]] constexpr bool isLowerHex(std::string_view text, std::size_t length) {
  if (text.size() != length) return false;
  for (const char c : text) {
    if (!isLowerHexDigit(c)) return false;
  }
  return true;
}
// Number of UTF-8 bytes; the unit of every byte limit on text.
[[nodiscard]] inline std::size_t utf8ByteLength(std::string_view input) { return input.size(); }
// Number of Unicode scalar values of valid UTF-8 input. In ill-formed input each maximal
// ill-formed subsequence counts as one, as it would after toValidUtf8().
[[nodiscard]] std::size_t codePointCount(std::string_view input);
// `input` with each maximal ill-formed subsequence replaced by U+FFFD, so that "\xE4\xB8" and
// "\xFF" each become one replacement character; valid input is returned unchanged.
[[nodiscard]] std::string toValidUtf8(std::string_view input);

// Removes Unicode white space and line breaks at both ends (U+0009–U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
[[nodiscard]] std::string trim(std::string_view input);

enum class Rounding {
  halfAwayFromZero,  // 0.125 → "0.13", -0.125 → "-0.13"
  halfToEven,        // 0.125 → "0.12"
  towardZero,        // truncation
};

enum class NegativeZero {
  plain,     // a value that rounds to zero prints without a sign: "0.00"
  keepSign,  // prints "-0.00" as printf would
};

// Fixed-point text of `value` with `decimals` digits after the point (0 to 9; values outside are
// clamped), rounded from the value's exact decimal expansion: 1.005 is stored as
// 1.00499999999999989... and gives "1.00". Large values print in full (1e20 →
// "100000000000000000000.00"). Non-finite values print as "nan", "inf" or "-inf".
[[nodiscard]] std::string formatFixed(double value, int decimals, Rounding rounding = Rounding::halfAwayFromZero,
                                      NegativeZero negativeZero = NegativeZero::plain);

[[nodiscard]] std::string formatInt(std::int64_t value);
// Decimal digits grouped by commas in threes: 1234567 → "1,234,567", -1000 → "-1,000".
[[nodiscard]] std::string formatGrouped(std::int64_t value);

// A plain decimal integer: optional leading '-', ASCII digits only, no white space, no '+', fits
// int64. Leading zeros are allowed ("007" → 7); "-0" gives 0.
[[nodiscard]] std::optional<std::int64_t> parseInt(std::string_view input);
// A plain decimal number: optional '-', digits, optional '.' and digits (at least one digit in
// all, so ".5" and "5." are accepted, "." is not); no exponent, no white space, no grouping
// commas, no "inf"/"nan". The result is finite and never negative zero ("-0" gives 0).
[[nodiscard]] std::optional<double> parseDecimal(std::string_view input);

}  // namespace jix::platform::text
