#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/pages/baccarat_guide_card_model.hpp"
#include "baccarat/pages/baccarat_panel_parts.hpp"
#include "platform/jix_theme.hpp"

namespace jix::baccarat {

class BaccaratStore;

// One side of the result row: its title, points and cards.
struct BaccaratHandState {
  std::string title;  // "閒" or "莊"
  std::int64_t points = 0;
  std::vector<BaccaratCardFace> cards;
  JixColourKey colour = JixColourKey::accent;
  friend bool operator==(const BaccaratHandState&, const BaccaratHandState&) = default;
};

struct BaccaratLivePageState {
  static constexpr const char* kStatusId = "baccarat-status";
  static constexpr const char* kFollowGameId = "baccarat-follow-game";
  static constexpr const char* kFollowGameTitle = "跟隨遊戲";
  static constexpr const char* kResultId = "baccarat-result";
  static constexpr const char* kShoeCoverageId = "baccarat-shoe-coverage";

  // The guide card at the top of the page.
  BaccaratGuideCardState guide;
  std::string status;
  bool showsFollowGame = false;
  // Without a selected table the page ends with this hint.
  std::optional<std::string> noTableHint;

  std::string badgeTitle;  // "目前遊戲" or "分析預覽"
  std::string tableTitle;  // the table's title + " 桌"
  // Either the result row or the round state line.
  bool showsResult = false;
  BaccaratHandState player;
  BaccaratHandState banker;
  std::string winnerTitle;
  JixColourKey winnerColour = JixColourKey::accent;
  std::string roundState;
  std::string roundLine;     // "局號 " + round id
  std::string recordedLine;  // "本次記錄 N 局"
  BaccaratRoadStrip road;
  BaccaratCandidateStatusState candidateStatus;
  std::optional<std::string> shoeCoverage;
  friend bool operator==(const BaccaratLivePageState&, const BaccaratLivePageState&) = default;
};

// The live table page: the followed table's state, cards and road, and the switch or candidate.
struct BaccaratLivePageModel {
  BaccaratLivePageModel() = delete;

  [[nodiscard]] static BaccaratLivePageState build(const BaccaratStore& store, const std::string& feedback,
                                                   std::int64_t now);
  // The line shown instead of the cards, first reason that holds.
  [[nodiscard]] static std::string roundState(bool needsReview, bool fresh, std::int64_t status);
};

}  // namespace jix::baccarat
