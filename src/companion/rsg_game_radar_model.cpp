/*
 * Turns the round ledger into the local 30-day report card. inputs() reads everything the card
 * needs from RsgRoundStore in one pass, and summary() maps that snapshot to display strings
 * without touching the store, so the view calls them in that order on every redraw. compact() and
 * padding() give the radar page its layout breakpoint and margins.
 */
#include "companion/rsg_game_radar_model.hpp"

#include <cstdint>

#include "slots/store/game_companion_store.hpp"
#include "slots/store/rsg_round_store.hpp"

namespace jix::slots {

bool RsgGameRadarModel::compact(double width) { return width < kCompactWidth; }

// Game-specific values are read only when a game is named. Without one, verified stays an empty
// span, incompleteCount stays 0 and reviewFlag stays false. The store-wide save failure, review
// game, active game and status text are copied in every case.
RsgThirtyDayInputs RsgGameRadarModel::inputs(const RsgRoundStore& rounds, const std::optional<std::string>& game) {
  RsgThirtyDayInputs inputs;
  inputs.game = game;
  if (game) {
    inputs.verified = rounds.verifiedRecent30(*game);
    inputs.incompleteCount = rounds.incompleteCount(game);
    inputs.reviewFlag = rounds.historyNeedsReview(game);
  }
  inputs.saveFailed = rounds.saveFailed();
  inputs.reviewGame = rounds.reviewGame();
  inputs.activeGame = rounds.activeGame();
  inputs.statusText = rounds.statusText();
  return inputs;
}

// Status precedence: a failed save comes first, then a round under review for this game, then this
// game being the active one (using the store's own status text), then the waiting text. The
// inputs.game checks keep two empty optionals from counting as a match.
RsgThirtyDaySummaryState RsgGameRadarModel::summary(const RsgThirtyDayInputs& inputs) {
  RsgThirtyDaySummaryState state;
  if (inputs.saveFailed) {
    state.status = "紀錄未儲存";
  } else if (inputs.game && inputs.reviewGame == inputs.game) {
    state.status = "本輪待核對";
  } else if (inputs.game && inputs.activeGame == inputs.game) {
    state.status = inputs.statusText;
  } else {
    state.status = "等待遊戲連線";
  }

  // Valid records carry at most 999,999,999,999 cents each and the ledger keeps at most 50,000
  // of them, so neither sum can leave 64 bits.
  std::int64_t stake = 0;
  std::int64_t payout = 0;
  for (const RsgRecordedRound* round : inputs.verified) {
    stake += round->cost;
    payout += round->payout;
  }
  // Held means under review with nothing verified yet. In that case the metrics show placeholders
  // instead of a zero count and zero amounts: reviewFlag true with verified empty gives the review
  // text for rounds and a dash for stake and payout.
  const bool held = inputs.reviewFlag && inputs.verified.empty();
  state.rounds = {"已記錄", held ? "待核對" : std::to_string(inputs.verified.size()) + " 局"};
  // Amounts are kept in cents and shown in currency units, so 12345 cents is formatted as 123.45.
  state.stake = {"投入", held ? "—" : GameCompanionStore::amount(static_cast<double>(stake) / 100.0)};
  state.payout = {"派彩", held ? "—" : GameCompanionStore::amount(static_cast<double>(payout) / 100.0)};
  if (inputs.reviewFlag) {
    state.note = "統計只含已核對紀錄；待核對資料仍保留。";
  } else if (inputs.verified.empty()) {
    state.note = "從啟用紀錄後開始累積；尚無完整結算回合。";
  } else {
    state.note = "只統計這位會員在本機記錄的本遊戲完整回合。";
  }
  // Below one, incomplete stays empty, and the view hides the orange line.
  if (inputs.incompleteCount >= 1) {
    state.incomplete = "本遊戲有 " + std::to_string(inputs.incompleteCount) + " 筆資料待核對。";
  }
  state.showsStorageFailure = inputs.saveFailed;
  return state;
}

}  // namespace jix::slots
