/*
 * Turns text into JavaScript literals that cannot end early. Each writer first refuses invalid
 * UTF-8, then copies the input byte by byte, escaping or refusing anything that would close the
 * literal or break its line. The helpers in the unnamed namespace recognise control bytes and the
 * UTF-8 forms of U+2028 and U+2029, and write two-digit hex escapes.
 */
#include "browser/js_literal.hpp"

#include <array>

#include "platform/json.hpp"
#include "platform/text.hpp"

namespace jix::JsLiteral {
namespace {

// U+2028 and U+2029 end a line inside a JavaScript literal.
bool isLineSeparatorAt(std::string_view text, std::size_t index) {
  // Matches the three-byte UTF-8 form E2 80 A8 or E2 80 A9; the bound check keeps a sequence cut
  // off at the end of the text from being read past it.
  return index + 2 < text.size() && static_cast<unsigned char>(text[index]) == 0xE2 &&
         static_cast<unsigned char>(text[index + 1]) == 0x80 &&
         (static_cast<unsigned char>(text[index + 2]) == 0xA8 || static_cast<unsigned char>(text[index + 2]) == 0xA9);
}

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

void appendHexEscape(std::string& out, unsigned char byte) {
  constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                            '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  // Example: a newline, byte 0x0A, has high nibble 0 and low nibble 10, so it is written as \x0a.
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace

std::optional<std::string> singleQuoted(std::string_view value) {
  if (!platform::text::isValidUtf8(value)) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(value.size() + 2);
  out += '\'';
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Example: it's is written 'it\'s'.
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (isControl(c)) {
      appendHexEscape(out, static_cast<unsigned char>(c));
    } else if (isLineSeparatorAt(value, i)) {
      out += static_cast<unsigned char>(value[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::optional<std::string> jsonString(std::string_view value) {
  if (!platform::text::isValidUtf8(value)) {
    return std::nullopt;
  }
  try {
    // Any exception from the JSON writer becomes nothing rather than leaving the function.
    return platform::json::Value(std::string(value)).dump();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> regex(std::string_view pattern) {
  if (pattern.empty() || pattern.front() == '*' || !platform::text::isValidUtf8(pattern)) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(pattern.size() + 2);
  out += '/';
  // A character class left open would carry the literal past its closing "/".
  bool inClass = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (isControl(c) || isLineSeparatorAt(pattern, i)) {
      return std::nullopt;
    }
    if (c == '\\') {
      // An escape keeps its next character as written, so "\/" stays "\/" and "\\/" is an
      // escaped backslash followed by a slash that still needs escaping.
      if (i + 1 == pattern.size() || isControl(pattern[i + 1]) || isLineSeparatorAt(pattern, i + 1)) {
        return std::nullopt;
      }
      out += c;
      // The escaped character is copied without inspection, so an escaped bracket never opens or
      // closes the tracked class.
      out += pattern[++i];
    } else if (c == '/') {
      out += "\\/";
    } else {
      // Tracking is flat: a second [ inside a class keeps it open, and the first ] closes it.
      if (c == '[') {
        inClass = true;
      } else if (c == ']') {
        inClass = false;
      }
      out += c;
    }
  }
  if (inClass) {
    return std::nullopt;
  }
  out += '/';
  return out;
}

}  // namespace jix::JsLiteral
