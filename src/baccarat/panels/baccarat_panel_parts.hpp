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
};

// The cards of a table's current round, or why they are not shown.
struct BaccaratRoundCardsState {
  static constexpr const char* kId = "baccarat-round-cards";
  static constexpr const char* kUnavailableId = "baccarat-round-cards-unavailable";

  bool presentable = false;
  std::string heading;  // "本局牌面" and the round id
  std::vector<BaccaratCardFace> player;
  std::vector<BaccaratCardFace> banker;
  std::int64_t playerPoints = 0;
  std::int64_t bankerPoints = 0;
  std::string reason;  // when not presentable
  friend bool operator==(const BaccaratRoundCardsState&, const BaccaratRoundCardsState&) = default;

  // Presentable: a valid result at status 107 or 110 of a fresh table.
  [[nodiscard]] static BaccaratRoundCardsState make(const T9BaccaratTable& table, bool fresh);
};

// The small banker/player board that marks the side a pattern points to.
struct BaccaratSignalBoardState {
  static constexpr const char* kId = "baccarat-signal-board";
  static constexpr const char* kTitle = "牌路觀察";
  static constexpr const char* kNoSignal = "暫無訊號";

  std::optional<std::string> side;  // "banker" or "player"
  friend bool operator==(const BaccaratSignalBoardState&, const BaccaratSignalBoardState&) = default;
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
    std::optional<std::string> identifier;
  };
  [[nodiscard]] static BaccaratCandidateButtonState make(const Inputs& inputs);
  // The inputs the panel gives a table's button, read from the store at `now`.
  [[nodiscard]] static BaccaratCandidateButtonState forTable(const BaccaratStore& store, std::int64_t tableID,
                                                             bool inPriority, bool video, std::int64_t now);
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
