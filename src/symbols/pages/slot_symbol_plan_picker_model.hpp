#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jix_theme.hpp"
#include "symbols/store/jix_symbol_profile.hpp"
#include "symbols/store/jix_symbol_rules.hpp"
#include "symbols/store/slot_symbol_store.hpp"

namespace jix::symbols {

// The activation button's title and icon, and the message about a draft not yet saved.
struct JixSymbolActivationPresentation {
  JixSymbolActivationPresentation() = delete;

  [[nodiscard]] static std::string title(bool applied, bool active, bool fresh, const std::optional<std::string>& state,
                                         bool conflict);
  [[nodiscard]] static std::optional<std::string> pendingMessage(bool active, bool applied, bool hasConditions);
  // A platform symbol name (see JixSymbolIcons).
  [[nodiscard]] static std::string_view icon(bool applied) {
    return applied ? "checkmark.circle.fill" : "bell.badge.fill";
  }
};

// What the rule editor shows, computed from the store, the draft and the layout size.
struct SlotSymbolPlanPickerState {
  static constexpr std::string_view kId = "symbol-plan-picker";

  struct Layout {
    int spacing = 16;
    int padding = 18;
    int emblemSize = 48;
    int titleSize = 27;
    std::string subtitle;
    bool captionSubtitle = false;  // caption font rather than subheadline
    int gridColumns = 4;
    int imageHeight = 84;
  };
  struct Status {
    std::string text;
    std::string_view icon;
    JixColourKey colour = JixColourKey::accent;
    bool warning = false;  // drawn in the platform's orange rather than `colour`
  };
  struct Card {
    std::string id;
    std::string title;
    std::string variant;
    bool ticked = false;
    std::int64_t count = 0;
    bool minusEnabled = false;
    bool plusEnabled = false;
    std::string accessibilityValue;
    std::string liveText;
    bool liveWarning = false;  // "等待盤面連線" is drawn in orange
  };
  enum class Bottom { none, activation, pause };

  Layout layout;
  bool highlighted = false;
  bool pauseVisible = false;
  std::optional<Status> readerStatus;
  std::optional<std::string> liveSummary;
  std::optional<std::string> settingsError;
  bool retryPauseVisible = false;
  bool modePickerVisible = false;
  int modeIndex = 0;  // automatic, thor, seth
  bool presetVisible = false;
  std::string activationTitle;
  std::string_view activationIcon;
  bool activationEnabled = false;
  std::optional<std::string> pendingMessage;
  std::vector<Card> cards;
  bool conditionsVisible = false;
  std::string conditionCountText;
  int amountIndex = 0;
  bool matchVisible = false;
  int matchIndex = 0;
  bool showOptions = false;
  bool includeFreeVisible = false;
  bool includeFree = true;
  Bottom bottom = Bottom::none;
  std::string countRule;
  std::optional<std::string> latestAlert;

  static constexpr std::string_view kTitle = "圖案訊號";
  static constexpr std::string_view kExplanation =
      "目前盤面符合會顯示達標；新盤面或換機後符合時會提醒。同一盤面不重複提醒，也不會自動購買。";
  static constexpr std::string_view kOptionsNote = "只計算同一個停穩盤面；不累加不同轉的圖案。相同盤面只提醒一次。";
};

// The symbol rule editor of one game: a draft rule the user composes, saved through the store.
// Pure: it reads the store and calls its commands, and holds nothing but the draft.
class SlotSymbolPlanPickerModel {
 public:
  SlotSymbolPlanPickerModel(SlotSymbolStore& store, JixSymbolProfile profile, bool compact);

  // Loads the rule in force into the draft; called when the editor comes on screen.
  void load() { draft_ = store_.configuration(profile_.game); }

  [[nodiscard]] const JixSymbolSettings& draft() const { return draft_; }
  [[nodiscard]] const JixSymbolProfile& profile() const { return profile_; }
  [[nodiscard]] bool applied() const;
  [[nodiscard]] bool canActivate() const;
  [[nodiscard]] std::optional<JixSymbolBoard> current() const;
  [[nodiscard]] std::optional<std::int64_t> count(std::string_view id) const;

  void update(std::string_view id, std::int64_t count);
  void toggle(std::string_view id);
  void decrement(std::string_view id);
  void increment(std::string_view id);
  void preset();
  void clear() { draft_.conditions.clear(); }
  void setMode(int index);
  void setAmount(int index) { draft_.amount = kSymbolAmounts[index == 1 ? 1 : 0]; }
  void setMatch(int index) { draft_.match = kSymbolMatches[index == 1 ? 1 : 0]; }
  void setIncludeFree(bool include) { draft_.includeFree = include; }
  void setShowOptions(bool show) { showOptions_ = show; }
  // The activation button; true when the draft was saved and is now the rule in force.
  bool activate();
  void pause() { (void)store_.pause(profile_.game); }
  void retryPause();

  [[nodiscard]] SlotSymbolPlanPickerState state() const;

 private:
  // The count a tick starts from: five, or the whole board when it has fewer cells.
  static constexpr std::int64_t kDefaultCount = 5;

  SlotSymbolStore& store_;
  JixSymbolProfile profile_;
  bool compact_;
  JixSymbolSettings draft_;
  bool showOptions_ = false;
};

}  // namespace jix::symbols
