#pragma once

#include <functional>
#include <optional>

#include <gtkmm/box.h>

#include "baccarat/panels/baccarat_guide_card_view.hpp"
#include "baccarat/panels/baccarat_live_page_model.hpp"

namespace jix::baccarat {

// Page 0 of the baccarat panel: the followed table. Rebuilt only when its state changed. Its guide
// card is the full one at every width: the compact layout leaves out the resume button, the steps
// and the plan's progress, which a player with the panel beside the game needs as much as anyone.
class BaccaratLivePage : public Gtk::Box {
 public:
  struct Actions {
    std::function<void()> followGame;
    std::function<void()> acknowledge;
    std::function<void()> clearCandidate;
    std::function<void(int)> requestPage;
    std::function<void()> beginObservation;
    std::function<void(JixBaccaratPlanStrategy)> pickStrategy;
  };

  BaccaratLivePage(BaccaratStore& store, Actions actions);
  ~BaccaratLivePage() override;
  BaccaratLivePage(const BaccaratLivePage&) = delete;
  BaccaratLivePage& operator=(const BaccaratLivePage&) = delete;
  void render(const BaccaratLivePageState& state);
  [[nodiscard]] BaccaratGuideCard& guide() { return guide_; }

 private:
  Actions actions_;
  // Held here, not rebuilt with the page, so that an open sheet survives a redraw.
  BaccaratGuideCard guide_;
  std::optional<BaccaratLivePageState> shown_;
};

}  // namespace jix::baccarat
