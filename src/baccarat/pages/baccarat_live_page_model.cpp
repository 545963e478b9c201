/*
 * Turns the store's view of the selected table into a BaccaratLivePageState. The guide card,
 * status line and follow-game flag are always filled. Without a selected table only a hint is
 * added. With a table, the page gets a header, then either the result's two hands or a round-state
 * line, then the round and record lines, the road, the candidate status and, on the t9 platform,
 * the shoe coverage. The helper hand builds one side's card faces, and roundState picks the line
 * shown in place of the cards.
 */
#include "baccarat/pages/baccarat_live_page_model.hpp"

#include "baccarat/pages/baccarat_panel_text.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace text = platform::text;

namespace {

// Makes one card face per code, in the order of the codes; the points are passed through as given.
BaccaratHandState hand(const char* title, const std::vector<std::string>& codes, std::int64_t points,
                       JixColourKey colour) {
  BaccaratHandState state{title, points, {}, colour};
  for (const auto& code : codes) state.cards.push_back(BaccaratCardFace::make(code));
  return state;
}

}  // namespace

// Checks run in order and the first that holds wins: a table under review shows the review line
// even when it is fresh, and a stale table always gets the last line.
std::string BaccaratLivePageModel::roundState(bool needsReview, bool fresh, std::int64_t status) {
  if (needsReview) return "結果待核對";
  if (fresh && (status == 107 || status == 110)) return "本局牌面待確認";
  if (fresh) return "等待本局開牌";
  return "本桌資料待更新";
}

BaccaratLivePageState BaccaratLivePageModel::build(const BaccaratStore& store, const std::string& feedback,
                                                   std::int64_t now) {
  BaccaratLivePageState page;
  page.guide = BaccaratGuideCardModel::build(store);
  page.status = store.statusText();
  page.showsFollowGame = store.manualTableID().has_value();
  const T9BaccaratTable* table = store.selectedTable();
  if (table == nullptr) {
    // The hint differs depending on whether the store sees a visible identity without a selected
    // table.
    page.noTableHint = store.visibleIdentity() ? "已開啟牌桌，資料尚未連接。" : "進入支援的百家牌桌，自動跟隨。";
    return page;
  }
  page.badgeTitle = store.manualTableID() ? "分析預覽" : "目前遊戲";
  page.tableTitle = store.tableTitle(table->id) + " 桌";
  const bool fresh = store.tableIsFresh(*table, now);
  // A result under review is never drawn as cards, however fresh the table is.
  if (table->result && !table->needsReview && fresh) {
    const T9BaccaratResult& result = *table->result;
    page.showsResult = true;
    page.player = hand("閒", result.playerCards, result.playerPoints, JixColourKey::blue);
    page.banker = hand("莊", result.bankerCards, result.bankerPoints, JixColourKey::pink);
    page.winnerTitle = std::string(result.winnerTitle());
    page.winnerColour = BaccaratPanelText::sideColour(result.winner);
  } else {
    // Reached when there is no result, when the result is under review, or when the table is not
    // fresh.
    page.roundState = roundState(table->needsReview, fresh, table->status);
  }
  page.roundLine = "局號 " + table->roundID;
  page.recordedLine = "本次記錄 " + text::formatInt(store.observation(table->id).rounds) + " 局";
  page.road = BaccaratRoadStrip::make(store, table->id, 24, false, now);
  page.candidateStatus = BaccaratCandidateStatusState::make(store, feedback);
  // Other platforms leave shoeCoverage empty, and the view then drops its line.
  if (store.platform() == JixBaccaratPlatform::t9) page.shoeCoverage = store.shoeCoverageText();
  return page;
}

}  // namespace jix::baccarat
