#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/expander.h>

#include "baccarat/panels/baccarat_guide_card_model.hpp"
#include "baccarat/panels/baccarat_manual_bet_view.hpp"
#include "workspace/look/jix_panel_widget.hpp"

namespace jix::baccarat {

// The guide card at the top of the live page, in its full or compact layout. The manual bet
// controls, the strategy picker and the compact layout's details group are held by value so that an
// open sheet, menu or group survives a redraw; the rest is rebuilt from the state.
class BaccaratGuideCard : public JixPanelWidget {
 public:
  struct Actions {
    std::function<void()> beginObservation;
    std::function<void(JixBaccaratPlanStrategy)> pickStrategy;
    std::function<void()> openRadar;
    std::function<void()> openPlan;
  };

  BaccaratGuideCard(BaccaratStore& store, Actions actions, BaccaratGuideLayout layout = BaccaratGuideLayout::full);
  ~BaccaratGuideCard() override;
  BaccaratGuideCard(const BaccaratGuideCard&) = delete;
  BaccaratGuideCard& operator=(const BaccaratGuideCard&) = delete;

  void render(const BaccaratGuideCardState& state);
  [[nodiscard]] BaccaratManualBetControls& manualBet() { return manualBet_; }

 private:
  void renderFull(const BaccaratGuideCardState& state);
  void renderCompact(const BaccaratGuideCardState& state);
  // The "找桌" and plan buttons, with the plan button's layout title.
  Gtk::Widget& linkButtons(const char* planTitle, int spacing);

  Actions actions_;
  BaccaratGuideLayout layout_;
  std::optional<BaccaratGuideCardState> shown_;
  bool updating_ = false;
  Gtk::Box content_;
  Gtk::Expander details_;
  Gtk::Box detailsContent_{Gtk::Orientation::VERTICAL, 8};
  Gtk::DropDown strategy_;
  std::vector<JixBaccaratPlanStrategy> strategies_;
  BaccaratManualBetControls manualBet_;
};

}  // namespace jix::baccarat
