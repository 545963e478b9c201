#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "platform/money.hpp"
#include "slots/store/slot_ledger_clock.hpp"

// The shapes of what the RSG round reader reports and of what the RSG ledger keeps: the reader
// packet, the settled record, the journal entry and the history document, with the rules every
// record and entry must pass and their JSON forms.
//
// Decoding checks presence and JSON type only, strictly: an integer is integral, an optional key
// may be absent or null, and one malformed element refuses the whole value (DecodeError). The
// value rules are separate functions that the ledger applies after decoding.
namespace jix::slots {

// The play modes of the two-mode game; records and entries carry the raw value.
enum class RsgPlayMode { thor, seth };

[[nodiscard]] std::optional<RsgPlayMode> rsgPlayMode(std::string_view rawValue);
[[nodiscard]] std::string_view rawValue(RsgPlayMode mode);
[[nodiscard]] std::string_view title(RsgPlayMode mode);

// The only game with play modes.
inline constexpr std::string_view kRsgTwoModeGame = "GodsofWarThorVSSeth";

// The reasons a reader gives for a doubt, in their order; the journal adds its own "interrupted"
// in front of them.
inline constexpr std::array<std::string_view, 11> kRsgReaderReasons = {
    "wallet-change", "reconnect",    "recovery",       "jackpot",          "ambiguous",      "incomplete",
    "timeout",       "server-error", "reader-refresh", "balance-mismatch", "payout-mismatch"};
inline constexpr std::string_view kRsgInterrupted = "interrupted";

[[nodiscard]] bool isRsgReaderReason(std::string_view reason);
[[nodiscard]] bool isRsgJournalReason(std::string_view reason);
// "^[A-Za-z0-9_-]{1,80}$" (platform::web::reader::rsgRounds::kMaxSerialCharacters), the form of a
// serial and of a final serial.
[[nodiscard]] bool isRsgSerial(std::string_view serial);

// One settled spin.
struct RsgRecordedRound {
  std::string game{};
  std::string version{};
  std::string serial{};
  std::optional<std::string> room{};  // absent in every valid record
  std::int64_t before = 0;
  std::int64_t after = 0;
  std::int64_t cost = 0;
  std::int64_t payout = 0;
  std::int64_t net = 0;
  bool freeGame = false;
  std::int64_t startedAt = 0;
  std::int64_t settledAt = 0;
  std::optional<std::string> mode{};
  std::optional<std::string> lastSerial{};

  // The largest amount a record may carry, in cents.
  static constexpr std::int64_t kMaxAmount = platform::money::kMaxCents;

  // The game id, a colon and the serial.
  [[nodiscard]] std::string id() const { return game + ":" + serial; }
  [[nodiscard]] bool valid() const;
  // The kept record (this) merged with a newly reported record of the same id: nothing when any
  // field but the final serial differs, or when both carry different final serials.
  [[nodiscard]] std::optional<RsgRecordedRound> mergingFinalSerial(const RsgRecordedRound& reported) const;
  // Equal in every field but the final serial.
  [[nodiscard]] bool sameSpin(const RsgRecordedRound& other) const;

  [[nodiscard]] static RsgRecordedRound fromJson(const platform::json::Value& value);
  // Appends the compact JSON object to `out`: the ledger writes tens of thousands of records per
  // save, so they are written straight into one buffer.
  void appendJson(std::string& out) const;

  friend bool operator==(const RsgRecordedRound&, const RsgRecordedRound&) = default;
};

// A journal entry of a spin that could not be settled with certainty.
struct RsgIncompleteRound {
  std::string game{};
  std::string version{};
  std::optional<double> cost{};
  bool freeGame = false;
  std::optional<std::int64_t> startedAt{};
  std::optional<std::string> serial{};
  std::optional<std::string> mode{};
  bool review = false;
  std::int64_t observedAt = 0;
  std::optional<std::string> reason{};

  // An entry may be observed at most this far ahead of the clock.
  static constexpr std::int64_t kFutureToleranceMs = SlotLedgerClock::kFutureToleranceMs;

  [[nodiscard]] bool valid(std::int64_t now) const;
  // The record settles this entry: same game, and the same serial where the entry has one or the
  // same start where it has one.
  [[nodiscard]] bool matches(const RsgRecordedRound& record) const;

  [[nodiscard]] static RsgIncompleteRound fromJson(const platform::json::Value& value);
  void appendJson(std::string& out) const;

  friend bool operator==(const RsgIncompleteRound&, const RsgIncompleteRound&) = default;
};

// One report of the reader; only read.
struct RsgRoundPacket {
  struct Pending {
    double cost = 0;
    bool freeGame = false;
    std::int64_t startedAt = 0;
    std::optional<std::string> serial{};
    std::optional<std::string> mode{};
  };

  std::string channel{};
  std::int64_t protocolVersion = 0;
  std::string nonce{};
  std::string frameID{};
  std::string game{};
  std::string version{};
  bool hooked = false;
  bool roomHistoryAvailable = false;
  std::string phase{};
  std::optional<std::string> reason{};
  std::optional<Pending> pending{};
  std::vector<RsgRecordedRound> records{};
  std::int64_t checkedAt = 0;

  // Throws DecodeError naming the key that is missing or of another type.
  [[nodiscard]] static RsgRoundPacket fromJson(const platform::json::Value& value);
};

// The ledger's history document.
struct RsgHistoryFile {
  std::int64_t schema = 1;
  std::vector<RsgRecordedRound> records{};
  std::optional<RsgIncompleteRound> pending{};
  std::vector<RsgIncompleteRound> unresolved{};
  std::set<std::string> reviewAllGames{};
  // The review-all names as the file lists them, so that a name given twice is seen.
  std::vector<std::string> reviewAllNames{};

  [[nodiscard]] static RsgHistoryFile fromJson(const platform::json::Value& value);
  // A JSON array of records.
  [[nodiscard]] static std::vector<RsgRecordedRound> recordsFromJson(const platform::json::Value& value);
};

// The two written forms. `skip` leaves out that many records at the front of `records`.
[[nodiscard]] std::string encodeRsgHistory(const std::vector<RsgRecordedRound>& records, std::size_t skip,
                                           const std::optional<RsgIncompleteRound>& pending,
                                           const std::vector<RsgIncompleteRound>& unresolved,
                                           const std::set<std::string>& reviewAllGames);
[[nodiscard]] std::string encodeRsgRecords(const std::vector<RsgRecordedRound>& records, std::size_t skip);

}  // namespace jix::slots
