#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/t9_baccarat_result.hpp"
#include "platform/clock.hpp"
#include "platform/json.hpp"

namespace jix::test {

// Messages of a live-baccarat reader, built the way the reader scripts post them. Each is stamped
// with the clock's time at the moment it is built, so a test that moves the clock sends fresh ones.
struct BaccaratEvents {
  const platform::Clock& clock;
  std::string nonce;
  std::string frameID = "reader-1";

  // The envelope every "jix:mobile-baccarat" message carries.
  [[nodiscard]] platform::json::Value message(const std::string& kind, const std::string& provider = "T9") const;
  // A hooked and online reader whose page shows `activeTable`.
  [[nodiscard]] platform::json::Value heartbeat(std::optional<std::int64_t> activeTable = 7,
                                                const std::string& provider = "T9") const;
  // A report about `table` while table 7 is shown; a road makes it a "valid" road report.
  [[nodiscard]] platform::json::Value tableEvent(std::int64_t table, const std::string& round, int status,
                                                 const std::optional<baccarat::T9BaccaratResult>& result = std::nullopt,
                                                 std::optional<std::vector<std::string>> road = std::nullopt,
                                                 const std::string& provider = "T9") const;
  // A "jix:t9-visible-game" message saying whether the T9 game is shown.
  [[nodiscard]] platform::json::Value visibleGame(bool present) const;
};

// Banker natural 9 against player 5, and player natural 9 against banker 5.
[[nodiscard]] baccarat::T9BaccaratResult bankerWin();
[[nodiscard]] baccarat::T9BaccaratResult playerWin();

// The model types encode to ordered JSON; messages are plain JSON values.
[[nodiscard]] platform::json::Value toValue(const nlohmann::ordered_json& ordered);

}  // namespace jix::test
