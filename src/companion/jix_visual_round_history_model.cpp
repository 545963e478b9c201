/*
 * Builds the dock records page's state from a game's snapshot: an optional unresolved-round
 * notice, one card per recorded round, and where the trace goes. The helpers shorten serials and
 * format settle times in the local time zone with GLib.
 */
#include "companion/jix_visual_round_history_model.hpp"

#include <glib.h>

#include "companion/jix_live_game_visuals_model.hpp"
#include "slots/store/rsg_source_policy.hpp"

namespace jix::slots {

std::string JixVisualRoundHistoryModel::shortSerial(const std::string& serial) {
  // Serials are ASCII digits and letters, so the last eight bytes are the last eight characters.
  return serial.size() > 8 ? serial.substr(serial.size() - 8) : serial;
}

std::string JixVisualRoundHistoryModel::localTime(std::int64_t ms, const char* pattern) {
  // Milliseconds are truncated to whole seconds. GLib returns null for a time it cannot represent,
  // and that gives an empty string.
  GDateTime* time = g_date_time_new_from_unix_local(ms / 1000);
  if (!time) return "";
  gchar* text = g_date_time_format(time, pattern);
  // g_date_time_format returns null on failure, which also becomes an empty string. The text is
  // released with g_free and the time is unreferenced before returning.
  std::string result = text ? text : "";
  g_free(text);
  g_date_time_unref(time);
  return result;
}

JixVisualRoundHistoryState JixVisualRoundHistoryModel::state(const JixGameVisualSnapshot& snapshot, bool compact,
                                                             const std::optional<std::string>& selected,
                                                             std::int64_t incompleteCount) {
  JixVisualRoundHistoryState state;
  // A zero or negative count shows no notice.
  if (incompleteCount >= 1) {
    state.incomplete = "本遊戲有 " + std::to_string(incompleteCount) + " 筆紀錄待核對，暫不計入統計。";
  }
  const auto& rsgProfiles = RsgSourcePolicy::profiles();
  // Iterates the rounds from the back, so the last round in the snapshot becomes the first card.
  for (auto round = snapshot.rounds.rbegin(); round != snapshot.rounds.rend(); ++round) {
    // A round counts as RSG when its game has an RSG source profile. Only RSG rounds get a title
    // word and the serial note.
    const bool rsg = rsgProfiles.contains(round->game);
    const auto serial = shortSerial(round->serial);
    JixRoundCard card;
    card.id = "game-round-" + round->id;
    card.icon = round->freeGame ? "sparkles" : "checkmark.circle.fill";
    card.titleSerial = "#" + serial;
    // RSG titles read "局號 #" plus the short serial for a game serial, and "紀錄 #" otherwise. Other
    // games keep only "#" and the serial.
    if (rsg) card.titleWord = round->isGameSerial ? "局號" : "紀錄";
    card.title = card.titleWord ? *card.titleWord + " " + card.titleSerial : card.titleSerial;
    card.timeLine = localTime(round->settledAt) + (round->freeGame ? "・含免費局" : "・已結算");
    card.net = JixLiveAmounts::signedCents(round->net);
    card.netColour = round->net < 0 ? JixColourKey::pink : JixColourKey::accent;
    // Compares the optional with the string, so no card is open when nothing is selected.
    card.open = selected == round->id;
    card.cost = JixLiveAmounts::cents(round->cost);
    card.payout = JixLiveAmounts::cents(round->payout);
    card.after = JixLiveAmounts::cents(round->after);
    if (round->room) card.room = "機台 #" + *round->room;
    if (rsg) card.serialNote = "紀錄使用本輪首次取得的編號；遊戲局號可能隨消除或免費局更新。";
    state.cards.push_back(std::move(card));
  }
  // The wide layout shows the trace above any non-empty list. The compact layout shows it below,
  // and only from two cards upward, so a single card in compact layout shows no trace.
  state.traceAbove = !state.cards.empty() && !compact;
  state.traceBelow = compact && state.cards.size() >= 2;
  return state;
}

}  // namespace jix::slots
