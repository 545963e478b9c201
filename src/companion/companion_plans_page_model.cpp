/*
 * Derives the plans page state: the reminder-plan titles and the selected plan always, then, for
 * any game but the legacy one, the status card, a prompt naming the detected game, or a fallback
 * plan line.
 */
#include "companion/companion_plans_page_model.hpp"

#include "strategy/store/jix_strategy_game.hpp"

namespace jix::slots {

CompanionPlansPageState CompanionPlansPageModel::state(const std::optional<std::string>& companionGame,
                                                       const std::optional<std::string>& detectedGame, bool statusCard,
                                                       CompanionPlan plan) {
  CompanionPlansPageState state;
  state.legacy = companionGame == CompanionPlansPageState::kLegacyGame;
  for (std::size_t index = 0; index < kCompanionPlans.size(); ++index) {
    state.planTitles.emplace_back(title(kCompanionPlans[index]));
    // selectedPlan stays 0 when `plan` is not in kCompanionPlans.
    if (kCompanionPlans[index] == plan) state.selectedPlan = static_cast<int>(index);
  }
  if (state.legacy) return state;
  state.showsStatusCard = statusCard;
  if (!statusCard) {
    // A game that is not detected, or that strategyGame does not recognise, falls back to the plan
    // line.
    const auto game = detectedGame ? strategy::strategyGame(*detectedGame) : std::nullopt;
    if (game) {
      state.prompt = "目前是" + std::string(strategy::title(*game)) + "，選擇這款遊戲的打法。";
    } else {
      state.planLine = "選一套打法，自動跟進度。";
    }
  }
  return state;
}

}  // namespace jix::slots
