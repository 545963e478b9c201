#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/t9_baccarat_round.hpp"
#include "baccarat/pages/baccarat_guide_history_model.hpp"
#include "baccarat/pages/baccarat_panel_parts.hpp"
#include "platform/jix_theme.hpp"

namespace jix::baccarat {

class BaccaratStore;

// One public round of the history list: a header line that opens and closes the row, and, while
// open, the two hands' card faces and the round number.
struct BaccaratHistoryRowState {
  static constexpr const char* kExpandedValue = "已展開牌面";
  static constexpr const char* kCollapsedValue = "點按查看牌面";

  std::string id;                                  // the round key, "table:round"
  std::string widgetId;                            // "baccarat-history-row-" + id
  std::string tableLine;                           // "7 桌"
  std::string observed;                            // "觀察 11/15 06:13" in the machine's time zone
  std::string winnerTitle;                         // the badge: "莊", "閒" or "和"
  JixColourKey sideColour = JixColourKey::accent;  // the badge's and the row's tint
  std::string points;                              // "閒 5 : 莊 9"
  bool expanded = false;
  std::string chevron;             // "chevron.up" while open, else "chevron.down"
  std::string accessibilityLabel;  // "7 桌，莊，閒 5 點，莊 9 點"
  std::string accessibilityValue;
  std::vector<BaccaratCardFace> playerCards;
  std::vector<BaccaratCardFace> bankerCards;
  std::string roundLine;  // "局號 " + round id, under the open row's cards
  friend bool operator==(const BaccaratHistoryRowState&, const BaccaratHistoryRowState&) = default;

  [[nodiscard]] static BaccaratHistoryRowState make(const T9BaccaratRound& record,
                                                    const std::optional<std::string>& expandedID);
  // "觀察 MM/dd HH:mm" of a time in milliseconds, shifted by the zone's offset at that moment.
  [[nodiscard]] static std::string observedText(std::int64_t observedAtMs, std::int64_t offsetSeconds);
  // The offset of the machine's time zone at that moment, read anew each time so that a change of
  // the zone shows on the next redraw.
  [[nodiscard]] static std::int64_t localOffsetSeconds(std::int64_t atMs);
};

// The storage notice: where the rounds are kept, then a failed write with its retry, then the
// results left out for review; the last two may both be present.
struct BaccaratHistoryNoticeState {
  std::string text;
  bool showsSaveWarning = false;
  bool showsReview = false;
  // The retry's write is in hand: its button shows it and takes no second press.
  bool retrying = false;
  friend bool operator==(const BaccaratHistoryNoticeState&, const BaccaratHistoryNoticeState&) = default;

  [[nodiscard]] static BaccaratHistoryNoticeState make(bool stored, bool saveFailed, bool needsReview);
};

struct BaccaratHistoryPageState {
  static constexpr const char* kHeading = "公開開牌紀錄";
  static constexpr const char* kCountId = "baccarat-history-count";
  static constexpr const char* kNoticeId = "baccarat-history-storage";
  static constexpr const char* kRetryId = "baccarat-history-retry";
  static constexpr const char* kRetryTitle = "重新嘗試";
  static constexpr const char* kRetryingTitle = "儲存中…";
  static constexpr const char* kReviewId = "baccarat-history-review";
  static constexpr const char* kSaveWarning = "紀錄暫時無法保存或讀取，請檢查空間後重試。";
  static constexpr const char* kReviewWarning = "部分結果待核對，未列入紀錄；請以遊戲紀錄確認。";
  static constexpr const char* kMoreId = "baccarat-history-more";
  static constexpr const char* kListId = "baccarat-history-list";
  // The hint comparison card at the top of the page.
  BaccaratGuideHistoryState guideHistory;
  std::string recordCount;  // "N 局"
  BaccaratHistoryNoticeState notice;
  std::optional<std::string> countLine;  // "顯示最近 v / n 局" beyond 100 records
  // The shown records are the last `visible` of the store's, oldest first; the list view asks for
  // each row only when it scrolls into sight.
  std::size_t firstShown = 0;
  std::size_t visible = 0;
  std::optional<std::string> moreTitle;
  std::int64_t remaining = 0;
  std::optional<std::string> emptyText;
  friend bool operator==(const BaccaratHistoryPageState&, const BaccaratHistoryPageState&) = default;
};

// The public-round history: paging in steps of 100 up to 4,096 rows, the file's state and the
// explanation of an empty list.
struct BaccaratHistoryPageModel {
  BaccaratHistoryPageModel() = delete;

  [[nodiscard]] static BaccaratHistoryPageState build(const BaccaratStore& store, std::int64_t historyLimit);
  // The limit after one press of the more button.
  [[nodiscard]] static std::int64_t nextLimit(std::int64_t historyLimit);
  // "再顯示 N 局" with N the rounds not yet listed, at most one page; absent when all are listed.
  [[nodiscard]] static std::optional<std::string> moreTitle(std::size_t records, std::int64_t historyLimit);
  // "顯示最近 v / n 局", only beyond one page of records.
  [[nodiscard]] static std::optional<std::string> countLine(std::size_t records, std::int64_t historyLimit);
};

}  // namespace jix::baccarat
