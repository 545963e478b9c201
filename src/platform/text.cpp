#include "platform/text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <re2/re2.h>

namespace jix::platform::text {
namespace {

struct Decoded {
  char32_t codePoint;
  std::size_t length;  // bytes consumed; for an ill-formed sequence its maximal subpart, at least 1
  bool valid;
};

// Decodes the sequence that starts at `position` under the well-formed byte table of Unicode
// (no overlong forms, no surrogates, nothing above U+10FFFF). An ill-formed sequence consumes its
// maximal subpart: the lead byte and the continuation bytes that still fitted, so that a truncated
// character followed by ASCII loses only the truncated character.
Decoded decodeAt(std::string_view input, std::size_t position) {
  const auto lead = static_cast<unsigned char>(input[position]);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  std::size_t continuations = 0;
  char32_t codePoint = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    codePoint = lead & 0x0Fu;
    if (lead == 0xE0) {
      low = 0xA0;  // below is an overlong form
    } else if (lead == 0xED) {
      high = 0x9F;  // above are the surrogates
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    codePoint = lead & 0x07u;
    if (lead == 0xF0) {
      low = 0x90;  // below is an overlong form
    } else if (lead == 0xF4) {
      high = 0x8F;  // above is beyond U+10FFFF
    }
  } else {
    return {0xFFFD, 1, false};
  }
  for (std::size_t index = 1; index <= continuations; ++index) {
    if (position + index >= input.size()) {
      return {0xFFFD, index, false};
    }
    const auto byte = static_cast<unsigned char>(input[position + index]);
    if (byte < low || byte > high) {
      return {0xFFFD, index, false};
    }
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  return {codePoint, continuations + 1, true};
}

bool isTrimmedSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

[[noreturn]] void abortOnBadPattern(std::string_view pattern, const std::string& error) {
  std::fprintf(stderr, "jix: regular expression does not compile: \"%.*s\": %s\n", static_cast<int>(pattern.size()),
               pattern.data(), error.c_str());
  std::fflush(stderr);
  std::abort();
}

std::unique_ptr<re2::RE2> compileOrAbort(std::string_view pattern, std::string_view original) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_log_errors(false);
  auto compiled = std::make_unique<re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (!compiled->ok()) {
    abortOnBadPattern(original, compiled->error());
  }
  return compiled;
}

// Number of digits after the decimal point in the exact decimal expansion of a finite `value`:
// a double is m·2^e with m odd, and its expansion ends after -e digits when e is negative.
int exactFractionDigits(double value) {
  if (value == 0) {
    return 0;
  }
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  constexpr int kMantissaBits = std::numeric_limits<double>::digits;
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, kMantissaBits));
  const int binaryExponent = exponent - kMantissaBits + std::countr_zero(mantissa);
  return binaryExponent < 0 ? -binaryExponent : 0;
}

}  // namespace

Pattern::Pattern(std::string_view pattern) {
  // Compiling the pattern alone first rejects unbalanced groups, which the wrapper below could
  // otherwise close and turn into a different expression.
  unanchored_ = compileOrAbort(pattern, pattern);
  // \A and \z are unaffected by a (?m) flag inside the pattern, unlike ^ and $.
  std::string wrapped;
  wrapped.reserve(pattern.size() + 10);
  wrapped.append("\\A(?:").append(pattern).append(")\\z");
  anchored_ = compileOrAbort(wrapped, pattern);
}

Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

bool Pattern::matches(std::string_view input) const {
  return re2::RE2::FullMatch(re2::StringPiece(input.data(), input.size()), *anchored_);
}

std::optional<std::string> Pattern::capture(std::string_view input) const {
  if (anchored_->NumberOfCapturingGroups() < 1) {
    return std::nullopt;
  }
  std::array<re2::StringPiece, 2> groups;
  const re2::StringPiece text(input.data(), input.size());
  if (!anchored_->Match(text, 0, text.size(), re2::RE2::ANCHOR_BOTH, groups.data(), static_cast<int>(groups.size()))) {
    return std::nullopt;
  }
  // A group that took no part in the match (an untaken alternative) has no data at all, which
  // is different from a group that matched the empty string.
  if (groups[1].data() == nullptr) {
    return std::nullopt;
  }
  return std::string(groups[1].data(), groups[1].size());
}

bool Pattern::containsMatch(std::string_view input) const {
  return re2::RE2::PartialMatch(re2::StringPiece(input.data(), input.size()), *unanchored_);
}

bool isValidUtf8(std::string_view input) {
  std::size_t position = 0;
  while (position < input.size()) {
    if (static_cast<unsigned char>(input[position]) < 0x80) {
      ++position;
      continue;
    }
    const Decoded decoded = decodeAt(input, position);
    if (!decoded.valid) {
      return false;
    }
    position += decoded.length;
  }
  return true;
}

std::size_t codePointCount(std::string_view input) {
  std::size_t count = 0;
  std::size_t position = 0;
  while (position < input.size()) {
    position += decodeAt(input, position).length;
    ++count;
  }
  return count;
}

std::string toValidUtf8(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  std::size_t position = 0;
  while (position < input.size()) {
    const Decoded decoded = decodeAt(input, position);
    if (decoded.valid) {
      output.append(input.substr(position, decoded.length));
    } else {
      output.append("\xEF\xBF\xBD");
    }
    position += decoded.length;
  }
  return output;
}

