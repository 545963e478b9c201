/*
 * Builds the history card state from the guide journal's entries and the ladder journal. Each
 * entry is tallied into exactly one of matched, missed, ties or open. Up to kRowsShown hints are
 * listed newest first, walking back from the journal's end. All runs' manual bets are flattened,
 * sorted by confirmation time, and the latest kRowsShown are listed. The store overload only reads
 * these inputs and the guide save failure.
 */
#include "baccarat/pages/baccarat_guide_history_model.hpp"

#include <algorithm>

#include "baccarat/store/baccarat_store.hpp"
#include "baccarat/store/jix_baccarat_plan_money.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace {

// Any side other than "banker" reads as 閒.
const char* sideTitle(const std::string& side) { return side == "banker" ? "莊" : "閒"; }

}  // namespace

BaccaratGuideHistoryState BaccaratGuideHistoryModel::build(const BaccaratStore& store) {
  return build(store.guideJournal().entries, store.ladderJournal(), store.guideSaveFailed());
}

BaccaratGuideHistoryState BaccaratGuideHistoryModel::build(const std::vector<BaccaratGuideEntry>& entries,
                                                           const JixBaccaratLadderJournal& ladder, bool saveFailed) {
  using State = BaccaratGuideHistoryState;
  State state;
  // A conflicting entry counts as open whatever its winner, so each entry counts exactly once.
  for (const BaccaratGuideEntry& entry : entries) {
    // An entry without a winner, or with a conflict, is open. A tie counts as a tie whatever side
    // was hinted.
    if (entry.conflict || !entry.winner) {
      ++state.open;
    } else if (*entry.winner == "tie") {
      ++state.ties;
    } else if (*entry.winner == entry.side) {
      ++state.matched;
    } else {
      ++state.missed;
    }
  }
  state.showsSaveWarning = saveFailed;

  // When there are fewer entries than kRowsShown, all of them are listed; an empty journal gives
  // no rows.
  const std::size_t hintCount = std::min(entries.size(), State::kRowsShown);
  for (auto it = entries.rbegin(); it != entries.rbegin() + static_cast<std::ptrdiff_t>(hintCount); ++it) {
    state.hints.push_back({
        .id = it->id(),
        .title = platform::text::formatInt(it->tableID) + " 桌 · " + it->strategy,
        .detail = "局號 " + it->roundID + " · 提示 " + sideTitle(it->side),
        .status = std::string(it->comparison()),
        .statusColour = it->conflict ? JixColourKey::gold : JixColourKey::accent,
    });
  }

  std::vector<const JixBaccaratManualBet*> bets;
  for (const JixBaccaratLadderRun& run : ladder.runs) {
    for (const JixBaccaratManualBet& bet : run.bets) bets.push_back(&bet);
  }
  // Stable, so that bets confirmed at the same moment keep the journal's order.
  std::stable_sort(bets.begin(), bets.end(),
                   [](const auto* left, const auto* right) { return left->confirmedAt < right->confirmedAt; });
  // Bet rows run from the latest confirmed bet back. The level is shown plus one, so level 0 reads
  // 第 1 階.
  const std::size_t betCount = std::min(bets.size(), State::kRowsShown);
  for (auto it = bets.rbegin(); it != bets.rbegin() + static_cast<std::ptrdiff_t>(betCount); ++it) {
    const JixBaccaratManualBet& bet = **it;
    state.bets.push_back({
        .id = bet.id(),
        .title = platform::text::formatInt(bet.tableID) + " 桌 · 第 " + platform::text::formatInt(bet.level + 1) +
                 " 階 · " + sideTitle(bet.side) + " " + JixBaccaratPlanMoney::text(bet.stakeCents),
        .detail = "局號 " + bet.roundID + " · " + std::string(bet.statusText()),
    });
  }
  return state;
}

}  // namespace jix::baccarat
