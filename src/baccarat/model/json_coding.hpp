#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json.hpp"

// Helpers shared by the JSON forms of the baccarat model and its journals. The model's records
// encode in field order (an ordered object, written with json::ordered), the journals as plain
// values (written with json::canonical); decoding reads the parsed value with the platform's
// strict readers.
namespace jix::baccarat::json_coding {

using Ordered = platform::json::OrderedValue;
using Value = platform::json::Value;
using platform::json::DecodeError;
using platform::json::ObjectReader;

// An array of strings; any other element fails the whole value.
inline std::vector<std::string> strings(const Value& array) {
  if (!array.is_array()) {
    throw DecodeError("expected an array of strings");
  }
  std::vector<std::string> out;
  out.reserve(array.size());
  for (const auto& item : array) {
    if (!item.is_string()) {
      throw DecodeError("expected an array of strings");
    }
    // Copied once, straight from the value: reader messages carry roads of dozens of strings.
    out.push_back(item.get_ref<const Value::string_t&>());
  }
  return out;
}

template <typename T, typename Decode>
std::vector<T> list(const Value& array, Decode decode) {
  if (!array.is_array()) {
    throw DecodeError("expected an array");
  }
  std::vector<T> out;
  out.reserve(array.size());
  for (const auto& item : array) {
    out.push_back(decode(item));
  }
  return out;
}

// An array of each item's JSON form, of the item's own JSON type: ordered for the model's
// records, plain for the journals' entries.
template <typename T>
auto array(const std::vector<T>& items) {
  using Json = decltype(std::declval<const T&>().toJson());
  Json out = Json::array();
  for (const auto& item : items) {
    out.push_back(item.toJson());
  }
  return out;
}

inline Ordered array(const std::vector<std::string>& items) {
  Ordered out = Ordered::array();
  for (const auto& item : items) {
    out.push_back(item);
  }
  return out;
}

}  // namespace jix::baccarat::json_coding
