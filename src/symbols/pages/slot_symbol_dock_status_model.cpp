/*
 * Works out what the dock's status line shows for one game from the symbol store. This covers
 * whether the line appears at all, its icon and headline, and then either a one-line detail in
 * compact form or per-symbol count chips plus the latest alert in full form. Each call computes
 * everything afresh from the store. The view applies the result to its existing widgets.
 */
#include "symbols/pages/slot_symbol_dock_status_model.hpp"

#include "platform/text.hpp"

namespace jix::symbols {

namespace {

using platform::text::formatInt;

// Each separator becomes one newline. The next search starts just past that newline, so the rest
// of the text is still scanned.
std::string splitAtSeparators(std::string text) {
  const std::string_view separator = JixSymbolRules::kSeparator;
  for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1)) {
    text.replace(at, separator.size(), "\n");
  }
  return text;
}

}  // namespace

bool SlotSymbolDockStatusModel::shows(const SlotSymbolStore& store, const std::optional<std::string>& game) {
  if (!game || !store.profile(*game)) return false;
  // A missing game, or a game without a profile, returns false before any of the other store
  // calls.
  return !store.hasBoardConflict(*game) && !store.settingsNotice() && store.configuration(*game).enabled;
}

SlotSymbolDockStatusState SlotSymbolDockStatusModel::state(const SlotSymbolStore& store, const std::string& game,
                                                           bool compact) {
  SlotSymbolDockStatusState state;
  const auto rule = store.configuration(game);
  const std::int64_t clock = store.clock();
  state.compact = compact;
  state.alert = store.activeAlert(game, clock).has_value();
  state.match = store.currentMatch(game, clock).has_value();
  const bool highlighted = state.alert || state.match;
  state.icon = highlighted ? "bell.badge.fill" : "eye.fill";
  state.iconColour = highlighted ? JixColourKey::gold : JixColourKey::accent;
  state.iconSize = compact ? 17 : 21;
  // The headline shows an active alert first, then a current match, then the reader's status text
  // with its separators turned into line breaks.
  state.headline = state.alert ? "圖案達標" : state.match ? "目前盤面已達標" : splitAtSeparators(store.stateText(game));
  state.headlineSize = compact ? 14 : 18;
  state.spacing = compact ? 2 : 10;
  state.padding = compact ? 0 : 12;
  state.tinted = state.alert;

  // The live count is taken against the current time, like every freshness test of the views.
  std::optional<JixSymbolBoard> board;
  // Live counts come only from a fresh snapshot in the "ready" state; otherwise board stays empty
  // and the counts fall back to placeholders.
  if (store.isFresh(game, std::nullopt)) {
    if (const auto snapshot = store.current(game); snapshot && snapshot->state == "ready") board = snapshot->board;
  }
  const auto profile = store.profile(game);
  if (compact) {
    if (state.alert) {
      const auto latest = store.latestAlert(game);
      state.detail = latest ? latest->detail : "";
    } else if (profile) {
      std::string joined;
      for (const auto& condition : rule.conditions) {
        const auto* symbol = profile->symbol(condition.id);
        if (symbol == nullptr) continue;
        if (!joined.empty()) joined += JixSymbolRules::kSeparator;
        joined += symbol->title + " ";
        // With a board a condition reads like "2/3"; without one it shows the amount title, the
        // wanted count and "個". Conditions whose id the profile lacks are skipped, and a separator
        // goes only between shown entries.
        joined += board ? formatInt(board->count(*symbol)) + "/" + formatInt(condition.count)
                        : std::string(title(rule.amount)) + formatInt(condition.count) + "個";
      }
      state.detail = joined;
    } else {
      state.detail = "";
    }
    return state;
  }
  // Without a profile the full form keeps only the header fields set above, with no chips and no
  // latest line.
  if (!profile) return state;
  std::string variant = "main";
  // Profiles where isGodsOfWar is true show the art for the store's current mode, or for Thor when
  // the store knows no mode; other games use "main".
  if (profile->isGodsOfWar()) variant = store.mode(game).value_or(std::string(kModeThor));
  for (const auto& condition : rule.conditions) {
    const auto* symbol = profile->symbol(condition.id);
    if (symbol == nullptr) continue;
    state.chips.push_back(
        {symbol->id, symbol->title, variant,
         (board ? formatInt(board->count(*symbol)) : std::string("—")) + " / " + formatInt(condition.count)});
  }
  if (const auto latest = store.latestAlert(game)) state.latest = "最近達標 · " + latest->detail;
  return state;
}

}  // namespace jix::symbols
