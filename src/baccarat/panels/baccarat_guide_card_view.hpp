#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/dropdown.h>

#include "baccarat/panels/baccarat_guide_card_model.hpp"
#include "baccarat/panels/baccarat_manual_bet_view.hpp"
#include "workspace/look/jix_panel_widget.hpp"

namespace jix::baccarat {

// The guide card at the top of the live page. The manual bet controls and the strategy picker are
// held by value so that an open sheet or menu survives a redraw; the rest is rebuilt from the state.
class BaccaratGuideCard : public JixPanelWidget {
 public:
  struct Actions {
    std::function<void()> beginObservation;
    std::function<void(JixBaccaratPlanStrategy)> pickStrategy;
    std::function<void()> openRadar;
    std::function<void()> openPlan;
  };

  BaccaratGuideCard(BaccaratStore& store, Actions actions);
  ~BaccaratGuideCard() override;
  BaccaratGuideCard(const BaccaratGuideCard&) = delete;
  BaccaratGuideCard& operator=(const BaccaratGuideCard&) = delete;

  void render(const BaccaratGuideCardState& state);
  [[nodiscard]] BaccaratManualBetControls& manualBet() { return manualBet_; }

 private:
  Actions actions_;
  std::optional<BaccaratGuideCardState> shown_;
  bool updating_ = false;
  Gtk::Box content_{Gtk::Orientation::VERTICAL, 12};
  Gtk::DropDown strategy_;
  std::vector<JixBaccaratPlanStrategy> strategies_;
  BaccaratManualBetControls manualBet_;
};

}  // namespace jix::baccarat
