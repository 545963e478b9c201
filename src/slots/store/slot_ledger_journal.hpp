#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "slots/store/slot_ledger_clock.hpp"
#include "slots/store/slot_ledger_packet.hpp"

namespace jix::slots {

// One entry of the ledger's journal: a spin the ledger saw start but did not see settle cleanly.
// `cost` is in currency units, as the reader reported the stake.
struct SlotIncompleteRound {
  std::string game;
  std::string version;
  std::optional<std::string> room;
  std::optional<double> cost;
  bool freeGame = false;
  std::optional<std::int64_t> startedAt;
  std::optional<std::string> spinId;
  bool review = false;
  std::int64_t observedAt = 0;
  std::optional<std::string> reason;

  // A journal entry may lie this far in the future of the reading time, no more.
  static constexpr std::int64_t kFutureToleranceMs = SlotLedgerClock::kFutureToleranceMs;

  // Whether the entry may be kept when read at `now` (ms since 1970).
  [[nodiscard]] bool valid(std::int64_t now) const;
  // Whether `record` is the settled spin this entry stands for.
  [[nodiscard]] bool matches(const ReaderRecord& record) const;

  // The entry for a settled record that the journal holds for review.
  [[nodiscard]] static SlotIncompleteRound fromRecord(const ReaderRecord& record, std::int64_t observedAt,
                                                      std::optional<std::string> reason);

  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError on a missing or mistyped key.
  [[nodiscard]] static SlotIncompleteRound fromJson(const platform::json::Value& value);

  friend bool operator==(const SlotIncompleteRound&, const SlotIncompleteRound&) = default;
};

// The ledger records of one game that the journal's review entries cover.
struct SlotReviewScope {
  std::int64_t allCutoff = 0;
  bool hasUnlinked = false;
  std::map<std::string, std::int64_t> roomCutoffs;
  std::set<std::string> allSpins;
  std::set<std::int64_t> allStarts;
  std::map<std::string, std::set<std::string>> roomSpins;
  std::map<std::string, std::set<std::int64_t>> roomStarts;

  // Adds one review entry (the caller has checked its game and review flag).
  void add(const SlotIncompleteRound& entry);
  // Whether the scope covers `record`; the game is not compared.
  [[nodiscard]] bool contains(const ReaderRecord& record) const;

  friend bool operator==(const SlotReviewScope&, const SlotReviewScope&) = default;
};

}  // namespace jix::slots
