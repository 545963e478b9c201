#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_candidate_availability.hpp"
#include "baccarat/model/t9_baccarat_table.hpp"
#include "platform/jix_theme.hpp"

namespace jix::baccarat {

class BaccaratStore;
struct BaccaratPanelState;

// One outcome circle of a road window.
struct BaccaratRoadCell {
  std::string text;  // "莊", "閒" or "和"
  JixColourKey colour = JixColourKey::accent;
  friend bool operator==(const BaccaratRoadCell&, const BaccaratRoadCell&) = default;
};

// A table's road as a row of outcome circles, oldest first.
struct BaccaratRoadStrip {
  static constexpr const char* kPlatformRoad = "平台公開路單";
  static constexpr const char* kObservedRoad = "本次連線觀察結果";

  std::vector<BaccaratRoadCell> cells;
  std::string accessibilityLabel;
  friend bool operator==(const BaccaratRoadStrip&, const BaccaratRoadStrip&) = default;

  // The last `maximum` displayed outcomes of the table; the label says whether the platform
  // published the road or this connection observed it.
  [[nodiscard]] static BaccaratRoadStrip make(const BaccaratStore& store, std::int64_t tableID, std::size_t maximum,
                                              bool patternWindow, std::int64_t now);
};

// One card face: its rank text and whether its suit is drawn red.
struct BaccaratCardFace {
  std::string code;
  std::string rank;  // "A", "2" … "10", "J", "Q", "K"; other numbers as digits, "0" when unreadable
  std::string suit;  // "♠", "♥", "♦", "♣"; "?" for any other first letter
  bool red = false;
  friend bool operator==(const BaccaratCardFace&, const BaccaratCardFace&) = default;

  [[nodiscard]] static BaccaratCardFace make(const std::string& code);
  // What a screen reader says for the face: the suit symbol, then the rank ("♥A").
  [[nodiscard]] std::string accessibilityLabel() const { return suit + rank; }
};

// The cards of a table's current round, or why they are not shown.
struct BaccaratRoundCardsState {
  static constexpr const char* kId = "baccarat-round-cards";
  static constexpr const char* kUnavailableId = "baccarat-round-cards-unavailable";

  static constexpr const char* kHeading = "本局牌面";

  bool presentable = false;
  std::string roundLine;  // "局號 " + the round id, beside the heading
  std::vector<BaccaratCardFace> player;
  std::vector<BaccaratCardFace> banker;
  std::int64_t playerPoints = 0;
  std::int64_t bankerPoints = 0;
  std::string reason;  // when not presentable
  friend bool operator==(const BaccaratRoundCardsState&, const BaccaratRoundCardsState&) = default;

  // Presentable: a valid result at status 107 or 110 of a fresh table that needs no review. A
  // stale or doubtful table never shows cards, even when it carries a valid result.
  [[nodiscard]] static BaccaratRoundCardsState make(const T9BaccaratTable& table, bool fresh);
};

// The small banker/player board that marks the side a pattern points to.
struct BaccaratSignalBoardState {
  static constexpr const char* kId = "baccarat-signal-board";
  static constexpr const char* kTitle = "牌路觀察";
  static constexpr const char* kNoSignal = "暫無訊號";
  static constexpr const char* kSignal = "依歷史牌型";

  // One of the two tiles, the player's first.
  struct Tile {
    std::string title;    // "閒" or "莊"
    JixColourKey colour;  // the tile's ink and fill while active
    bool active = false;
    std::string caption;             // "觀察方向" while active, else an em dash
    std::string accessibilityLabel;  // the title, with "，牌路觀察方向" while active
    friend bool operator==(const Tile&, const Tile&) = default;
  };

  std::optional<std::string> side;  // the side the pattern points to next, as the road gave it
  friend bool operator==(const BaccaratSignalBoardState&, const BaccaratSignalBoardState&) = default;

  // `side` when it names the player or the banker; a tie or any other text marks no tile.
  [[nodiscard]] std::optional<std::string> observedSide() const;
  // "依歷史牌型" while a side is marked, else "暫無訊號".
  [[nodiscard]] std::string headline() const;
  [[nodiscard]] Tile player() const;
  [[nodiscard]] Tile banker() const;
};

// The button that picks a table as the radar's candidate.
struct BaccaratCandidateButtonState {
  static constexpr const char* kPriorityId = "baccarat-priority-candidate";

  std::int64_t tableID = 0;
  std::string id;
  std::string title;
  bool enabled = false;
  std::optional<std::string> explanation;  // shown under the button while not ready
  std::string accessibilityLabel;
  std::string accessibilityHint;
  friend bool operator==(const BaccaratCandidateButtonState&, const BaccaratCandidateButtonState&) = default;

  struct Inputs {
    std::int64_t tableID = 0;
    BaccaratCandidateAvailability availability = BaccaratCandidateAvailability::missing;
    bool confirmed = false;
    bool switchMode = false;
    bool testMode = false;
    bool blocked = false;
    bool current = false;
    std::optional<std::string> identifier{};
  };
  [[nodiscard]] static BaccaratCandidateButtonState make(const Inputs& inputs);
  // The inputs the panel gives a table's button, read from the store at `now`; the test wording
  // follows the store's features.
  [[nodiscard]] static BaccaratCandidateButtonState forTable(const BaccaratStore& store, std::int64_t tableID,
                                                             bool inPriority, std::int64_t now);
};

// The table-switch status, the confirmed candidate and the last feedback line, shown on the live
// and the radar page.
struct BaccaratCandidateStatusState {
  static constexpr const char* kSwitchId = "baccarat-stage-switch-status";
  static constexpr const char* kAcknowledgeId = "baccarat-stage-switch-acknowledge";
  static constexpr const char* kAcknowledgeTitle = "我已核對目前桌號";
  static constexpr const char* kConfirmedId = "baccarat-confirmed-candidate";
  static constexpr const char* kClearLabel = "清除候選桌台";
  static constexpr const char* kFeedbackId = "baccarat-candidate-feedback";

  bool showsSwitch = false;
  bool switchBusy = false;
  std::string switchHeadline;
  std::string switchDetail;
  bool showsAcknowledge = false;
  bool showsConfirmed = false;
  std::string confirmedTitle;
  std::string confirmedNote;
  std::optional<std::string> feedback;
  friend bool operator==(const BaccaratCandidateStatusState&, const BaccaratCandidateStatusState&) = default;

  [[nodiscard]] static BaccaratCandidateStatusState make(const BaccaratStore& store, const std::string& feedback);
};

}  // namespace jix::baccarat
