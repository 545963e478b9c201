#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/t9_baccarat_round.hpp"
#include "baccarat/panels/baccarat_guide_history_model.hpp"
#include "platform/jix_theme.hpp"

namespace jix::baccarat {

class BaccaratStore;

// One public round of the history list.
struct BaccaratHistoryRowState {
  std::string id;  // the round key
  std::string heading;
  std::string observed;  // "觀察 11/15 06:13" in the machine's time zone
  std::string winnerTitle;
  JixColourKey winnerColour = JixColourKey::accent;
  std::string points;  // "閒 5 · 莊 9"
  bool expanded = false;
  std::string detail;  // the cards, shown while expanded
  friend bool operator==(const BaccaratHistoryRowState&, const BaccaratHistoryRowState&) = default;

  [[nodiscard]] static BaccaratHistoryRowState make(const T9BaccaratRound& record,
                                                    const std::optional<std::string>& expandedID);
  // "觀察 MM/dd HH:mm" of a time in milliseconds, shifted by the zone's offset at that moment.
  [[nodiscard]] static std::string observedText(std::int64_t observedAtMs, std::int64_t offsetSeconds);
  // The offset of the machine's time zone at that moment, read anew each time so that a change of
  // the zone shows on the next redraw.
  [[nodiscard]] static std::int64_t localOffsetSeconds(std::int64_t atMs);
};

struct BaccaratHistoryPageState {
  static constexpr const char* kHeading = "公開開牌紀錄";
  static constexpr const char* kCountId = "baccarat-history-count";
  static constexpr const char* kNoticeId = "baccarat-history-storage";
  static constexpr const char* kRetryId = "baccarat-history-retry";
  static constexpr const char* kMoreId = "baccarat-history-more";
  static constexpr const char* kListId = "baccarat-history-list";
  // The hint comparison card at the top of the page.
  BaccaratGuideHistoryState guideHistory;
  std::string recordCount;  // "N 局"
  std::string storageNotice;
  bool showsRetry = false;
  std::optional<std::string> reviewNotice;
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
  // "顯示最近 v / n 局", only beyond one page of records.
  [[nodiscard]] static std::optional<std::string> countLine(std::size_t records, std::int64_t historyLimit);
};

}  // namespace jix::baccarat
