#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"

// The packet the slot reader posts on "jix:mobile-readonly", and the settled spin that is the
// unit of the slot companion ledger. Money in the live view (current, pending, totals) is a
// decimal in currency units as the game shows it; money in a settled record is integer cents.
namespace jix::slots {

// One supported slot game: its display title, the one client version the ledger accepts and the
// https origin that serves it (a deployment setting, empty in the constant table).
struct SlotLedgerProfile {
  std::string title;
  std::string version;
  std::string origin;
};

// The three supported games by game id.
[[nodiscard]] const std::map<std::string, SlotLedgerProfile>& slotLedgerProfiles();

// The game whose spin ids are decimal digits; the others use 24 lowercase hexadecimal digits.
inline constexpr std::string_view kDigitSpinGame = "sl2602";

// Whether `room` is a machine number: one to six (platform::web::reader::roomNumber::kMaxDigits)
// ASCII digits.
[[nodiscard]] bool isSlotRoom(std::string_view room);
// Whether `spinId` has the form of `game`'s spin ids (never empty).
[[nodiscard]] bool isSlotSpinId(std::string_view game, std::string_view spinId);

// What the machine shows now.
struct ReaderCurrent {
  double balance = 0;
  double stake = 0;
  double displayWin = 0;
  std::string room;
  std::string spinId;
  bool freeActive = false;
  std::optional<std::int64_t> freeRemaining;
  std::optional<double> multiplier;
  std::optional<std::string> spinStatus;
  std::optional<bool> autoActive;

  friend bool operator==(const ReaderCurrent&, const ReaderCurrent&) = default;
};

// The machine number in view, none while the reader sees no machine.
[[nodiscard]] inline std::optional<std::string> roomOf(const std::optional<ReaderCurrent>& current) {
  if (current) return current->room;
  return std::nullopt;
}

// The spin in progress, before it settles.
struct ReaderPending {
  std::optional<double> cost;
  std::int64_t freeAwarded = 0;
  double displayWin = 0;
  bool needsReview = false;
  std::optional<std::string> spinId;
  std::optional<std::string> room;
  std::optional<bool> freeGame;
  std::optional<std::int64_t> startedAt;

  friend bool operator==(const ReaderPending&, const ReaderPending&) = default;
};

// The reader's own running totals, taken as reported.
struct ReaderTotals {
  std::int64_t count = 0;
  double cost = 0;
  double payout = 0;
  double net = 0;

  friend bool operator==(const ReaderTotals&, const ReaderTotals&) = default;
};

// One settled spin; money in cents, times in ms since 1970.
struct ReaderRecord {
  std::string game;
  std::string version;
  std::string room;
  std::string spinId;
  std::int64_t before = 0;
  std::int64_t after = 0;
  std::int64_t cost = 0;
  std::int64_t payout = 0;
  std::int64_t net = 0;
  std::int64_t freeAwarded = 0;
  std::int64_t startedAt = 0;
  std::int64_t settledAt = 0;

  // game:room:spinId, the key under which the ledger merges records.
  [[nodiscard]] std::string id() const;
  // The record's own rules, independent of the time it is read at.
  [[nodiscard]] bool isValid() const;

  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError on a missing or mistyped key.
  [[nodiscard]] static ReaderRecord fromJson(const platform::json::Value& value);

  friend bool operator==(const ReaderRecord&, const ReaderRecord&) = default;
};

// Ledger order: earlier `settledAt` first; equal times by id, compared as text.
[[nodiscard]] bool ledgerBefore(const ReaderRecord& left, const ReaderRecord& right);
// Stable sort in ledger order.
void sortLedger(std::vector<ReaderRecord>& records);

// The whole message.
struct ReaderPacket {
  std::string channel;
  std::string nonce;
  std::string frameID;
  std::string game;
  std::string version;
  std::string state;
  std::optional<ReaderCurrent> current;
  std::optional<ReaderPending> pending;
  ReaderTotals totals;
  std::vector<ReaderRecord> records;
  std::int64_t checkedAt = 0;

  // The packet or nothing: a missing, null or mistyped required key anywhere refuses it whole.
  [[nodiscard]] static std::optional<ReaderPacket> decode(const platform::json::Value& body);
};

}  // namespace jix::slots
