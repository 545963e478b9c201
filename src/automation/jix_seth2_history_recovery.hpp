#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/jix_pending_action_journal.hpp"

namespace jix::automation {

// One row of the ATG game's bet history as the history reader returned it.
struct JixSeth2HistoryRow {
  std::string roomID;  // looked up as the receipt id of the journal's markers
  std::string game;
  std::int64_t stake = 0;    // cents
  std::int64_t net = 0;      // cents, payout minus stake
  std::int64_t endedAt = 0;  // milliseconds since 1970
  std::optional<bool> freeGame;
};

// The rows of one history read, with what the reader verified about where they came from.
struct JixSeth2HistoryWindow {
  std::string origin;
  std::string accountRef;
  std::string game;
  std::string version;
  bool originVerified = false;
  bool accountVerified = false;
  bool complete = false;
  std::int64_t from = 0;
  std::int64_t through = 0;
  std::int64_t queriedAt = 0;
  std::int64_t observedAt = 0;
  std::vector<JixSeth2HistoryRow> rows;
  std::optional<std::int64_t> balanceAtQuery;
};

struct JixSeth2HistoryResult {
  enum class Kind { candidate, noPending, needsReview, missingReceipt };
  Kind kind = Kind::needsReview;
  // Meaningful for candidate only.
  std::int64_t payout = 0;
  std::int64_t net = 0;
  std::optional<bool> freeGame;

  friend bool operator==(const JixSeth2HistoryResult&, const JixSeth2HistoryResult&) = default;
};

// Decides whether exactly one row of a history read is the golden-seth spin that the journal holds
// as dispatching, and what it paid. Every doubt is `needsReview`; only an empty journal and a
// window without any row of this spin get answers of their own. The journal is only read.
struct JixSeth2HistoryRecovery {
  static constexpr std::string_view kGameVersion = "v1.1.5_8";
  static constexpr std::size_t kMaxRows = 1'000;

  // `atgGameOrigin` is the configured https origin of the ATG game host.
  [[nodiscard]] static JixSeth2HistoryResult inspect(const JixPendingActionJournal& journal,
                                                     const JixSeth2HistoryWindow& window, std::int64_t now,
                                                     std::string_view atgGameOrigin);
};

}  // namespace jix::automation
