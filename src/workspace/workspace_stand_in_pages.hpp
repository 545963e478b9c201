#pragma once

#include <optional>
#include <string>
#include <vector>

#include "workspace/root_view_model.hpp"

namespace jix {

// A page whose subsystem is not built yet: its future identifier, what it will be, the inputs the
// workspace hands it, and buttons for the navigation callbacks it will offer, so that the
// workspace's routing can be used end to end before the page exists.
struct StandInAction {
  std::string id;
  std::string title;
  friend bool operator==(const StandInAction&, const StandInAction&) = default;
};

struct StandInPageState {
  static constexpr const char* kNotice = "此頁面尚在建置中";

  std::string id;
  std::string title;
  std::vector<std::string> details;
  std::vector<StandInAction> actions;
  friend bool operator==(const StandInPageState&, const StandInPageState&) = default;
};

// Stands in for the RSG radar and the history page until their subsystems land.
struct WorkspaceStandInPages {
  WorkspaceStandInPages() = delete;

  static constexpr const char* kRsgRadarId = "rsg-game-radar";
  static constexpr const char* kHistoryId = "jix-round-history";
  static constexpr const char* kDockId = "companion-dock";

  // Action ids; each is one RootViewModel callback.
  static constexpr const char* kOpenGame = "stand-in-open-game";
  static constexpr const char* kOpenPlans = "stand-in-open-plans";
  static constexpr const char* kOpenHistory = "stand-in-open-history";
  static constexpr const char* kOpenSethRadar = "stand-in-open-seth-radar";
  static constexpr const char* kClearHistoryGame = "history-clear-game-filter";
  static constexpr const char* kOpenSimulation = "stand-in-open-simulation";
  static constexpr const char* kDockToggle = "companion-toggle";

  // The stand-in for the page in front; nothing on the game and settings pages.
  [[nodiscard]] static std::optional<StandInPageState> page(const RootViewState& state);
  // Runs the callback behind an action id; false for an unknown id.
  static bool perform(RootViewModel& model, const std::string& action);
};

}  // namespace jix
