#pragma once

#include <string>
#include <vector>

#include "platform/json.hpp"

namespace jix::baccarat {

// The field names the reader found in the game's public table and result data.
struct T9PublicFieldNames {
  std::vector<std::string> table;
  std::vector<std::string> result;

  // Throws platform::json::DecodeError unless both arrays of strings are present.
  [[nodiscard]] static T9PublicFieldNames fromJson(const platform::json::Value& value);

  friend bool operator==(const T9PublicFieldNames&, const T9PublicFieldNames&) = default;
};

}  // namespace jix::baccarat
