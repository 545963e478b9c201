#pragma once

#include <cstddef>
#include <functional>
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

// The same rules for a text that must be one array, whose elements are handed to `visit` one at a
// time as they are read and freed after it. False, with `error` filled, on a rule broken; false as
// soon as `visit` answers false, with `error` left as it was.
bool forEachElementOf(std::string_view text, std::size_t maxDepth, const std::function<bool(Value&)>& visit,
                      ParseError& error);

}  // namespace jix::platform::json::detail
