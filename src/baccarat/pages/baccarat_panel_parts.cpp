/*
 * Derives display states for the baccarat panel from store and table data: the road strip, card
 * faces and round cards, signal board tiles, a table's candidate button, and the candidate status
 * block. Each `make` or accessor computes its whole state in one pass and keeps no reference to
 * the store, so results can be compared with ==. forTable gathers a button's inputs from the store
 * and passes them to make; the other builders read their sources directly.
 */
#include "baccarat/pages/baccarat_panel_parts.hpp"

#include <array>

#include "baccarat/pages/baccarat_panel_text.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace text = platform::text;

BaccaratRoadStrip BaccaratRoadStrip::make(const BaccaratStore& store, std::int64_t tableID, std::size_t maximum,
                                          bool patternWindow, std::int64_t now) {
  BaccaratRoadStrip strip;
  const std::vector<std::string> tokens = store.displayedOutcomes(tableID, patternWindow);
  // Keeps the newest `maximum` tokens. For example, 30 outcomes with maximum 12 start at index 18,
  // giving 12 cells oldest first; when there are no more outcomes than maximum, all are kept.
  const std::size_t first = tokens.size() > maximum ? tokens.size() - maximum : 0;
  strip.cells.reserve(tokens.size() - first);
  for (std::size_t index = first; index < tokens.size(); ++index) {
    strip.cells.push_back(
        {std::string(BaccaratPanelText::tokenTitle(tokens[index])), BaccaratPanelText::sideColour(tokens[index])});
  }
  // The road counts as published by the platform when the source is H5 or the table has a legacy
  // road at `now`; otherwise it is labelled as observed on this connection.
  const bool published = store.sourceIsH5() || store.legacyRoad(tableID, now).has_value();
  strip.accessibilityLabel = published ? kPlatformRoad : kObservedRoad;
  return strip;
}

