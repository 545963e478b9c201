/*
 * Answers read-only questions about each game's entry in SlotSymbolStore: its latest snapshot,
 * alerts, quote and mode, and whether they are still fresh at a time the caller passes or leaves
 * to resolve(). Freshness always goes through within(), which accepts an age in [0, limit) and
 * counts a future timestamp or an overflowing difference as stale. activeAlert and currentMatch
 * check the rule, a board conflict and isFresh before they read the snapshot, so it is known to
 * exist when dereferenced. stateText builds the status line, which compactStatus refines, and
 * iconURL finds an icon file on disk. refreshClock is the only method here that changes state.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "symbols/store/slot_symbol_store.hpp"

namespace jix::symbols {

namespace {

// These are the two snapshot states in which visibleFeatureQuote withholds a quote, whatever the
// quote's own age.
bool isCutOff(std::string_view state) { return state == "blocked" || state == "unsupported"; }

// now − at within [0, limit), without overflow.
bool within(std::int64_t now, std::int64_t at, std::int64_t limit) {
  std::int64_t age = 0;
  // A future `at` is rejected before subtracting. With now 1000 and limit 500, at 600 gives age
  // 400 and is fresh, at 400 gives age 600 and is not, and at 1001 is stale at once.
  if (now < at || __builtin_sub_overflow(now, at, &age)) return false;
  return age < limit;
}

}  // namespace

void SlotSymbolStore::refreshClock() {
  const std::int64_t now = clockSource_.nowMs();
  // An unchanged reading returns early, so observers are not told of a change that did not happen.
  if (now == clock_) return;
  auto batch = changes_.batch();
  clock_ = now;
  changes_.markChanged();
}

std::optional<JixSymbolSnapshot> SlotSymbolStore::current(const std::string& game) const {
  const auto* entry = find(game);
  return entry ? entry->connection.snapshot : std::nullopt;
}

std::vector<JixSymbolAlert> SlotSymbolStore::alerts(const std::string& game) const {
  const auto* entry = find(game);
  if (!entry) return {};
  // Copied oldest first; receiveBoard appends at the back, so back() is always the latest alert.
  return {entry->memory.alerts.begin(), entry->memory.alerts.end()};
}

std::optional<std::string> SlotSymbolStore::mode(const std::string& game) const {
  const auto* entry = find(game);
  return entry ? entry->connection.mode : std::nullopt;
}

std::optional<JixVisibleFeatureQuote> SlotSymbolStore::featureQuote(const std::string& game) const {
  const auto* entry = find(game);
  return entry ? entry->connection.quote : std::nullopt;
}

bool SlotSymbolStore::isFresh(const std::string& game, std::optional<std::int64_t> at) const {
  const auto* entry = find(game);
  if (!entry || !entry->connection.snapshot) return false;
  // Fresh means the snapshot was checked less than kFreshMs before the resolved time and not after
  // it.
  return within(resolve(at), entry->connection.snapshot->at, kFreshMs);
}

std::optional<JixSymbolAlert> SlotSymbolStore::latestAlert(const std::string& game) const {
  const auto* entry = find(game);
  if (!entry || entry->memory.alerts.empty()) return std::nullopt;
  return entry->memory.alerts.back();
}

std::optional<JixSymbolAlert> SlotSymbolStore::activeAlert(const std::string& game,
                                                           std::optional<std::int64_t> at) const {
  const std::int64_t now = resolve(at);
  // isFresh is false without an entry or a snapshot, so passing it is what makes the dereferences
  // below valid.
  if (!configuration(game).enabled || hasBoardConflict(game) || !isFresh(game, now)) return std::nullopt;
  const auto* entry = find(game);
  const auto& snapshot = entry->connection.snapshot;
  if (snapshot->state != "ready" || !snapshot->board || entry->memory.alerts.empty()) return std::nullopt;
  const JixSymbolAlert& latest = entry->memory.alerts.back();
  // The alert counts only while the connection still names the current board as alerted and the
  // stored board equals it; receiveBoard clears activeAlertID when a different or non-ready board
  // arrives.
  if (entry->connection.activeAlertID != snapshot->board->id || latest.board != *snapshot->board) return std::nullopt;
  // The alert also expires kAlertWindowMs after its board's time, even while the same board stays
  // on screen.
  if (!within(now, latest.at, kAlertWindowMs)) return std::nullopt;
  return latest;
}

std::optional<JixSymbolMatchResult> SlotSymbolStore::currentMatch(const std::string& game,
                                                                  std::optional<std::int64_t> at) const {
  const auto rule = configuration(game);
  // Same gate as activeAlert; isFresh guarantees the entry found below exists.
  if (!rule.enabled || hasBoardConflict(game) || !isFresh(game, at)) return std::nullopt;
  const auto& snapshot = find(game)->connection.snapshot;
  const auto* gameProfile = profilePointer(game);
  if (snapshot->state != "ready" || !snapshot->board || !gameProfile) return std::nullopt;
  auto result = JixSymbolRules::evaluate(rule, *gameProfile, *snapshot->board);
  // An evaluation that yields nothing and one that did not match both end in nullopt.
  if (!result || !result->matched) return std::nullopt;
  return result;
}

std::optional<JixVisibleFeatureQuote> SlotSymbolStore::visibleFeatureQuote(const std::string& game,
                                                                           std::optional<std::int64_t> at) const {
  const std::int64_t now = resolve(at);
  const auto* entry = find(game);
  // During a board conflict a stored quote is kept but never shown.
  if (!entry || entry->connection.conflict || !entry->connection.quote) return std::nullopt;
  if (!within(now, entry->connection.quote->at, kFreshMs)) return std::nullopt;
  const auto& snapshot = entry->connection.snapshot;
  // Both the quote and the snapshot must be fresh, and the snapshot must not be in a cut-off
  // state.
  if (!snapshot || isCutOff(snapshot->state) || !within(now, snapshot->at, kFreshMs)) return std::nullopt;
  return entry->connection.quote;
}

std::optional<std::string> SlotSymbolStore::activeGame() const {
  // Reads the clock source directly; no caller-supplied time is used here.
  const std::int64_t now = clockSource_.nowMs();
  std::optional<std::string> game;
  std::int64_t latest = 0;
  for (const auto& [id, entry] : games_) {
    const auto& snapshot = entry.connection.snapshot;
    if (!snapshot || !within(now, snapshot->at, kFreshMs)) continue;
    // Picks the game whose fresh snapshot is newest: with A at 900 and B at 950, B wins. The first
    // fresh game is always taken, and a tie keeps the earlier one in games_ order.
    if (!game || snapshot->at > latest) {
      game = id;
      latest = snapshot->at;
    }
  }
  return game;
}

int SlotSymbolStore::enabledGames() const {
  // Any settings issue counts every game as disabled.
  if (settingsIssue_) return 0;
  int count = 0;
  for (const auto& [id, rule] : settings_) count += rule.enabled ? 1 : 0;
  return count;
}

std::optional<JixFeatureRuleContext> SlotSymbolStore::featureRuleContext(const std::string& game) const {
  // Needs a namespace, no settings issue, a known profile and an explicitly stored rule that is
  // enabled and valid for that profile.
  if (!namespace_ || settingsIssue_) return std::nullopt;
  const auto* gameProfile = profilePointer(game);
  const auto stored = settings_.find(game);
  if (!gameProfile || stored == settings_.end()) return std::nullopt;
  if (!stored->second.enabled || !stored->second.valid(*gameProfile)) return std::nullopt;
  return JixFeatureRuleContext{game, ruleRevision_, stored->second};
}

std::string SlotSymbolStore::stateText(const std::string& game) const {
  // The checks run in a fixed order and the first that applies decides the text: settings issue,
  // disabled rule, conflict, staleness, reader state, mode, then board novelty.
  if (settingsIssue_) return "圖案提醒暫停 · 設定需處理";
  const auto rule = configuration(game);
  if (!rule.enabled) return "選圖案，設定達標提醒";
  if (hasBoardConflict(game)) return "盤面資料待核對 · 圖案提醒已暫停";
  const auto* entry = find(game);
  if (!entry || !entry->connection.snapshot || !isFresh(game, std::nullopt)) return "等待連接遊戲";
  const JixSymbolSnapshot& snapshot = *entry->connection.snapshot;
  if (snapshot.state == "unsupported") return "此版本的盤面尚未支援";
  if (snapshot.state == "blocked") return "遊戲已斷線 · 圖案提醒暫停";
  if (snapshot.state == "spinning") return "轉動中 · 等待盤面停穩";
  // A waiting snapshot with any other stage falls through to the board checks.
  if (snapshot.state == "waiting") {
    if (snapshot.stage == "waiting-visible-swipe") return "請在遊戲內向上滑動";
    if (snapshot.stage == "waiting-visible-orientation") return "請依遊戲提示轉動手機";
    if (snapshot.stage == "waiting-visible-logo") return "遊戲載入中 · 提醒稍候接續";
  }
  const auto& board = snapshot.board;
  // An automatic rule accepts any board mode; a fixed one waits while the board reports a
  // different mode.
  if (rule.mode != kModeAutomatic && board && board->mode && *board->mode != rule.mode) {
    return std::string("等待") + (rule.mode == kModeThor ? "雷神" : "賽特") + "模式";
  }
  if (board) {
    // A missing anchor counts as 0, so any board flagged new then counts as new.
    const bool newSinceAnchor = board->isNew && board->at >= entry->memory.anchor.value_or(0);
    if (!newSinceAnchor) {
      return currentMatch(game, std::nullopt) ? "目前盤面已達標 · 等待新盤面" : "已啟用 · 等待新盤面";
    }
    return "圖案自動偵測中";
  }
  return "正在辨識盤面";
}

std::optional<std::string> SlotSymbolStore::compactStatus(const std::string& game) const {
  const auto rule = configuration(game);
  if (!rule.enabled) return std::nullopt;
  const std::string line = stateText(game);
  // This depends on the prefix of stateText's own text, so rewording that string changes what
  // happens here.
  if (line.starts_with("目前盤面已達標")) {
    if (const auto match = currentMatch(game, std::nullopt)) return "目前盤面達標 · " + match->detail;
  }
  // Only the detecting line is refined with the rule's evaluation; every other line is returned as
  // is.
  if (line != "圖案自動偵測中") return line;
  const auto snapshot = current(game);
  const auto* gameProfile = profilePointer(game);
  if (gameProfile && snapshot && snapshot->board) {
    if (const auto result = JixSymbolRules::evaluate(rule, *gameProfile, *snapshot->board)) {
      // The reached prefix is added only when an alert is also active; otherwise the bare detail
      // is shown.
      if (result->matched && activeAlert(game, std::nullopt)) return "圖案達標 · " + result->detail;
      return result->detail;
    }
  }
  return line;
}

std::optional<std::string> SlotSymbolStore::settingsNotice() const {
  if (!settingsIssue_) return std::nullopt;
  // notSignedIn and read give fixed texts; write falls through to texts that depend on what was
  // pending.
  switch (*settingsIssue_) {
    case SettingsIssue::notSignedIn: return "尚未登入使用者設定檔，圖案提醒無法儲存。";
    case SettingsIssue::read: return "圖案提醒設定無法讀取，提醒已暫停；請聯絡客服協助。";
    case SettingsIssue::write: break;
  }
  if (pendingPauseGame_) return "提醒已暫停，但設定未儲存；重新開啟後可能恢復，請重試。";
  // Names the game whose change was not saved, with a fixed fallback when it has no profile.
  const auto* changedProfile = pendingChangeGame_ ? profilePointer(*pendingChangeGame_) : nullptr;
  return (changedProfile ? changedProfile->title : std::string("原遊戲")) +
         "的設定未儲存，提醒已暫停；重新開啟後可能恢復舊設定，請回原遊戲重試。";
}

std::optional<std::string> SlotSymbolStore::dockWarning(bool roundInReview) const {
  if (!settingsIssue_) return std::nullopt;
  return roundInReview ? "本輪待核對 · 圖案提醒暫停" : "圖案提醒暫停 · 設定需處理";
}

bool SlotSymbolStore::fileExists(const std::string& root, const std::string& folder, const std::string& name) const {
  // CreateMissing::no keeps a lookup from creating folders.
  const auto directory = icons_.open(platform::StoreFolder::Location{root, folder}, platform::CreateMissing::no);
  if (!directory.ok()) return false;
  struct stat status {};
  // With AT_SYMLINK_NOFOLLOW and S_ISREG, a symbolic link counts as missing even when it points at
  // a regular file.
  return icons_.calls().fstatat(directory.directory.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(status.st_mode);
}

std::optional<std::string> SlotSymbolStore::iconURL(const std::string& game, const std::string& id,
                                                    const std::string& variant) const {
  const auto* gameProfile = profilePointer(game);
  // The symbol must be the catalogue's and the variant one of the game's: together with the
  // catalogue's id alphabet this keeps every component of the path out of a page's hands.
  if (!gameProfile || gameProfile->symbol(id) == nullptr || !isVariantOf(*gameProfile, variant)) return std::nullopt;
  const std::string folder = game + "/" + variant;
  const std::string name = id + ".png";
  // The resources root is tried first, so a shipped icon takes precedence over one written by
  // receiveArt under the store's directory.
  if (location_.resourcesRoot && fileExists(*location_.resourcesRoot, "Symbols/icons/" + folder, name)) {
    return *location_.resourcesRoot + "/Symbols/icons/" + folder + "/" + name;
  }
  if (directory_ && fileExists(*directory_, "icons/" + folder, name)) {
    return *directory_ + "/icons/" + folder + "/" + name;
  }
  return std::nullopt;
}

}  // namespace jix::symbols
