#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "platform/observable.hpp"
#include "platform/store_folder.hpp"
#include "platform/url.hpp"
#include "platform/uuid.hpp"
#include "platform/web/reader_protocol.hpp"
#include "symbols/store/jix_symbol_packet.hpp"
#include "symbols/store/jix_symbol_profile.hpp"
#include "symbols/store/jix_symbol_rules.hpp"
#include "symbols/store/slot_symbol_intake.hpp"

namespace jix::symbols {

// The latest reader state of one game.
struct JixSymbolSnapshot {
  std::string game;
  std::string frame;
  std::string state;  // "waiting", "spinning", "ready", "unsupported" or "blocked"
  std::string stage;  // at most 256 characters; empty when the reader sent none
  std::int64_t at = 0;
  std::optional<JixSymbolBoard> board;  // present exactly when `state` is "ready"

  friend bool operator==(const JixSymbolSnapshot&, const JixSymbolSnapshot&) = default;
};

// One raised alert; kept in memory only.
struct JixSymbolAlert {
  std::string id;
  std::string game;
  std::string detail;
  std::int64_t at = 0;
  JixSymbolBoard board;

  friend bool operator==(const JixSymbolAlert&, const JixSymbolAlert&) = default;
};

// An open problem with the rules file of the active profile.
enum class SettingsIssue { notSignedIn, read, write };

// The slot symbol watcher: the alert rules of the active profile (one file per profile), what the
// symbol reader of the game in view reports, the alerts it raised, the free-game prices the game
// shows and the symbol icons captured from the page. One instance lives on the main thread for
// the life of the session; views observe `changed` and act only through its methods. Nothing
// throws out of it: a refused packet answers why, refused operations answer false, and neither
// changes anything but shown prices that can no longer be trusted; file failures become a
// settings issue.
class SlotSymbolStore {
 public:
  // Every input is bounded before work is done on it.
  static constexpr std::size_t kMaxPacketBytes = platform::web::reader::slotSymbols::kMaxPacketBytes;
  static constexpr std::size_t kMaxRulesFileBytes = 32'000;
  static constexpr std::size_t kMaxStageCharacters = 256;
  static constexpr std::size_t kMaxAlertsPerGame = 20;
  static constexpr std::size_t kMaxRememberedBoards = 2'000;
  // A reader that has not reported for this long is gone; an alert older than kAlertWindowMs is over.
  static constexpr std::int64_t kFreshMs = 4'000;
  static constexpr std::int64_t kAlertWindowMs = 12'000;
  static constexpr std::string_view kRoomEntryPrefix = "進房盤面 · ";
  static constexpr std::string_view kSymbolsFolder = "symbols";

  // Where the store finds and keeps its files.
  struct Location {
    // The folder the symbols directory is made in at the first profile switch (the application's
    // data folder plus "/symbols"); empty keeps the store without files until `directory` is set.
    std::string symbolsFolder;
    // The symbols directory from the start, when the caller chose it.
    std::optional<std::string> directory;
    // The application's resources, whose "Symbols/icons/" take precedence over captured icons.
    std::optional<std::string> resourcesRoot;
  };

  SlotSymbolStore(const platform::Clock& clock, std::vector<JixSymbolProfile> profiles, JixSymbolFrameHosts hosts,
                  Location location, platform::SystemCalls& calls = platform::SystemCalls::real());

  // Emitted once after every operation that changed published state.
  platform::Signal<> changed;

  // ---- Profiles and rules -------------------------------------------------------------------

  // Makes `profileKey` the active profile and loads its rules; the same key again does nothing.
  void switchMember(const std::string& profileKey, std::optional<std::int64_t> now);
  // Saves and applies `rule` for `game`; false when refused or not saved.
  bool set(const JixSymbolSettings& rule, const std::string& game, std::optional<std::int64_t> now);
  // Switches the stored rule of `game` off and saves; false when refused or not saved.
  bool pause(const std::string& game);
  // Forgets the profile and everything derived from it.
  void signOut();
  // The rule in force: the stored or default rule, reported off while a settings issue is open.
  [[nodiscard]] JixSymbolSettings configuration(const std::string& game) const;
  [[nodiscard]] std::optional<JixSymbolProfile> profile(const std::string& game) const;
  [[nodiscard]] const std::vector<JixSymbolProfile>& profiles() const { return profiles_; }