BaccaratCardFace BaccaratCardFace::make(const std::string& code) {
  static constexpr std::array<const char*, 13> kRanks{"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  // Defaults are rank "0", suit "?" and not red, so even an empty code yields a face.
  BaccaratCardFace face{code, "0", "?", false};
  if (code.empty()) return face;
  // Only the first letter picks the suit: S and C draw black, H and D draw red.
  switch (code.front()) {
    case 'S': face.suit = "♠"; break;
    case 'H': face.suit = "♥", face.red = true; break;
    case 'D': face.suit = "♦", face.red = true; break;
    case 'C': face.suit = "♣"; break;
    default: break;
  }
  // A rank part that does not read as a whole number draws as 0, so a damaged code still shows
  // a face instead of hiding that something arrived.
  const std::int64_t rank = text::parseInt(std::string_view(code).substr(1)).value_or(0);
  // Ranks 1 to 13 map onto the table: "H12" gives "Q" and "D10" gives "10". Any other number, such
  // as the 14 of "S14", shows as its digits.
  face.rank = rank >= 1 && rank <= 13 ? kRanks[static_cast<std::size_t>(rank - 1)] : text::formatInt(rank);
  return face;
}

BaccaratRoundCardsState BaccaratRoundCardsState::make(const T9BaccaratTable& table, bool fresh) {
  BaccaratRoundCardsState state;
  state.roundLine = "局號 " + table.roundID;
  // Only statuses 107 and 110 let cards show.
  const bool published = table.status == 107 || table.status == 110;
  // The checks run in order, and the first that fails gives the reason: staleness, then review,
  // then status, then result completeness.
  if (!fresh) {
    state.reason = "資料待更新";
  } else if (table.needsReview) {
    state.reason = "牌面待核對";
  } else if (!published) {
    state.reason = "等待本局開牌";
  } else if (!table.result || !table.result->valid()) {
    state.reason = "此桌未提供完整牌面";
  } else {
    state.presentable = true;
    // Faces keep the result's card order.
    for (const auto& code : table.result->playerCards) state.player.push_back(BaccaratCardFace::make(code));
    for (const auto& code : table.result->bankerCards) state.banker.push_back(BaccaratCardFace::make(code));
    state.playerPoints = table.result->playerPoints;
    state.bankerPoints = table.result->bankerPoints;
  }
  return state;
}

std::optional<std::string> BaccaratSignalBoardState::observedSide() const {
  if (side == "player" || side == "banker") return side;
  return std::nullopt;
}

std::string BaccaratSignalBoardState::headline() const { return observedSide() ? kSignal : kNoSignal; }

namespace {

BaccaratSignalBoardState::Tile signalTile(const std::optional<std::string>& observed, const char* title,
                                          const char* side, JixColourKey colour) {
  // Comparing the optional with a text is true only when a side is observed and equals it, so with
  // no observed side both tiles stay inactive.
  const bool active = observed == side;
  return {title, colour, active, active ? "觀察方向" : "—", active ? std::string(title) + "，牌路觀察方向" : title};
}

}  // namespace

BaccaratSignalBoardState::Tile BaccaratSignalBoardState::player() const {
  return signalTile(observedSide(), "閒", "player", JixColourKey::blue);
}

BaccaratSignalBoardState::Tile BaccaratSignalBoardState::banker() const {
  return signalTile(observedSide(), "莊", "banker", JixColourKey::pink);
}

BaccaratCandidateButtonState BaccaratCandidateButtonState::make(const Inputs& inputs) {
  const bool ready = inputs.availability == BaccaratCandidateAvailability::ready;
  BaccaratCandidateButtonState state;
  state.tableID = inputs.tableID;
  // Without an explicit identifier, the id comes from the table; table 7 gives
  // "baccarat-candidate-7".
  state.id = inputs.identifier.value_or("baccarat-candidate-" + text::formatInt(inputs.tableID));
  // Titles follow this precedence: in switch mode the current table reads "目前牌桌" and other tables
  // get a switch title; outside switch mode a confirmed table reads "已設候選"; any availability other
  // than ready shows its own label.
  if (ready && inputs.switchMode && inputs.current) {
    state.title = "目前牌桌";
  } else if (ready && inputs.switchMode) {
    state.title = inputs.testMode ? "測試切桌" : "切換此桌";
  } else if (ready && inputs.confirmed) {
    state.title = "已設候選";
  } else {
    state.title = std::string(label(inputs.availability));
  }
  // A ready table is pressable unless it is blocked or, in switch mode, already current. For
  // example, current table 7 in switch mode is ready but disabled.
  state.enabled = ready && !inputs.blocked && !(inputs.switchMode && inputs.current);
  if (!ready) state.explanation = std::string(baccarat::explanation(inputs.availability));
  state.accessibilityLabel = text::formatInt(inputs.tableID) + " 桌，" + state.title;
  if (inputs.switchMode) {
    // In switch mode the hint speaks of switching. Otherwise it repeats the availability's
    // explanation, even when the table is ready.
    state.accessibilityHint = inputs.current ? "遊戲目前就在此桌。" : "確認後切換桌台。";
  } else {
    state.accessibilityHint = std::string(baccarat::explanation(inputs.availability));
  }
  return state;
}

BaccaratCandidateButtonState BaccaratCandidateButtonState::forTable(const BaccaratStore& store, std::int64_t tableID,
                                                                    bool inPriority, std::int64_t now) {
  // blocked applies only in switch mode when the store reports the switch unavailable. The test
  // wording is used whenever the video feature is off.
  const bool switchMode = store.qaStageSwitchMode();
  return make({
      .tableID = tableID,
      .availability = store.candidateAvailability(tableID, now),
      .confirmed = store.confirmedCandidateID() == tableID,
      .switchMode = switchMode,
      .testMode = !store.features().video,
      .blocked = switchMode && !store.qaStageSwitchAvailable(),
      .current = store.activeTableID() == tableID,
      .identifier = inPriority ? std::optional<std::string>(kPriorityId) : std::nullopt,
  });
}

BaccaratCandidateStatusState BaccaratCandidateStatusState::make(const BaccaratStore& store,
                                                                const std::string& feedback) {
  BaccaratCandidateStatusState state;
  const JixT9StageSwitch& stageSwitch = store.qaSwitch();
  const auto active = store.activeTableID();
  // The switch status shows only when the stage switch reports it visible for the current
  // connection and active table.
  if (stageSwitch.statusVisible(store.connected(), active)) {
    state.showsSwitch = true;
    state.switchBusy = stageSwitch.busy();
    state.switchHeadline = stageSwitch.headline();
    state.switchDetail = stageSwitch.detail();
    const auto phase = stageSwitch.phase();
    // An absent approval has no target, which matches only an absent active table.
    const auto& approval = stageSwitch.approval();
    const bool onTarget = approval ? (active && *active == approval->target) : !active;
    // Acknowledge is offered after an observed or uncertain switch, in switch mode, while
    // connected and on the target table.
    state.showsAcknowledge =
        (phase == JixT9StageSwitch::Phase::observed || phase == JixT9StageSwitch::Phase::uncertain) &&
        store.qaStageSwitchMode() && store.connected() && onTarget;
  }
  // The confirmed candidate is shown only outside switch mode.
  if (!store.qaStageSwitchMode()) {
    if (const auto confirmed = store.confirmedCandidateID()) {
      state.showsConfirmed = true;
      state.confirmedTitle = "候選 " + text::formatInt(*confirmed) + " 桌";
      // The optional comparison is true only when an active table exists and it is the confirmed
      // one.
      state.confirmedNote = active == confirmed ? "遊戲目前就在此桌" : "請在遊戲內自行確認切桌";
    }
  }
  // An empty feedback string leaves feedback unset.
  if (!feedback.empty()) state.feedback = feedback;
  return state;
}

}  // namespace jix::baccarat