std::string trim(std::string_view input) {
  std::size_t begin = 0;
  while (begin < input.size()) {
    const Decoded decoded = decodeAt(input, begin);
    if (!decoded.valid || !isTrimmedSpace(decoded.codePoint)) {
      break;
    }
    begin += decoded.length;
  }
  std::size_t end = input.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(input[start]) & 0xC0) == 0x80) {
      --start;
    }
    const Decoded decoded = decodeAt(input, start);
    if (!decoded.valid || start + decoded.length != end || !isTrimmedSpace(decoded.codePoint)) {
      break;
    }
    end = start;
  }
  return std::string(input.substr(begin, end - begin));
}

std::string formatFixed(double value, int decimals, Rounding rounding, NegativeZero negativeZero) {
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-inf" : "inf";
  }
  if (decimals < 0) {
    decimals = 0;
  } else if (decimals > 9) {
    decimals = 9;
  }

  // The exact expansion has at most 309 integer digits and 1074 fraction digits. Asking for all
  // of its fraction digits makes to_chars exact, so the rounding below sees the true value
  // (1.005 is stored as 1.00499999999999989...) instead of a pre-rounded one.
  const int precision = std::max(decimals, exactFractionDigits(value));
  std::array<char, 1500> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                    std::chars_format::fixed, precision);
  if (result.ec != std::errc{}) {
    return "nan";  // unreachable: the buffer holds the longest expansion
  }
  const std::string_view expansion(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t point = expansion.find('.');
  const std::string_view integerPart = expansion.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : expansion.substr(point + 1);

  // Kept digits without the point; the point goes back in after rounding.
  std::string digits(integerPart);
  digits.append(fraction.substr(0, static_cast<std::size_t>(decimals)));
  const std::string_view rest = fraction.substr(static_cast<std::size_t>(decimals));

  bool roundUp = false;
  if (!rest.empty()) {
    const char first = rest.front();
    switch (rounding) {
      case Rounding::towardZero: break;
      case Rounding::halfAwayFromZero: roundUp = first >= '5'; break;
      case Rounding::halfToEven:
        if (first > '5') {
          roundUp = true;
        } else if (first == '5') {
          const bool beyondHalf = rest.find_first_not_of('0', 1) != std::string_view::npos;
          const bool lastKeptOdd = ((digits.back() - '0') % 2) != 0;
          roundUp = beyondHalf || lastKeptOdd;
        }
        break;
    }
  }
  if (roundUp) {
    std::size_t index = digits.size();
    while (index > 0) {
      --index;
      if (digits[index] == '9') {
        digits[index] = '0';
      } else {
        ++digits[index];
        break;
      }
      if (index == 0) {
        digits.insert(digits.begin(), '1');
      }
    }
  }

  const bool isZero = digits.find_first_not_of('0') == std::string::npos;
  const bool negative = std::signbit(value) && (!isZero || negativeZero == NegativeZero::keepSign);

  std::string output;
  output.reserve(digits.size() + 2);
  if (negative) {
    output.push_back('-');
  }
  const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);
  output.append(digits, 0, integerDigits);
  if (decimals > 0) {
    output.push_back('.');
    output.append(digits, integerDigits);
  }
  return output;
}

std::string formatInt(std::int64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string formatGrouped(std::int64_t value) {
  const std::string plain = formatInt(value);
  const std::size_t signLength = value < 0 ? 1 : 0;
  const std::size_t digitCount = plain.size() - signLength;
  std::string output(plain, 0, signLength);
  output.reserve(plain.size() + digitCount / 3);
  for (std::size_t index = 0; index < digitCount; ++index) {
    if (index > 0 && (digitCount - index) % 3 == 0) {
      output.push_back(',');
    }
    output.push_back(plain[signLength + index]);
  }
  return output;
}

std::optional<std::int64_t> parseInt(std::string_view input) {
  // from_chars already refuses '+' and leading white space; the check for a digit after the sign
  // and for an unparsed tail ("0x1", "1 ") is ours.
  const std::size_t firstDigit = (!input.empty() && input.front() == '-') ? 1 : 0;
  if (input.size() <= firstDigit || input[firstDigit] < '0' || input[firstDigit] > '9') {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto result = std::from_chars(input.data(), input.data() + input.size(), value);
  if (result.ec != std::errc{} || result.ptr != input.data() + input.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> parseDecimal(std::string_view input) {
  // The grammar is checked here, in full, because from_chars alone would also take an exponent,
  // "inf" and "nan". Both ".5" and "5." are accepted, as in the usual number-entry fields.
  std::size_t position = (!input.empty() && input.front() == '-') ? 1 : 0;
  std::size_t digitCount = 0;
  bool seenPoint = false;
  for (std::size_t index = position; index < input.size(); ++index) {
    const char c = input[index];
    if (c >= '0' && c <= '9') {
      ++digitCount;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      return std::nullopt;
    }
  }
  if (digitCount == 0) {
    return std::nullopt;
  }
  double value = 0;
  const auto result =
      std::from_chars(input.data() + position, input.data() + input.size(), value, std::chars_format::fixed);
  if (result.ec != std::errc{} || result.ptr != input.data() + input.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  // "-0" and "-0.0" mean zero; a negative zero would only resurface later as a "-0" in print.
  if (value == 0) {
    return 0.0;
  }
  return position == 1 ? -value : value;
}

}  // namespace jix::platform::text
