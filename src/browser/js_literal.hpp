#pragma once

#include <optional>
#include <string>
#include <string_view>

// Writers of JavaScript literals for values that the program splices into page scripts. Each
// returns nothing rather than text that could end its literal early: a configuration value or a
// page-derived name must never become code.
namespace jix::JsLiteral {

// A single-quoted string literal: backslash, quote, line terminators (including U+2028 and
// U+2029) and other control characters are escaped. Nothing for text that is not valid UTF-8.
[[nodiscard]] std::optional<std::string> singleQuoted(std::string_view value);

// A JSON string, which is also a JavaScript string literal. Nothing for invalid UTF-8.
[[nodiscard]] std::optional<std::string> jsonString(std::string_view value);

// A regular-expression literal "/…/" with the pattern's meaning unchanged: every "/" outside an
// escape is written "\/". Nothing when the pattern is empty (it would read as a comment), starts
// with "*" (it would open one), ends in a lone backslash or an open character class, holds a
// control character or a line terminator, or is not valid UTF-8.
[[nodiscard]] std::optional<std::string> regex(std::string_view pattern);

}  // namespace jix::JsLiteral
