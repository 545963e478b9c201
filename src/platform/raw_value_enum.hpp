#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/json.hpp"

// Stored enumerations are kept in files and pages by their raw value, never by position, so a
// reordering of cases can never change what an old file means. Each such enumeration declares,
// in its own namespace and beside its definition, a constexpr `rawValueCases(E)` returning every
// case beside its raw value in declaration order (the argument only selects the table).
// Argument-dependent lookup finds it, so a subsystem never reopens this namespace to add one.
namespace jix::platform {

namespace raw_value_detail {
template <class Table, class E>
inline constexpr bool kIsTableOf = false;
template <class E, std::size_t count>
inline constexpr bool kIsTableOf<std::array<std::pair<E, std::string_view>, count>, E> = true;
}  // namespace raw_value_detail

template <class E>
concept RawValueEnum = std::is_enum_v<E> && requires(E value) {
  requires raw_value_detail::kIsTableOf<decltype(rawValueCases(value)), E>;
};

// Every case beside its raw value, in declaration order.
template <RawValueEnum E>
inline constexpr auto kRawValueCases = rawValueCases(E{});

// Every case in declaration order.
template <RawValueEnum E>
[[nodiscard]] constexpr auto allCases() {
  constexpr auto& table = kRawValueCases<E>;
  std::array<E, table.size()> cases{};
  for (std::size_t index = 0; index < table.size(); ++index) {
    cases[index] = table[index].first;
  }
  return cases;
}

template <RawValueEnum E>
[[nodiscard]] constexpr std::string_view rawValue(E value) {
  for (const auto& [candidate, raw] : kRawValueCases<E>) {
    if (candidate == value) {
      return raw;
    }
  }
  return {};
}

// The identity shown to pickers is the raw value itself.
template <RawValueEnum E>
[[nodiscard]] constexpr std::string_view id(E value) {
  return rawValue(value);
}

// Exactly one of the raw values, byte for byte; anything else names no case.
template <RawValueEnum E>
[[nodiscard]] constexpr std::optional<E> fromRawValue(std::string_view raw) {
  for (const auto& [candidate, text] : kRawValueCases<E>) {
    if (text == raw) {
      return candidate;
    }
  }
  return std::nullopt;
}

template <RawValueEnum E>
[[nodiscard]] json::Value toJson(E value) {
  return json::Value(std::string(rawValue(value)));
}

// A required member holding one of the raw values; an unknown string fails the whole document.
template <RawValueEnum E>
[[nodiscard]] E requireRawValue(const json::ObjectReader& reader, std::string_view key) {
  const std::string raw = reader.requireString(key);
  const std::optional<E> value = fromRawValue<E>(raw);
  if (!value) {
    throw json::DecodeError("unknown raw value for key " + std::string(key));
  }
  return *value;
}

}  // namespace jix::platform
