/*
 * Builds reader messages as JSON values from three struct fields: nonce, frameID and the clock.
 * message() makes the shared envelope, which heartbeat() and tableEvent() extend. visibleGame()
 * uses its own channel and has no "kind". Times are read when each message is built.
 */
#include "support/baccarat_events.hpp"

#include <utility>

namespace jix::test {

namespace json = platform::json;

json::Value BaccaratEvents::message(const std::string& kind, const std::string& provider) const {
  return json::Value{{"channel", "jix:mobile-baccarat"},
                     {"protocolVersion", 1},
                     {"nonce", nonce},
                     {"frameID", frameID},
                     {"provider", provider},
                     {"game", "Baccarat"},
                     {"kind", kind},
                     {"checkedAt", clock.nowMs()}};
}

json::Value BaccaratEvents::heartbeat(std::optional<std::int64_t> activeTable, const std::string& provider) const {
  auto body = message("heartbeat", provider);
  // Heartbeats always report hooked and online, with lastMessageAt equal to checkedAt.
  body["hooked"] = true;
  body["online"] = true;
  body["lastMessageAt"] = clock.nowMs();
  // Passing std::nullopt leaves out activeTableId altogether.
  if (activeTable) body["activeTableId"] = *activeTable;
  return body;
}

json::Value BaccaratEvents::tableEvent(std::int64_t table, const std::string& round, int status,
                                       const std::optional<baccarat::T9BaccaratResult>& result,
                                       std::optional<std::vector<std::string>> road,
                                       const std::string& provider) const {
  auto body = message("table", provider);
  body["tableId"] = table;
  // The shown table is always 7, whatever `table` is, so any other table number describes a table
  // that is not shown.
  body["activeTableId"] = 7;
  body["roundId"] = round;
  body["gameStatus"] = status;
  if (result) body["result"] = toValue(result->toJson());
  if (road) {
    // A road adds both "roadStatus" and "road". Without one, neither key is present.
    body["roadStatus"] = "valid";
    body["road"] = std::move(*road);
  }
  return body;
}

json::Value BaccaratEvents::visibleGame(bool present) const {
  return json::Value{{"channel", "jix:t9-visible-game"},
                     {"protocolVersion", 1},
                     {"nonce", nonce},
                     {"provider", "T9"},
                     {"game", "Baccarat"},
                     {"frameID", frameID},
                     {"checkedAt", clock.nowMs()},
                     {"present", present}};
}

baccarat::T9BaccaratResult bankerWin() { return {{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"}; }

baccarat::T9BaccaratResult playerWin() { return {{"D4", "D5"}, {"D2", "D3"}, 9, 5, "player"}; }

// Converts by writing the ordered JSON to text and parsing it back.
json::Value toValue(const nlohmann::ordered_json& ordered) { return json::Value::parse(ordered.dump()); }

}  // namespace jix::test
