#pragma once

// The live-baccarat reader messages the benchmarks send, shaped as the legacy reader posts them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace jix::bench {

inline constexpr std::int64_t kBaccaratNow = 1'700'000'000'000;

// The envelope every "jix:mobile-baccarat" message carries.
inline platform::json::Value baccaratMessage(const std::string& nonce, const std::string& kind) {
  return platform::json::Value{{"channel", "jix:mobile-baccarat"},
                               {"protocolVersion", 1},
                               {"nonce", nonce},
                               {"frameID", "reader-1"},
                               {"provider", "T9"},
                               {"game", "Baccarat"},
                               {"kind", kind},
                               {"checkedAt", kBaccaratNow}};
}

// A hooked and online reader whose page shows table 7.
inline platform::json::Value baccaratHeartbeat(const std::string& nonce) {
  auto beat = baccaratMessage(nonce, "heartbeat");
  beat["hooked"] = true;
  beat["online"] = true;
  beat["lastMessageAt"] = kBaccaratNow;
  beat["activeTableId"] = 7;
  return beat;
}

// A lobby table as the legacy reader reports it: a 60-round road, a label, the page's field names.
inline platform::json::Value baccaratTableEvent(const std::string& nonce, std::int64_t table) {
  auto body = baccaratMessage(nonce, "table");
  body["tableId"] = table;
  body["activeTableId"] = 7;
  body["roundId"] = std::to_string(202'401'010'000 + table);
  body["gameStatus"] = 101;
  body["roadStatus"] = "valid";
  std::vector<std::string> road;
  for (int i = 0; i < 60; ++i) road.emplace_back((i * 7 + table) % 5 == 0 ? "tie" : (i % 3 == 0 ? "player" : "banker"));
  body["road"] = road;
  body["tableLabel"] = "百家樂 " + std::to_string(table);
  body["standardTable"] = true;
  body["publicFields"] = {{"table", {"tableId", "roundId", "status", "road"}},
                          {"result", {"playerCards", "bankerCards", "winner"}}};
  return body;
}

}  // namespace jix::bench
