#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "baccarat/model/t9_baccarat_result.hpp"

namespace jix::baccarat {

// The current state of one table as the table store keeps it; never persisted.
struct T9BaccaratTable {
  std::int64_t id = 0;  // 1 to 999,999
  std::string roundID;
  std::int64_t status = 0;
  std::optional<T9BaccaratResult> result;
  bool needsReview = false;
  std::int64_t checkedAt = 0;

  // The stage text of the status, or "等待牌桌" for a code the status table does not know.
  [[nodiscard]] std::string stage() const;

  friend bool operator==(const T9BaccaratTable&, const T9BaccaratTable&) = default;
};

}  // namespace jix::baccarat
