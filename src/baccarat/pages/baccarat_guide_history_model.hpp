/*
 * Declares the history card's state and its builder: four tallies, whether the save warning shows,
 * and at most kRowsShown hint rows and bet rows. Each row carries an id and display strings, and
 * hint rows also carry a comparison status and colour. Defaulted equality on both row and state
 * lets two built states be compared directly.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "baccarat/store/baccarat_guide_entry.hpp"
#include "baccarat/store/jix_baccarat_ladder_journal.hpp"
#include "platform/jix_theme.hpp"

namespace jix::baccarat {

class BaccaratStore;

struct BaccaratGuideHistoryRow {
  std::string id{};
  std::string title{};
  std::string detail{};
  std::string status{};  // hint rows only
  JixColourKey statusColour = JixColourKey::accent;
  friend bool operator==(const BaccaratGuideHistoryRow&, const BaccaratGuideHistoryRow&) = default;
};

// The read-only card that compares the fixed hints with the public results and lists the bets
// recorded by hand.
struct BaccaratGuideHistoryState {
  static constexpr const char* kId = "baccarat-guide-history";
  static constexpr const char* kTitle = "提示方向核對";
  static constexpr const char* kSaveWarning = "提示紀錄儲存待處理，已暫停新提示。";
  static constexpr const char* kEmpty = "開始觀察後，保存開獎前提示，等完整結果到達再核對。";
  static constexpr const char* kHintNote = "這是開獎前提示與公開牌局的對照；實際投注及損益尚未接回執核對。";
  static constexpr const char* kBetsTitle = "本人記錄下注";
  static constexpr const char* kBetsNote =
      "以上為本人確認的手動下注，按公開牌局核對；未取得平台注單回執，不視為平台派彩證明。";
  // Caps both the hint list and the bet list separately.
  static constexpr std::size_t kRowsShown = 8;

  // The four tallies partition the entries, so their sum equals the entry count.
  std::int64_t matched = 0;
  std::int64_t missed = 0;
  std::int64_t ties = 0;
  std::int64_t open = 0;
  bool showsSaveWarning = false;
  std::vector<BaccaratGuideHistoryRow> hints{};  // latest first
  std::vector<BaccaratGuideHistoryRow> bets{};   // latest confirmed first
  friend bool operator==(const BaccaratGuideHistoryState&, const BaccaratGuideHistoryState&) = default;
};

struct BaccaratGuideHistoryModel {
  BaccaratGuideHistoryModel() = delete;

  [[nodiscard]] static BaccaratGuideHistoryState build(const BaccaratStore& store);
  [[nodiscard]] static BaccaratGuideHistoryState build(const std::vector<BaccaratGuideEntry>& entries,
                                                       const JixBaccaratLadderJournal& ladder, bool saveFailed);
};

}  // namespace jix::baccarat
