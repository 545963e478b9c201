#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/jix_module_header.hpp"
#include "platform/jix_theme.hpp"
#include "strategy/store/jix_strategy_game.hpp"

namespace jix::slots {

struct ReaderRecord;
struct RsgRecordedRound;

// One settled round of either slot ledger as the round records page lists it. Money in cents,
// the settle time in ms since 1970.
struct JixRoundHistoryRow {
  std::string id;
  std::string title;
  std::string serial;
  std::optional<std::string> room;
  std::int64_t cost = 0;
  std::int64_t payout = 0;
  std::int64_t net = 0;
  std::int64_t before = 0;
  std::int64_t after = 0;
  bool free = false;
  std::int64_t settledAt = 0;
  bool isRsg = false;
  bool isGameSerial = false;
  bool needsReview = false;

  // Nothing for a record that fails its ledger's validity check.
  [[nodiscard]] static std::optional<JixRoundHistoryRow> from(const ReaderRecord& record, bool needsReview);
  [[nodiscard]] static std::optional<JixRoundHistoryRow> from(const RsgRecordedRound& record, bool needsReview);

  friend bool operator==(const JixRoundHistoryRow&, const JixRoundHistoryRow&) = default;
};

// Which rows the page lists: the last 30 days, newest first, at most a hundred.
struct JixRoundHistoryRows {
  JixRoundHistoryRows() = delete;

  static constexpr std::int64_t kWindowMs = 2'592'000'000;
  static constexpr std::size_t kShownRows = 100;

  // The first row settled before this is out of the window.
  [[nodiscard]] static std::int64_t cutoff(std::int64_t nowMs) { return nowMs - kWindowMs; }
  // Both ledgers' rows, each in its ledger's order: the companion rows, then the RSG rows, those
  // inside the window, newest first by a stable sort, the first hundred.
  [[nodiscard]] static std::vector<JixRoundHistoryRow> shown(std::vector<JixRoundHistoryRow> companion,
                                                             std::vector<JixRoundHistoryRow> rsg, std::int64_t nowMs);
};

// What the page reads besides its rows.
struct JixRoundHistoryInputs {
  std::vector<JixRoundHistoryRow> rows{};  // the shown rows
  std::optional<strategy::JixStrategyGame> requested{};
  std::optional<std::string> detected{};
  // The baccarat store has a record, or its history failed to save or holds conflicts.
  bool baccaratHasHistory = false;
  std::int64_t unresolvedCount = 0;
  // A ledger whose rows the page would list could not read its files.
  bool ledgerUnreadable = false;
  std::optional<std::string> expandedID{};
  double availableHeight = 0;
};

enum class JixRoundHistoryContent { baccarat, list, empty };

struct JixRoundHistoryTile {
  std::string title;
  std::string value;
  JixColourKey tint = JixColourKey::accent;
  friend bool operator==(const JixRoundHistoryTile&, const JixRoundHistoryTile&) = default;
};

struct JixRoundHistoryCard {
  std::string id;     // "history-round-" and the row's id
  std::string rowID;  // what a tap toggles
  std::string icon;
  JixColourKey iconTint = JixColourKey::accent;
  std::string title;
  std::string dateLine;
  std::string result;
  JixColourKey resultTint = JixColourKey::accent;
  std::string chevron;
  std::string accessibilityLabel;
  bool open = false;
  // While open: the notice of a row in review, or the amounts and the round line.
  std::optional<std::string> reviewNotice;
  std::string cost;
  std::string payout;
  std::string after;
  std::string roundNumber;          // "局號 #" or "紀錄 #" and the last eight characters of the serial
  std::optional<std::string> room;  // "機台 #" and the room
  std::optional<std::string> serialNote;
  friend bool operator==(const JixRoundHistoryCard&, const JixRoundHistoryCard&) = default;
};

struct JixRoundHistoryState {
  static constexpr const char* kId = "jix-round-history";
  static constexpr const char* kGameFilterId = "history-game-filter";
  static constexpr const char* kClearGameFilterId = "history-clear-game-filter";
  static constexpr const char* kClearGameFilterTitle = "返回目前戰報";
  static constexpr const char* kOpenBaccaratId = "history-open-baccarat";
  static constexpr const char* kOpenBaccaratTitle = "查看百家樂公開開牌";
  static constexpr const char* kUnresolvedId = "unresolved-count";
  static constexpr const char* kStorageNoticeId = "history-storage-notice";
  static constexpr const char* kRowIdPrefix = "history-round-";
  static constexpr const char* kBaccaratTitle = "百家樂公開觀察紀錄";
  static constexpr const char* kReviewNote = "待核對的紀錄暫不計入合計，已保存資料仍保留。";
  static constexpr const char* kEmptyDetail = "資料不足的回合會等待核對。";
  // The ledgers have no sentence of their own for files they could not read; without this the
  // page would look like a profile that never played.
  static constexpr const char* kStorageNotice = "本機紀錄檔案無法讀取，部分紀錄暫時無法顯示；已保存資料不會刪除。";
  static constexpr const char* kStorageEmptyTitle = "紀錄檔案無法讀取，暫無可顯示的紀錄。";
  // Below this available height the page uses its compact layout.
  static constexpr double kCompactBelowHeight = 400;

  bool compact = false;
  int spacing = 18;
  int padding = 24;
  JixModuleHeader header;
  std::optional<std::string> filterGameTitle;  // the game line of a requested game
  bool showsBaccaratEntry = false;
  std::optional<std::string> unresolved;
  std::optional<std::string> storageNotice;
  JixRoundHistoryContent content = JixRoundHistoryContent::empty;
  std::string caption;
  bool showsReviewNote = false;
  std::array<JixRoundHistoryTile, 3> tiles;
  std::vector<JixRoundHistoryCard> cards;
  std::string emptyTitle;
  double emblemSize = 88;

  friend bool operator==(const JixRoundHistoryState&, const JixRoundHistoryState&) = default;
};

struct JixRoundHistoryModel {
  JixRoundHistoryModel() = delete;

  [[nodiscard]] static JixRoundHistoryState state(const JixRoundHistoryInputs& inputs);
  // "MM/dd HH:mm" in the local time zone.
  [[nodiscard]] static std::string dateText(std::int64_t ms);
  // A tap on a row: it closes when open, otherwise it opens and any other closes.
  [[nodiscard]] static std::optional<std::string> toggled(const std::optional<std::string>& expanded,
                                                          const std::string& rowID);
};

}  // namespace jix::slots
