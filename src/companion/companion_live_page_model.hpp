#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "companion/companion_dock_model.hpp"

namespace jix::slots {

// The review card of a round that must be checked before play goes on.
struct CompanionReviewCard {
  std::string title;
  bool showsReconnect = false;
  std::string instructions;
  std::string explanation;
  friend bool operator==(const CompanionReviewCard&, const CompanionReviewCard&) = default;
};

// The symbol watcher's part of the live page: at most one of these.
enum class CompanionSymbolSection { none, conflict, settingsError, status, setup };

// The dock's live page of a slot game (or of no game): notices about the record files, the
// review card, the unresolved rounds, the symbol watcher and the running plan, above the
// live game dashboard.
struct CompanionLivePageState {
  static constexpr const char* kSaveFailureText = "紀錄無法讀取或儲存，請保留畫面並聯絡客服。";
  static constexpr const char* kReconnectTitle = "重新連接輔助";
  static constexpr const char* kReviewTitleId = "game-review-title";
  static constexpr const char* kReviewReconnectId = "game-review-reconnect";
  static constexpr const char* kReviewInstructionsId = "game-review-instructions";
  static constexpr const char* kReviewExplanationId = "game-review-reconnect-explanation";
  static constexpr const char* kIncompleteId = "game-incomplete-live";
  static constexpr const char* kIncompleteCaption = "已排除統計，點此查看。";
  static constexpr const char* kOtherIncompleteId = "game-other-incomplete-live";
  static constexpr const char* kSymbolConflictId = "game-symbol-conflict";
  static constexpr const char* kSymbolConflictTitle = "圖案提醒已暫停";
  static constexpr const char* kSymbolReconnectId = "game-symbol-reconnect";
  static constexpr const char* kSymbolSettingsErrorId = "game-symbol-settings-error";
  static constexpr const char* kSymbolSettingsErrorTitle = "圖案提醒暫停";
  static constexpr const char* kSymbolSetupId = "game-symbol-setup";
  static constexpr const char* kSymbolSetupTitle = "設定圖案提醒";
  static constexpr const char* kSymbolSetupCaption = "選圖案和數量，出現時通知你";

  bool showsSaveFailure = false;
  std::optional<CompanionReviewCard> review;
  std::optional<std::string> incompleteTitle;  // "N 筆紀錄待核對"
  std::optional<std::string> otherIncomplete;
  CompanionSymbolSection symbols = CompanionSymbolSection::none;
  bool symbolShowsReconnect = false;
  std::string symbolConflictText;
  std::string symbolSettingsNotice;
  bool showsFeatureQuote = false;
  bool showsStrategyCard = false;
  std::optional<std::string> strategyPlace;

  friend bool operator==(const CompanionLivePageState&, const CompanionLivePageState&) = default;
};

struct CompanionLivePageModel {
  [[nodiscard]] static CompanionLivePageState state(const CompanionDockFacts& facts);
};

}  // namespace jix::slots
