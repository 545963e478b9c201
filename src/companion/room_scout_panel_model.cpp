/*
 * Turns the room scout store's state into the panel's plain state: status texts, control titles,
 * the selected period and sort positions, the bounds and one card state per listed room up to a
 * cap. The view builds this state on each redraw and compares it with what it shows, so equal
 * results touch no widget. The column count and the two command texts are separate static helpers
 * that the view reads at layout time and at each button press.
 */
#include "companion/room_scout_panel_model.hpp"

#include <algorithm>

#include "slots/store/game_companion_store.hpp"
#include "slots/store/room_scout_store.hpp"

namespace jix::slots {

// Worked example: a width of 700 is under 900 but at least 580, so the grid gets 2 columns.
int RoomScoutPanelModel::columns(double width) {
  if (width >= kThreeColumnWidth) return 3;
  if (width >= kTwoColumnWidth) return 2;
  return 1;
}

std::string_view RoomScoutPanelModel::pauseCommand(std::string_view scanState) {
  // Any state other than "paused", including an empty one, sends "pause".
  return scanState == "paused" ? "resume" : "pause";
}

std::string_view RoomScoutPanelModel::refreshCommand(std::string_view scanState) {
  return scanState == "error" || scanState == "partial" ? "retry" : "refresh";
}

std::string_view RoomScoutPanelModel::figureLabel(ScoutPeriod period, const ScoutRoom& room) {
  if (period == ScoutPeriod::today) return "今日返還率";
  // Apart from today's figures, a room with no period, or with one that is neither verified30()
  // nor a calendar month, is labelled as unconfirmed.
  if (!room.period) return "期間未確認";
  if (room.period->verified30()) return "近30天返還率";
  if (room.period->kind == RoomPeriod::kCalendarMonth) return "本月返還率";
  return "期間未確認";
}

RoomScoutPanelState RoomScoutPanelModel::state(const RoomScoutStore& store, std::size_t maxCards) {
  RoomScoutPanelState state;
  state.status = store.statusText();
  if (store.total() >= 1) state.coverage = store.coverage();
  state.showsControls = store.canControl();
  const std::string& scan = store.state();
  // Without one of these three states, pauseTitle stays empty and the view hides the pause button.
  if (state.showsControls && (scan == "paused" || scan == "scanning" || scan == "catalogue")) {
    state.pauseTitle = scan == "paused" ? "繼續" : "暫停";
  }
  state.isThor = store.isThor();
  state.emptyText = store.emptyText();
  // For this game only the header fields and emptyText are filled; progress, titles, bounds and
  // cards stay empty.
  if (state.isThor) return state;

  if (store.total() >= 1) {
    // Example: 30 rooms read of 120 gives a progress of 0.25.
    state.progress = static_cast<double>(store.read()) / static_cast<double>(store.total());
  }
  for (const auto& [period, raw] : platform::kRawValueCases<ScoutPeriod>) {
    // The index is the position in the case order, the same order the view's period buttons
    // follow; it stays 0 if no case matches.
    if (period == store.period()) state.periodIndex = static_cast<int>(state.periodTitles.size());
    state.periodTitles.emplace_back(title(period));
  }
  for (const auto& [sort, raw] : platform::kRawValueCases<ScoutSort>) {
    if (sort == store.sort()) state.sortIndex = static_cast<int>(state.sortTitles.size());
    state.sortTitles.emplace_back(title(sort));
  }
  state.bounds = {store.minimumReturn(), store.maximumReturn(), store.minimumVolume()};
  const std::vector<const ScoutRoom*> rooms = store.filtered();
  state.matchCount = std::to_string(rooms.size()) + " 房符合";
  // Example: 500 matching rooms with maxCards 48 build 48 cards, while matchCount still reports
  // 500.
  const std::size_t built = std::min(rooms.size(), maxCards);
  state.cards.reserve(built);
  for (std::size_t index = 0; index < built; ++index) {
    const ScoutRoom* room = rooms[index];
    RoomScoutCardState card;
    card.number = room->number;
    card.title = "機台 " + room->number;
    card.figureLabel = figureLabel(store.period(), *room);
    // Rate and bet are set together, and only when the totals have a percent.
    if (const auto totals = store.totals(*room)) {
      if (const auto percent = totals->percent()) {
        card.rate = GameCompanionStore::amount(*percent) + "%";
        card.bet = "投注 " + GameCompanionStore::amount(totals->bet);
      }
    }
    card.chooseId = "room-choose-" + room->number;
    card.confirmed = store.confirmedRoom() == room->number;
    card.selected = store.selectedRoom() == room->number;
    card.chooseTitle = card.confirmed ? "已選候選" : "設為候選";
    if (card.selected) card.question = "確認選擇 " + room->number + " 機台？";
    if (card.confirmed) card.confirmedText = "候選 " + room->number + " 已儲存，請自行在遊戲內換機。";
    state.cards.push_back(std::move(card));
  }
  return state;
}

}  // namespace jix::slots