  // ---- Reader ---------------------------------------------------------------------------------

  // Checks and applies one message of the symbol reader: what it took, or why not.
  SlotSymbolIntakeResult receive(const platform::json::Value& body, const std::string& origin,
                                 const std::optional<platform::Url>& frameURL, const std::string& expectedNonce,
                                 std::optional<std::int64_t> now, const std::optional<std::string>& verifiedRoom);
  // Forgets everything that belongs to the current reader connection.
  void resetConnection(std::optional<std::int64_t> now);
  // Takes a freshly installed reader frame for a game in conflict; false otherwise.
  bool replaceConflictingReader(const std::string& game, const std::string& frameID, std::optional<std::int64_t> now);
  [[nodiscard]] bool hasBoardConflict(const std::string& game) const;

  // ---- Published state and queries --------------------------------------------------------

  [[nodiscard]] const std::map<std::string, JixSymbolSettings>& settings() const { return settings_; }
  [[nodiscard]] std::optional<SettingsIssue> settingsIssue() const { return settingsIssue_; }
  [[nodiscard]] const std::optional<std::string>& pendingPauseGame() const { return pendingPauseGame_; }
  [[nodiscard]] const std::optional<std::string>& pendingChangeGame() const { return pendingChangeGame_; }
  [[nodiscard]] const std::optional<std::string>& activeProfileKey() const { return namespace_; }
  [[nodiscard]] const platform::Uuid& ruleRevision() const { return ruleRevision_; }
  [[nodiscard]] const std::optional<std::string>& directory() const { return directory_; }
  [[nodiscard]] std::int64_t artRevision() const { return artRevision_; }
  [[nodiscard]] std::int64_t clock() const { return clock_; }
  void refreshClock();

  [[nodiscard]] std::optional<JixSymbolSnapshot> current(const std::string& game) const;
  [[nodiscard]] std::vector<JixSymbolAlert> alerts(const std::string& game) const;
  // The last board mode ("thor" or "seth") the reader reported for `game`.
  [[nodiscard]] std::optional<std::string> mode(const std::string& game) const;
  [[nodiscard]] std::optional<JixVisibleFeatureQuote> featureQuote(const std::string& game) const;

  [[nodiscard]] bool isFresh(const std::string& game, std::optional<std::int64_t> at) const;
  [[nodiscard]] std::optional<JixSymbolAlert> latestAlert(const std::string& game) const;
  [[nodiscard]] std::optional<JixSymbolAlert> activeAlert(const std::string& game,
                                                          std::optional<std::int64_t> at) const;
  [[nodiscard]] std::optional<JixSymbolMatchResult> currentMatch(const std::string& game,
                                                                 std::optional<std::int64_t> at) const;
  [[nodiscard]] std::optional<JixVisibleFeatureQuote> visibleFeatureQuote(const std::string& game,
                                                                          std::optional<std::int64_t> at) const;
  [[nodiscard]] std::optional<std::string> activeGame() const;
  [[nodiscard]] int enabledGames() const;
  [[nodiscard]] std::optional<JixFeatureRuleContext> featureRuleContext(const std::string& game) const;
  [[nodiscard]] std::string stateText(const std::string& game) const;
  [[nodiscard]] std::optional<std::string> compactStatus(const std::string& game) const;
  [[nodiscard]] std::optional<std::string> settingsNotice() const;
  [[nodiscard]] std::optional<std::string> dockWarning(bool roundInReview) const;
  // The absolute path of the picture of a symbol: a shipped icon, else a captured one. The variant
  // must be one the game has, so no value from a page can choose another folder.
  [[nodiscard]] std::optional<std::string> iconURL(const std::string& game, const std::string& id,
                                                   const std::string& variant) const;

  // The icon variants of a game: "thor" and "seth" for the game with two modes, else "main".
  [[nodiscard]] static bool isVariantOf(const JixSymbolProfile& profile, std::string_view variant);

