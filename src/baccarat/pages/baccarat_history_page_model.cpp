/*
 * Builds the history page state from the store: the guide history card, the record count, the
 * storage notice and paging over public records. historyLimit sets how many of the latest records
 * show. The page gets the visible count, the index of the first visible record, a "show more"
 * title and a count line. Each record row gets its observed time in the local zone at that moment.
 */
#include "baccarat/pages/baccarat_history_page_model.hpp"

#include <glib.h>

#include <chrono>

#include <algorithm>

#include "baccarat/pages/baccarat_panel_state.hpp"
#include "baccarat/pages/baccarat_panel_text.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace text = platform::text;

namespace {

// A negative limit counts as zero. For example, 30 records with limit 20 show 20.
std::size_t visibleCount(std::size_t records, std::int64_t historyLimit) {
  return std::min(records, static_cast<std::size_t>(std::max<std::int64_t>(historyLimit, 0)));
}

std::vector<BaccaratCardFace> faces(const std::vector<std::string>& codes) {
  std::vector<BaccaratCardFace> result;
  result.reserve(codes.size());
  for (const auto& code : codes) result.push_back(BaccaratCardFace::make(code));
  return result;
}

}  // namespace

// The row is expanded only when expandedID equals its id; the chevron and accessibility value
// follow that.
BaccaratHistoryRowState BaccaratHistoryRowState::make(const T9BaccaratRound& record,
                                                      const std::optional<std::string>& expandedID) {
  BaccaratHistoryRowState row;
  const T9BaccaratResult& result = record.result;
  const std::string table = text::formatInt(record.tableID);
  const std::string player = text::formatInt(result.playerPoints);
  const std::string banker = text::formatInt(result.bankerPoints);
  row.id = record.id();
  row.widgetId = "baccarat-history-row-" + row.id;
  row.tableLine = table + " 桌";
  // The offset is looked up for the record's own moment, so a daylight-saving change is applied
  // per record.
  row.observed = observedText(record.observedAt, localOffsetSeconds(record.observedAt));
  row.winnerTitle = std::string(result.winnerTitle());
  row.sideColour = BaccaratPanelText::sideColour(result.winner);
  row.points = "閒 " + player + " : 莊 " + banker;
  row.expanded = expandedID == row.id;
  row.chevron = row.expanded ? "chevron.up" : "chevron.down";
  row.accessibilityLabel = table + " 桌，" + row.winnerTitle + "，閒 " + player + " 點，莊 " + banker + " 點";
  row.accessibilityValue = row.expanded ? kExpandedValue : kCollapsedValue;
  row.playerCards = faces(result.playerCards);
  row.bankerCards = faces(result.bankerCards);
  row.roundLine = "局號 " + record.roundID;
  return row;
}

// Milliseconds are floored to seconds, then shifted by the offset, split into day and time, and
// each part is padded to two digits. For example, -1 ms gives (-1-999)/1000 = -1 s, not 0, and 9
// becomes "09".
std::string BaccaratHistoryRowState::observedText(std::int64_t observedAtMs, std::int64_t offsetSeconds) {
  using namespace std::chrono;
  // Floor division, so that a moment before 1970 still lands on its own minute.
  const std::int64_t seconds =
      (observedAtMs >= 0 ? observedAtMs / 1'000 : (observedAtMs - 999) / 1'000) + offsetSeconds;
  const sys_seconds local{std::chrono::seconds{seconds}};
  const sys_days day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss time{local - day};
  const auto two = [](std::int64_t value) {
    std::string digits = text::formatInt(value);
    return digits.size() < 2 ? "0" + digits : digits;
  };
  return "觀察 " + two(static_cast<unsigned>(date.month())) + "/" + two(static_cast<unsigned>(date.day())) + " " +
         two(time.hours().count()) + ":" + two(time.minutes().count());
}

// Finds the local zone interval holding the UTC second; when none is found the offset is 0. The
// zone is unreferenced before returning.
std::int64_t BaccaratHistoryRowState::localOffsetSeconds(std::int64_t atMs) {
  GTimeZone* zone = g_time_zone_new_local();
  const gint interval = g_time_zone_find_interval(zone, G_TIME_TYPE_UNIVERSAL, atMs / 1'000);
  const std::int64_t offset = interval >= 0 ? g_time_zone_get_offset(zone, interval) : 0;
  g_time_zone_unref(zone);
  return offset;
}

BaccaratHistoryNoticeState BaccaratHistoryNoticeState::make(bool stored, bool saveFailed, bool needsReview) {
  return {stored ? "本機最多保存 4,096 局公開開牌，非個人下注紀錄。" : "本次連線的公開開牌，非個人下注紀錄。",
          saveFailed, needsReview};
}

// Adds one page but never passes kMaxHistoryLimit.
std::int64_t BaccaratHistoryPageModel::nextLimit(std::int64_t historyLimit) {
  return std::min(historyLimit + BaccaratPanelState::kHistoryPage, BaccaratPanelState::kMaxHistoryLimit);
}

// Counts the hidden records, capped at one page; with none hidden there is no button title.
std::optional<std::string> BaccaratHistoryPageModel::moreTitle(std::size_t records, std::int64_t historyLimit) {
  const auto remaining = static_cast<std::int64_t>(records - visibleCount(records, historyLimit));
  if (remaining <= 0) return std::nullopt;
  return "再顯示 " + text::formatInt(std::min(remaining, BaccaratPanelState::kHistoryPage)) + " 局";
}

// A count line appears only when records exceed one page.
std::optional<std::string> BaccaratHistoryPageModel::countLine(std::size_t records, std::int64_t historyLimit) {
  if (records <= static_cast<std::size_t>(BaccaratPanelState::kHistoryPage)) return std::nullopt;
  return "顯示最近 " + text::formatInt(static_cast<std::int64_t>(visibleCount(records, historyLimit))) + " / " +
         text::formatInt(static_cast<std::int64_t>(records)) + " 局";
}

BaccaratHistoryPageState BaccaratHistoryPageModel::build(const BaccaratStore& store, std::int64_t historyLimit) {
  const auto& records = store.records();
  BaccaratHistoryPageState page;
  page.guideHistory = BaccaratGuideHistoryModel::build(store);
  page.recordCount = text::formatInt(static_cast<std::int64_t>(records.size())) + " 局";
  page.notice = BaccaratHistoryNoticeState::make(store.historyUsesStorage(), store.historySaveFailed(),
                                                 store.historyHasConflicts());
  page.notice.retrying = store.historyRetrying();
  page.countLine = countLine(records.size(), historyLimit);
  page.visible = visibleCount(records.size(), historyLimit);
  // The visible records are the last ones, so with 100 records and 20 visible, showing starts at
  // index 80.
  page.firstShown = records.size() - page.visible;
  page.remaining = static_cast<std::int64_t>(records.size() - page.visible);
  page.moreTitle = moreTitle(records.size(), historyLimit);
  // The empty text is set only with no records and no failed save; conflicts choose which wording
  // shows.
  if (records.empty() && !store.historySaveFailed()) {
    page.emptyText = store.historyHasConflicts() ? "目前沒有可顯示的紀錄" : "等候完整的公開開牌結果";
  }
  return page;
}

}  // namespace jix::baccarat
