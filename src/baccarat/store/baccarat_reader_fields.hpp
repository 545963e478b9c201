#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/reader_protocol.hpp"

namespace jix::baccarat {

// The forms of the fields a live-baccarat reader message carries, checked before the table store
// uses any of them. Pure.
struct BaccaratReaderFields {
  BaccaratReaderFields() = delete;

  static constexpr std::int64_t kMostTableID = 999'999;
  static constexpr std::size_t kMaxRoadTokens = platform::web::reader::liveBaccarat::kMaxRoadTokens;
  static constexpr std::size_t kMaxLabelBytes = 80;

  // A code of the status table (0 and 100 to 112 but 111).
  [[nodiscard]] static bool isKnownStage(std::int64_t code);
  // 1 to 999,999.
  [[nodiscard]] static bool isTableID(std::int64_t id);
  // ^[0-9]{1,most}$, leading zeros and zero itself included.
  [[nodiscard]] static bool isDigits(std::string_view text, std::size_t most);
  // ^[A-Za-z][A-Za-z0-9_]{0,39}$: a field name the page exposes.
  [[nodiscard]] static bool isFieldName(std::string_view text);
  // ^[A-Za-z0-9一-龥 ·_-]{1,40}$ in at most 80 bytes: a table's display label.
  [[nodiscard]] static bool isLabel(std::string_view text);
  // At most 128 tokens, each "banker", "player" or "tie".
  [[nodiscard]] static bool isRoad(const std::vector<std::string>& road);
};

}  // namespace jix::baccarat
