#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/money.hpp"

namespace jix::slots {

class GameCompanionStore;
class RoomScoutStore;
class RsgRoundStore;
struct ReaderRecord;
struct RsgRecordedRound;

// The phase of the slot game's current spin cycle as the dock and the dashboard draw it.
enum class JixCycleVisualPhase { waiting, ready, playing, freeGames, review, recorded, offline, unsupported };

struct JixCycleVisualPhases {
  [[nodiscard]] static std::string_view rawValue(JixCycleVisualPhase phase);
  [[nodiscard]] static std::optional<JixCycleVisualPhase> fromRawValue(std::string_view raw);
  [[nodiscard]] static std::string_view title(JixCycleVisualPhase phase);
  // The highlighted step of the dashboard's four-step strip.
  [[nodiscard]] static int step(JixCycleVisualPhase phase);
};

// One settled round as the dashboard shows it. Money in cents, times in ms since 1970.
struct JixVisualRound {
  // The largest amount a round may carry, in cents.
  static constexpr std::int64_t kMaxAmount = platform::money::kMaxCents;

  std::string id;
  std::string game;
  std::optional<std::string> room;
  std::string serial;
  std::int64_t before = 0;
  std::int64_t after = 0;
  std::int64_t cost = 0;
  std::int64_t payout = 0;
  std::int64_t net = 0;
  bool freeGame = false;
  std::int64_t settledAt = 0;
  bool isGameSerial = false;

  [[nodiscard]] bool valid() const;
  [[nodiscard]] static JixVisualRound from(const ReaderRecord& record);
  [[nodiscard]] static JixVisualRound from(const RsgRecordedRound& record);

  friend bool operator==(const JixVisualRound&, const JixVisualRound&) = default;
};

// The read-only summary of the slot game in view. Amounts of type double are currency units as
// the page shows them; rounds carry cents. Rebuilt at every redraw, never kept.
struct JixGameVisualSnapshot {
  // A snapshot keeps at most this many rounds, and its recent view this many.
  static constexpr std::size_t kMaxRounds = 100;
  static constexpr std::size_t kRecentRounds = 20;

  std::optional<std::string> game;
  std::string title;
  std::optional<std::string> room;
  bool connected = false;
  bool ledgerReady = false;
  JixCycleVisualPhase phase = JixCycleVisualPhase::waiting;
  std::optional<double> balance;
  std::optional<double> stake;
  std::optional<double> displayWin;
  std::optional<double> currentCost;
  std::optional<std::int64_t> freeRemaining;
  std::vector<JixVisualRound> rounds;  // oldest first
  std::optional<std::string> mode;
  bool historyNeedsReview = false;

  // The valid rounds of `game` (and of `room` when given), by settle time then id, each id once,
  // the most recent `kMaxRounds`.
  [[nodiscard]] static std::vector<JixVisualRound> scoped(std::vector<JixVisualRound> rounds, const std::string& game,
                                                          const std::optional<std::string>& room);
  // This snapshot when it describes `detected`; otherwise the waiting snapshot of `detected`.
  [[nodiscard]] JixGameVisualSnapshot matchingDetectedGame(const std::optional<std::string>& detected) const;

  [[nodiscard]] std::vector<JixVisualRound> recent() const;
  [[nodiscard]] const JixVisualRound* latest() const { return rounds.empty() ? nullptr : &rounds.back(); }
  [[nodiscard]] std::int64_t recentNet() const;
  // 0, then the running net after each recent round, in currency units.
  [[nodiscard]] std::vector<double> trace() const;
  [[nodiscard]] std::string phaseTitle() const;
  [[nodiscard]] std::optional<std::string> pendingPayoutText() const;

  friend bool operator==(const JixGameVisualSnapshot&, const JixGameVisualSnapshot&) = default;
};

// Builds the snapshot from the three slot stores; reads them and changes nothing.
struct JixGameVisualFactory {
  [[nodiscard]] static JixGameVisualSnapshot make(const GameCompanionStore& companion, const RoomScoutStore& rooms,
                                                  const RsgRoundStore& rsg);
  // The snapshot's rounds of `game` from its RSG records: the same as JixGameVisualSnapshot::scoped
  // over all of them, at the cost of the newest few.
  [[nodiscard]] static std::vector<JixVisualRound> newestRsgRounds(std::span<const RsgRecordedRound* const> records,
                                                                   const std::string& game);
};

}  // namespace jix::slots
