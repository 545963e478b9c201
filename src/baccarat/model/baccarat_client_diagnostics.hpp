#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json.hpp"

namespace jix::baccarat {

// The page-client report of the game page's script environment. Decoded for completeness; the
// table store takes no such report, so nothing reads it further.
struct BaccaratClientDiagnostics {
  std::vector<std::string> globals;
  std::map<std::string, std::vector<std::string>> methods;
  std::vector<std::string> scripts;
  std::map<std::string, std::string> functions;

  [[nodiscard]] nlohmann::ordered_json toJson() const;
  // Throws platform::json::DecodeError unless all four keys have their exact types.
  [[nodiscard]] static BaccaratClientDiagnostics fromJson(const platform::json::Value& value);

  friend bool operator==(const BaccaratClientDiagnostics&, const BaccaratClientDiagnostics&) = default;
};

}  // namespace jix::baccarat
