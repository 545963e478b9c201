#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/json.hpp"

// The strict JSON reader behind json::parse. Only json.cpp and its tests use it directly.
namespace jix::platform::json::detail {

// Reads one JSON text (RFC 8259) into a value: white space around it only, every string
// well-formed UTF-8 with paired surrogate escapes, at most `maxDepth` nested arrays and objects,
// no key twice in one object, no number beyond the range of double. Integers keep the library's
// types: a non-negative one that fits is unsigned, a negative one that fits is signed, any other
// number is a double. On failure fills `error` (its reason names the byte position, never the
// input) and returns nothing. Throws only std::bad_alloc. The caller checks the byte limit, the
// byte order mark and NUL bytes first.
std::optional<Value> parseText(std::string_view text, std::size_t maxDepth, ParseError& error);

}  // namespace jix::platform::json::detail
