#include "symbols/store/slot_symbol_store.hpp"

#include <cerrno>
#include <limits>

#include "platform/profile_key.hpp"
#include "symbols/store/jix_symbol_art.hpp"

namespace jix::symbols {

namespace {

namespace json = platform::json;

}  // namespace

SlotSymbolStore::SlotSymbolStore(const platform::Clock& clock, std::vector<JixSymbolProfile> profiles,
                                 JixSymbolFrameHosts hosts, Location location, platform::SystemCalls& calls)
    : clockSource_(clock),
      profiles_(std::move(profiles)),
      hosts_(std::move(hosts)),
      location_(std::move(location)),
      clock_(clock.nowMs()),
      ruleRevision_(platform::Uuid::random()),
      directory_(location_.directory),
      rules_(calls, std::string(), kMaxRulesFileBytes),
      icons_(calls, std::string(), JixSymbolArt::kMaxBytes) {}

const SlotSymbolStore::Game* SlotSymbolStore::find(const std::string& game) const {
  const auto it = games_.find(game);
  return it == games_.end() ? nullptr : &it->second;
}

const JixSymbolProfile* SlotSymbolStore::profilePointer(const std::string& game) const {
  for (const auto& candidate : profiles_) {
    if (candidate.game == game) return &candidate;
  }
  return nullptr;
}

std::optional<JixSymbolProfile> SlotSymbolStore::profile(const std::string& game) const {
  if (const auto* found = profilePointer(game)) return *found;
  return std::nullopt;
}

JixSymbolSettings SlotSymbolStore::configuration(const std::string& game) const {
  const auto it = settings_.find(game);
  JixSymbolSettings rule = it == settings_.end() ? JixSymbolSettings{} : it->second;
  if (settingsIssue_) rule.enabled = false;
  return rule;
}

// ---- Profiles ----------------------------------------------------------------------------------

void SlotSymbolStore::resetProfileState() {
  rules_.setLocation(std::nullopt);
  ruleRevision_ = platform::Uuid::random();
  namespace_.reset();
  settings_.clear();
  games_.clear();
  settingsIssue_.reset();
  pendingPauseGame_.reset();
  pendingChangeGame_.reset();
  quoteMemberAnchor_.reset();
  readerResetAnchor_.reset();
}

void SlotSymbolStore::switchMember(const std::string& profileKey, std::optional<std::int64_t> now) {
  if (namespace_ == profileKey) return;
  auto batch = changes_.batch();
  resetProfileState();  // a new rule revision, whatever follows
  changes_.markChanged();
  if (!directory_ && !location_.symbolsFolder.empty()) directory_ = location_.symbolsFolder;
  if (!platform::isProfileKey(profileKey)) {
    settingsIssue_ = SettingsIssue::notSignedIn;
    return;
  }
  const std::int64_t resolved = resolve(now);
  namespace_ = profileKey;
  quoteMemberAnchor_ = resolved;
  loadRules(resolved);
}

void SlotSymbolStore::loadRules(std::int64_t now) {
  const auto name = settingsFileName();
  if (!name) return;
  // The rules file is rewritten whole from memory, so one store at a time may hold a profile's
  // rules; a second one (another copy of the program) would overwrite the first's changes. It
  // reads as unreadable settings, which saves nothing, as does a folder that cannot be opened.
  // Once locked, the folder sweeps the temporary files a process killed while saving left behind:
  // only this store writes here.
  rules_.setLocation(platform::StoreFolder::Location{*directory_, ""}, *namespace_ + ".lock");
  if (rules_.attach(platform::CreateMissing::yes)) {
    settingsIssue_ = SettingsIssue::read;
    return;
  }
  // The folder's read checks the size with fstat before reading a byte, so an oversized file is
  // refused without being read whole.
  const auto file = rules_.read(rules_.directory(), *name);
  if (file.status == platform::ReadStatus::missing) return;
  if (file.status != platform::ReadStatus::ok) {
    settingsIssue_ = SettingsIssue::read;
    return;
  }
  const auto document = json::parse(file.bytes, kMaxRulesFileBytes);
  if (!document || !document->is_object() || document->size() > profiles_.size()) {
    settingsIssue_ = SettingsIssue::read;
    return;
  }
  std::map<std::string, JixSymbolSettings> loaded;
  try {
    for (const auto& [game, value] : document->items()) {
      const auto* gameProfile = profilePointer(game);
      auto rule = JixSymbolSettings::fromJson(value);
      if (!gameProfile || !rule.valid(*gameProfile)) {
        settingsIssue_ = SettingsIssue::read;
        return;
      }
      loaded.emplace(game, std::move(rule));
    }
  } catch (const json::DecodeError&) {
    settingsIssue_ = SettingsIssue::read;
    return;
  }
  settings_ = std::move(loaded);
  for (const auto& [game, rule] : settings_) games_[game].memory.anchor = now;
}

std::optional<std::string> SlotSymbolStore::settingsFileName() const {
  if (!directory_ || !namespace_) return std::nullopt;
  return *namespace_ + ".json";
}

SlotSymbolStore::Saved SlotSymbolStore::persistSettings(const std::map<std::string, JixSymbolSettings>& table) {
  const auto name = settingsFileName();
  if (!name) return Saved::no;
  json::Value document = json::Value::object();
  for (const auto& [game, rule] : table) document[game] = rule.toJson();
  const std::string bytes = json::canonical(document);
  if (bytes.size() > kMaxRulesFileBytes) return Saved::no;
  // Only the holder of the profile's lock writes its rules.
  if (!rules_.attached()) return Saved::no;
  // Written whole through a temporary sibling, 0600 in a 0700 folder: a torn rules file would
  // lock the profile's alerts off at the next start.
  return rules_.replace(rules_.directory(), *name, bytes).ok() ? Saved::yes : Saved::no;
}

bool SlotSymbolStore::set(const JixSymbolSettings& rule, const std::string& game, std::optional<std::int64_t> now) {
  const auto* gameProfile = profilePointer(game);
  if (!gameProfile || !rule.valid(*gameProfile)) return false;
  auto batch = changes_.batch();
  if (!namespace_) {
    if (settingsIssue_ != SettingsIssue::notSignedIn) {
      settingsIssue_ = SettingsIssue::notSignedIn;
      changes_.markChanged();
    }
    return false;
  }
  if (settingsIssue_ == SettingsIssue::read || settingsIssue_ == SettingsIssue::notSignedIn) return false;
  if (pendingPauseGame_) return false;
  if (pendingChangeGame_ && *pendingChangeGame_ != game) return false;
  ruleRevision_ = platform::Uuid::random();
  changes_.markChanged();
  auto table = settings_;
  table[game] = rule;
  if (persistSettings(table) == Saved::no) return recordUnsaved(std::nullopt, game);
  settings_ = std::move(table);
  settingsIssue_.reset();
  pendingPauseGame_.reset();
  pendingChangeGame_.reset();
  Game& entry = games_[game];
  entry.memory.anchor = resolve(now);
  // The board already on screen never alerts under the rule just saved.
  if (entry.connection.snapshot && entry.connection.snapshot->board) {
    rememberSeen(entry.connection.snapshot->board->id, entry);
  }
  entry.connection.activeAlertID.reset();
  entry.memory.alerts.clear();
  return true;
}

bool SlotSymbolStore::recordUnsaved(std::optional<std::string> pauseGame, std::optional<std::string> changeGame) {
  // The rules in force may differ from the file now: every rule reads as off and no alert stays
  // up until the same operation is saved.
  settingsIssue_ = SettingsIssue::write;
  pendingPauseGame_ = std::move(pauseGame);
  pendingChangeGame_ = std::move(changeGame);
  for (auto& [id, entry] : games_) entry.memory.alerts.clear();
  changes_.markChanged();
  return false;
}

bool SlotSymbolStore::pause(const std::string& game) {
  const auto stored = settings_.find(game);
  if (stored == settings_.end() || !namespace_) return false;
  if (settingsIssue_ == SettingsIssue::read || settingsIssue_ == SettingsIssue::notSignedIn) return false;
  if (pendingChangeGame_) return false;
  if (pendingPauseGame_ && *pendingPauseGame_ != game) return false;
  auto batch = changes_.batch();
  ruleRevision_ = platform::Uuid::random();
  changes_.markChanged();
  auto table = settings_;
  table[game].enabled = false;
  if (persistSettings(table) == Saved::no) return recordUnsaved(game, pendingChangeGame_);
  settings_ = std::move(table);
  settingsIssue_.reset();
  pendingPauseGame_.reset();
  if (const auto it = games_.find(game); it != games_.end()) it->second.connection.activeAlertID.reset();
  return true;
}

void SlotSymbolStore::signOut() {
  auto batch = changes_.batch();
  resetProfileState();
  changes_.markChanged();
}

// ---- Memories ----------------------------------------------------------------------------------

void SlotSymbolStore::rememberSeen(const std::string& boardID, Game& game) {
  auto& memory = game.memory;
  if (!memory.seen.insert(boardID).second) return;
  memory.seenOrder.push_back(boardID);
  if (memory.seenOrder.size() > kMaxRememberedBoards) {
    memory.seen.erase(memory.seenOrder.front());
    memory.seenOrder.pop_front();
  }
}

void SlotSymbolStore::rememberBoard(const JixSymbolBoard& board, Game& game) {
  auto& memory = game.memory;
  if (!memory.observed.emplace(board.id, board).second) return;
  memory.observedOrder.push_back(board.id);
  if (memory.observedOrder.size() > kMaxRememberedBoards) {
    memory.observed.erase(memory.observedOrder.front());
    memory.observedOrder.pop_front();
  }
}

void SlotSymbolStore::raiseAnchor(Game& game, std::int64_t now) {
  const std::int64_t next = now == std::numeric_limits<std::int64_t>::max() ? now : now + 1;
  game.memory.anchor = std::max(game.memory.anchor.value_or(0), next);
}

}  // namespace jix::symbols
