#pragma once

#include <optional>
#include <string>
#include <vector>

#include "slots/store/companion_plan.hpp"

namespace jix::slots {

// The dock's plans page: the reminder-plan picker of the older slot game, or the plan line and
// the way to the strategy library.
struct CompanionPlansPageState {
  static constexpr const char* kLegacyPickerId = "legacy-slot-plan";
  static constexpr const char* kLegacyPickerTitle = "觀察方案";
  static constexpr const char* kSimulationTitle = "三段式模擬";
  static constexpr const char* kPromptId = "strategy-current-game-prompt";
  static constexpr const char* kLibraryId = "open-strategy-library";
  static constexpr const char* kLibraryTitle = "選擇打法";
  // The older slot game keeps the companion ledger's own reminder plans.
  static constexpr const char* kLegacyGame = "sl2602";

  bool legacy = false;
  std::vector<std::string> planTitles;  // in declaration order
  int selectedPlan = 0;
  bool showsStatusCard = false;
  std::optional<std::string> prompt;  // names the game in view
  std::string planLine;               // the line when neither card nor prompt applies

  friend bool operator==(const CompanionPlansPageState&, const CompanionPlansPageState&) = default;
};

struct CompanionPlansPageModel {
  // `companionGame` is the companion ledger's game; `statusCard` whether the running plan
  // belongs here (it matches the game in view, or runs while no game is detected).
  [[nodiscard]] static CompanionPlansPageState state(const std::optional<std::string>& companionGame,
                                                     const std::optional<std::string>& detectedGame, bool statusCard,
                                                     CompanionPlan plan);
};

}  // namespace jix::slots
