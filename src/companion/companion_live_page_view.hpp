#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "companion/companion_live_page_model.hpp"
#include "companion/jix_live_game_visuals_view.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "platform/scheduler.hpp"
#include "strategy/pages/strategy_status_card_view.hpp"

namespace jix::symbols {
class SlotSymbolStore;
class SlotSymbolDockStatusView;
class RsgFeatureQuoteCardView;
}  // namespace jix::symbols

namespace jix::slots {

// What the live page's buttons do; each calls one dock action.
struct CompanionLivePageActions {
  std::function<void()> refreshReader = [] {};
  std::function<void()> openRecords = [] {};
  std::function<void()> openSymbols = [] {};
  std::function<void()> openRadar = [] {};
};

// The dock's live page of a slot game: built once, shown by render().
class CompanionLivePage : public Gtk::Box {
 public:
  CompanionLivePage(symbols::SlotSymbolStore& symbols, strategy::JixStrategyStore& strategies,
                    platform::Scheduler& scheduler, CompanionLivePageActions actions);
  ~CompanionLivePage() override;
  CompanionLivePage(const CompanionLivePage&) = delete;
  CompanionLivePage& operator=(const CompanionLivePage&) = delete;

  void render(const CompanionLivePageState& state, const JixLiveGameVisualsState& dashboard,
              const JixSettledTraceState& trace, const std::optional<std::string>& symbolGame, bool compact);

 private:
  // A plain button on a gold card: icon, a title over a caption, and a chevron.
  struct CardButton {
    Gtk::Button button;
    JixPanelWidget panel{Gtk::Orientation::HORIZONTAL, 10};
    Gtk::Image icon;
    Gtk::Box text{Gtk::Orientation::VERTICAL, 3};
    Gtk::Label title;
    Gtk::Label caption;
    Gtk::Box spacer;
    Gtk::Image chevron;
  };
  void buildCardButton(CardButton& card, const char* id, const char* icon, std::function<void()> action);

  symbols::SlotSymbolStore& symbols_;
  CompanionLivePageActions actions_;

  JixPanelWidget saveFailure_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Image saveFailureIcon_;
  Gtk::Label saveFailureText_;

  JixPanelWidget review_{Gtk::Orientation::VERTICAL, 6};
  Gtk::Label reviewTitle_;
  JixActionButton reviewReconnect_{{.tint = JixColourKey::gold, .prominent = true, .compact = true}};
  Gtk::Label reviewInstructions_;
  Gtk::Label reviewExplanation_;

  CardButton incomplete_;
  JixPanelWidget otherIncomplete_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Label otherIncompleteText_;

  JixPanelWidget symbolConflict_{Gtk::Orientation::VERTICAL, 8};
  Gtk::Label symbolConflictTitle_;
  JixActionButton symbolReconnect_{{.tint = JixColourKey::gold, .prominent = true, .compact = true}};
  Gtk::Label symbolConflictText_;
  std::unique_ptr<symbols::RsgFeatureQuoteCardView> quote_;
  CardButton symbolSettings_;
  CardButton symbolSetup_;
  std::unique_ptr<symbols::SlotSymbolDockStatusView> symbolStatus_;
  std::optional<std::string> symbolStatusGame_;

  // The running plan's compact card, so its counts and guard meters stay in sight during play.
  strategy::StrategyStatusCard strategyCard_;
  JixLiveGameVisuals dashboard_;
};

}  // namespace jix::slots
