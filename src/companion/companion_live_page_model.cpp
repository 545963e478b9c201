/*
 * Builds the live tab's state from the dock facts: a save-failure flag, a review card,
 * incomplete-record lines, the symbol section and the strategy card. Each part is decided
 * separately from the same review, ledger, symbol and plan fields that the dock header reads.
 */
#include "companion/companion_live_page_model.hpp"

namespace jix::slots {

CompanionLivePageState CompanionLivePageModel::state(const CompanionDockFacts& facts) {
  CompanionLivePageState state;
  const bool inReview = facts.snapshot.phase == JixCycleVisualPhase::review;
  const bool game = facts.detectedGame.has_value();
  // A failure is shown only for a detected game, and only for the ledger that covers it.
  const bool rsgFailed = game && facts.rsgGame && facts.rsgSaveFailed;
  const bool companionFailed = game && facts.companionGame && facts.companionSaveFailed;
  state.showsSaveFailure = rsgFailed || companionFailed;

  // A review card beside the save-failure notice of the same ledger would ask the user to
  // check a round the ledger cannot keep.
  const bool ledgerWorks =
      (facts.rsgGame && !facts.rsgSaveFailed) || (facts.companionGame && !facts.companionSaveFailed);
  // The review card needs the review phase, a detected game and at least one covered ledger that
  // is still saving.
  if (inReview && game && ledgerWorks) {
    const bool previous = facts.previousReviewBlocksCurrent;
    // The title and instructions follow whether an earlier game's review blocks this one. The
    // reconnect button and the explanation follow canRefreshReader.
    state.review = CompanionReviewCard{
        .title = previous ? "前一遊戲紀錄待核對" : "本輪待核對",
        .showsReconnect = facts.canRefreshReader,
        .instructions = previous ? "目前逐局紀錄暫停，先停自動轉並等待本輪結束。" : "先停自動轉，等本輪與免費局結束。",
        .explanation =
            facts.canRefreshReader ? "查看遊戲紀錄；重連後仍須核對。" : "查看遊戲紀錄；等連線及本輪結束後再重連。"};
  }
  // The counts are hidden during review. A count of 2 gives "2 筆紀錄待核對".
  if (!inReview && facts.currentIncompleteCount >= 1) {
    state.incompleteTitle = std::to_string(facts.currentIncompleteCount) + " 筆紀錄待核對";
  }
  if (!inReview && facts.otherIncompleteCount != 0) {
    state.otherIncomplete =
        "其他遊戲有 " + std::to_string(facts.otherIncompleteCount) + " 筆紀錄待核對；本遊戲可繼續記錄。";
  }

  // The symbol section exists only when the watcher knows the game. A conflict comes first, then a
  // settings error, then status or setup depending on whether the rule is enabled. The quote flag
  // is set only outside a conflict.
  if (facts.symbolTitle) {
    if (facts.symbolBoardConflict) {
      state.symbols = CompanionSymbolSection::conflict;
      state.symbolShowsReconnect = facts.canRefreshReader;
      state.symbolConflictText =
          facts.canRefreshReader ? "盤面資料需重新核對；重連後等待新盤面。" : "盤面資料需重新核對，等遊戲連線後再試。";
    } else {
      state.showsFeatureQuote = facts.symbolQuoteVisible;
      if (facts.symbolSettingsNotice) {
        state.symbols = CompanionSymbolSection::settingsError;
        state.symbolSettingsNotice = *facts.symbolSettingsNotice;
      } else {
        state.symbols = facts.symbolRuleEnabled ? CompanionSymbolSection::status : CompanionSymbolSection::setup;
      }
    }
  }
  state.showsStrategyCard = facts.strategyMatches;
  // The strategy place is the snapshot's room, and it is filled only when the strategy card is
  // shown.
  if (state.showsStrategyCard) state.strategyPlace = facts.snapshot.room;
  return state;
}

}  // namespace jix::slots
