#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json.hpp"

// Stored enumerations are kept in files and pages by their raw value, never by position, so a
// reordering of cases can never change what an old file means. Each such enumeration specialises
// `RawValues` with `kCases`: every case beside its raw value, in declaration order.
namespace jix::baccarat {

template <class E>
struct RawValues;

template <class E>
concept RawValueEnum = requires {
  { RawValues<E>::kCases.size() } -> std::convertible_to<std::size_t>;
};

// Every case in declaration order.
template <RawValueEnum E>
[[nodiscard]] constexpr auto allCases() {
  constexpr auto& table = RawValues<E>::kCases;
  std::array<E, table.size()> cases{};
  for (std::size_t index = 0; index < table.size(); ++index) {
    cases[index] = table[index].first;
  }
  return cases;
}

template <RawValueEnum E>
[[nodiscard]] constexpr std::string_view rawValue(E value) {
  for (const auto& [candidate, raw] : RawValues<E>::kCases) {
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
  for (const auto& [candidate, text] : RawValues<E>::kCases) {
    if (text == raw) {
      return candidate;
    }
  }
  return std::nullopt;
}

template <RawValueEnum E>
[[nodiscard]] platform::json::Value toJson(E value) {
  return platform::json::Value(std::string(rawValue(value)));
}

// A required member holding one of the raw values; an unknown string fails the whole document.
template <RawValueEnum E>
[[nodiscard]] E requireRawValue(const platform::json::ObjectReader& reader, std::string_view key) {
  const std::string raw = reader.requireString(key);
  const std::optional<E> value = fromRawValue<E>(raw);
  if (!value) {
    throw platform::json::DecodeError("unknown raw value for key " + std::string(key));
  }
  return *value;
}

}  // namespace jix::baccarat