 private:
  // What belongs to the current reader connection of one game; forgotten by a reset.
  struct Connection {
    std::optional<JixSymbolSnapshot> snapshot;
    std::optional<std::string> mode;
    std::optional<JixVisibleFeatureQuote> quote;
    std::optional<std::int64_t> quoteCheckedAt;
    bool quoteSuspended = false;
    bool conflict = false;
    std::optional<std::string> activeAlertID;
    std::optional<std::string> expectedFrame;
    std::optional<std::int64_t> replacementAnchor;
  };
  // What the store remembers of one game across reader connections, for the active profile.
  struct Memory {
    std::deque<JixSymbolAlert> alerts;
    std::optional<std::int64_t> anchor;
    std::set<std::string> seen;
    std::deque<std::string> seenOrder;
    std::map<std::string, JixSymbolBoard> observed;
    std::deque<std::string> observedOrder;
    std::optional<std::string> verifiedRoom;
  };
  struct Game {
    Connection connection;
    Memory memory;
  };

  enum class Saved { yes, no };
  // A kind's answer to a packet that passed the common checks: nothing when taken.
  using Refused = std::optional<SlotSymbolRefusal>;

  [[nodiscard]] std::int64_t resolve(std::optional<std::int64_t> now) const {
    return now ? *now : clockSource_.nowMs();
  }
  [[nodiscard]] const Game* find(const std::string& game) const;
  [[nodiscard]] const JixSymbolProfile* profilePointer(const std::string& game) const;
  [[nodiscard]] std::optional<std::string> settingsFileName() const;
  void resetProfileState();
  void loadRules(std::int64_t now);
  Saved persistSettings(const std::map<std::string, JixSymbolSettings>& table);
  // Opens the write issue for a change or pause that could not be saved; answers false.
  bool recordUnsaved(std::optional<std::string> pauseGame, std::optional<std::string> changeGame);
  void rememberSeen(const std::string& boardID, Game& game);
  void rememberBoard(const JixSymbolBoard& board, Game& game);
  static void raiseAnchor(Game& game, std::int64_t now);

  Refused receiveQuote(const JixSymbolPacket& packet, std::int64_t now);
  Refused receiveArt(const JixSymbolPacket& packet, const JixSymbolProfile& profile);
  Refused receiveBoard(const JixSymbolPacket& packet, const JixSymbolProfile& profile, std::int64_t now,
                       const std::optional<std::string>& verifiedRoom);
  void clearQuote(Connection& connection, std::int64_t checkedAt, std::int64_t now);
  [[nodiscard]] bool writeIcon(const std::string& game, const std::string& variant, const std::string& id,
                               const std::string& bytes);
  [[nodiscard]] bool fileExists(const std::string& root, const std::string& folder, const std::string& name) const;

  const platform::Clock& clockSource_;
  const std::vector<JixSymbolProfile> profiles_;
  const JixSymbolFrameHosts hosts_;
  const Location location_;

  std::map<std::string, JixSymbolSettings> settings_;
  std::optional<SettingsIssue> settingsIssue_;
  std::optional<std::string> pendingPauseGame_;
  std::optional<std::string> pendingChangeGame_;
  std::map<std::string, Game> games_;
  std::int64_t artRevision_ = 0;
  std::int64_t clock_ = 0;
  std::optional<std::string> namespace_;
  platform::Uuid ruleRevision_;
  std::optional<std::int64_t> quoteMemberAnchor_;
  std::optional<std::int64_t> readerResetAnchor_;
  std::optional<std::string> directory_;
  // The symbols folder with the active profile's rules lock ("<profileKey>.lock") held while its
  // rules are loaded: this store alone rewrites that profile's file.
  platform::StoreFolder rules_;
  // The captured icons' folders below the symbols folder ("icons/<game>/<variant>"), never locked:
  // an icon is written whole and is the same for every profile.
  platform::StoreFolder icons_;
  // The Base64 text last written per icon ("game/variant/symbol"), so an unchanged icon is not
  // written again; kept across profiles, since icons are shared by all of them.
  std::map<std::string, std::string> artHashes_;
  // Every mutating method opens a batch, so that `changed` is emitted once per operation.
  platform::ChangeBatch changes_{changed};
};

}  // namespace jix::symbols
