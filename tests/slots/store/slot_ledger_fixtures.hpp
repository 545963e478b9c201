#pragma once

#include <cstdint>
#include <string>

#include "platform/json.hpp"
#include "slots/store/slot_ledger_journal.hpp"
#include "slots/store/slot_ledger_packet.hpp"
#include "slots/store/slot_test_clock.hpp"

// Builders of reader packets and settled records for the slot ledger's tests: a valid packet of
// "sl2602" on machine 17, which each test then bends at the one place it is about.
namespace jix::slots::test {

inline const std::string kAtgOrigin = "https://atg-game.example";
inline const std::string kThirdOrigin = "https://slot-three.example";
inline const std::string kProfileKey = "0123456789abcdef01234567";

inline std::map<std::string, std::string> origins() {
  return {{"golden-seth", kAtgOrigin}, {"egyptian-mythology", kAtgOrigin}, {"sl2602", kThirdOrigin}};
}

// A valid settled spin of "sl2602": 100 cents staked, `payout` won, settled 1 s after it started.
inline ReaderRecord record(std::int64_t spin, std::int64_t startedAt, std::int64_t payout = 0,
                           std::string room = "17") {
  ReaderRecord r;
  r.game = "sl2602";
  r.version = "v0.0.63";
  r.room = std::move(room);
  r.spinId = std::to_string(spin);
  r.before = 10'000;
  r.cost = 100;
  r.payout = payout;
  r.after = r.before - r.cost + r.payout;
  r.net = r.payout - r.cost;
  r.startedAt = startedAt;
  r.settledAt = startedAt + 1'000;
  return r;
}

// A journal entry of machine 17 held for review, observed at `observedAt`, that knows neither its
// spin nor its start.
inline SlotIncompleteRound heldRound(std::int64_t observedAt) {
  SlotIncompleteRound round;
  round.game = "sl2602";
  round.version = "v0.0.63";
  round.room = "17";
  round.review = true;
  round.observedAt = observedAt;
  return round;
}

inline platform::json::Value current(const std::string& room = "17") {
  return {{"balance", 100.0}, {"stake", 1.0},        {"displayWin", 0.0},    {"room", room},
          {"spinId", ""},     {"freeActive", false}, {"spinStatus", "idle"}, {"autoActive", false}};
}

// A "ready" packet of "sl2602" read at `checkedAt` by frame `frame`, with no spin pending.
inline platform::json::Value packet(std::int64_t checkedAt, const std::string& frame = "frame1") {
  return {{"channel", "jix:mobile-readonly"},
          {"nonce", kNonce},
          {"frameID", frame},
          {"game", "sl2602"},
          {"version", "v0.0.63"},
          {"state", "ready"},
          {"current", current()},
          {"totals", {{"count", 0}, {"cost", 0.0}, {"payout", 0.0}, {"net", 0.0}}},
          {"records", platform::json::Value::array()},
          {"checkedAt", checkedAt}};
}

inline platform::json::Value pending(std::int64_t startedAt, double cost = 1.0) {
  return {{"cost", cost}, {"freeAwarded", 0},  {"displayWin", 0.0},     {"needsReview", false},
          {"room", "17"}, {"freeGame", false}, {"startedAt", startedAt}};
}

}  // namespace jix::slots::test
