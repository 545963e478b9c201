/*
 * Turns the cloud radar store into plain facts with of, then turns those facts into the rooms
 * card's state with state, so the card's rules run on values and need no store. state also takes
 * the game of the dock's snapshot and the switch headline. The recency helper turns the radar's
 * optional recency into the age line's title, icon and tint.
 */
#include "companion/companion_cloud_rooms_model.hpp"

#include "radar/store/cloud_radar_store.hpp"

namespace jix::slots {

CompanionCloudRoomsFacts CompanionCloudRoomsFacts::of(const radar::CloudRadarStore& radar) {
  using radar::CloudRadarDisplayState;
  const auto display = radar.displayState();
  CompanionCloudRoomsFacts facts;
  facts.statusText = radar.statusText();
  // The warning that tints the card's status orange is set by an unavailable or expired display,
  // or by delayed progress.
  facts.warning = display == CloudRadarDisplayState::unavailable || display == CloudRadarDisplayState::expired ||
                  radar.progressDelayed();
  facts.loading = radar.loading();
  facts.notice = radar.notice();
  facts.radarGame = radar.game();
  // Page fields are copied only when the radar has a page; otherwise hasPage stays false and the
  // counts stay zero.
  if (const auto& page = radar.page()) {
    facts.hasPage = true;
    facts.matched = page->matched;
    facts.total = page->total;
    facts.firstCheckedAt = page->firstCheckedAt;
    // Recency is asked for only when there is a first-checked time. The radar may still give none,
    // which the recency helper shows as an age still to be confirmed.
    if (page->firstCheckedAt) facts.recency = radar.recency(*page->firstCheckedAt);
  }
  return facts;
}

CompanionCloudRecency CompanionCloudRoomsModel::recency(const std::optional<radar::CloudRadarRecency>& recency) {
  // A missing recency counts as needing attention, so an unknown data age gets the exclamation
  // clock and orange tint.
  const bool attention = !recency || recency->needsAttention();
  return {.title = recency ? "最早收集的房間：" + recency->text() : "資料時間待確認",
          .icon = attention ? "clock.badge.exclamationmark" : "clock",
          .attention = attention};
}

CompanionCloudRoomsState CompanionCloudRoomsModel::state(const CompanionCloudRoomsFacts& facts,
                                                         const std::optional<std::string>& snapshotGame,
                                                         const std::optional<std::string>& roomSwitchHeadline) {
  CompanionCloudRoomsState state;
  state.status = facts.statusText;
  state.statusWarning = facts.warning;
  state.loading = facts.loading;
  // An empty notice string becomes an absent notice, which hides the card's notice row.
  if (!facts.notice.empty()) state.notice = facts.notice;
  // A page of another game than the one in view is never counted.
  if (snapshotGame && *snapshotGame == facts.radarGame && facts.hasPage) {
    // With matched 3 and total 12, the big number is "3" and the caption is "房符合 · 共 12 房".
    state.matched = std::to_string(facts.matched);
    state.countCaption = "房符合 · 共 " + std::to_string(facts.total) + " 房";
    // A page without a first-checked time shows its count but no age line.
    if (facts.firstCheckedAt) state.recency = recency(facts.recency);
  }
  // The switch headline is passed through whether or not the games match.
  state.roomSwitch = roomSwitchHeadline;
  return state;
}

}  // namespace jix::slots
