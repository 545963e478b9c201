/*
 * Builds the page's input snapshots from the cloud radar store and the slot companion, and derives
 * two values from them: the room number the page treats as current and a date text for radar
 * times. Most fields copy a getter's answer at once, while canSelectRoom and recency keep the
 * store and answer only when called.
 */
#include "radar/pages/cloud_radar_page_inputs.hpp"

#include <glib.h>

namespace jix::radar {

CloudRadarStoreReading CloudRadarStoreReading::of(const CloudRadarStore& store) {
  CloudRadarStoreReading r;
  r.game = store.game();
  r.title = store.title();
  r.period = store.period();
  r.sort = store.sort();
  r.minimumReturn = store.minimumReturn();
  r.maximumReturn = store.maximumReturn();
  r.minimumVolume = store.minimumVolume();
  r.page = store.page();
  r.hasRequestedRooms = store.hasRequestedRooms();
  r.loading = store.loading();
  r.selectionReady = store.selectionReady();
  r.filtersPending = store.filtersPending();
  r.canSelectRooms = store.canSelectRooms();
  r.roomReadComplete = store.roomReadComplete();
  r.progressDelayed = store.progressDelayed();
  r.displayState = store.displayState();
  r.statusText = store.statusText();
  r.notice = store.notice();
  r.credentialNeeded = store.credentialNeeded();
  r.selected = store.selected();
  r.confirmed = store.confirmed();
  r.offset = store.offset();
  r.followedNumber = store.followedNumber();
  r.followedRoom = store.followedRoom();
  r.followedLoading = store.followedLoading();
  r.followedNotice = store.followedNotice();
  r.followedRecency = store.followedRecency();
  r.followedStale = store.followedStale();
  // The lambdas capture the store by reference: they answer from the store as it is when called,
  // and the reading must not outlive that store.
  r.canSelectRoom = [&store](std::string_view number) { return store.canSelectRoom(number); };
  r.recency = [&store](std::int64_t checkedAt) { return store.recency(checkedAt); };
  return r;
}

CloudRadarCompanionReading CloudRadarCompanionReading::of(const slots::GameCompanionStore& companion) {
  CloudRadarCompanionReading r;
  r.game = companion.game();
  r.connected = companion.connected();
  r.current = companion.current();
  // Only whether a pending reading exists is kept, not the reading itself.
  r.hasPending = companion.pending().has_value();
  r.state = companion.state();
  r.lastCheckedAt = companion.lastCheckedAt();
  return r;
}

std::optional<std::string> currentRoomNumber(const CloudRadarPageInputs& inputs) {
  const auto& game = inputs.store.game;
  // All four checks must pass: a game window showing the store's game, and a connected reader
  // reporting that same game; an empty optional game never equals the store's game.
  if (!inputs.browser.hasGameWindow) return std::nullopt;
  if (inputs.browser.currentGame != game) return std::nullopt;
  if (inputs.companion.game != game) return std::nullopt;
  if (!inputs.companion.connected) return std::nullopt;
  // With no current reading, canonicalNumber is handed empty text.
  return JixRoomSwitchApproval::canonicalNumber(inputs.companion.current ? inputs.companion.current->room : "");
}

std::optional<std::string> radarDateText(std::int64_t milliseconds) {
  // GLib refuses times outside years 1 to 9999 with a null answer; a division first keeps the
  // seconds within range of every input.
  GDateTime* time = g_date_time_new_from_unix_local(milliseconds / 1000);
  // For example, 90000 ms becomes 90 seconds after 1970; the division truncates toward zero, so
  // -1500 ms becomes -1 second.
  if (time == nullptr) return std::nullopt;
  // The text is formatted in the local zone the time was created with, then copied and freed with
  // g_free.
  gchar* text = g_date_time_format(time, "%Y/%m/%d %H:%M");
  g_date_time_unref(time);
  if (text == nullptr) return std::nullopt;
  std::string result(text);
  g_free(text);
  return result;
}

}  // namespace jix::radar
