#pragma once

#include <functional>
#include <optional>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "baccarat/pages/baccarat_guide_card_view.hpp"
#include "baccarat/pages/baccarat_live_page_model.hpp"
#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "kit/jix_badge_widget.hpp"

namespace jix::baccarat {

// Page 0 of the baccarat panel: the followed table. Redrawn only when its state changed, and then
// bound in place: only a block that appears or goes (the result row, the follow button, a table
// chosen or dropped) is made or removed, so the road keeps where the player scrolled it. Its guide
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

  class Hand;
  // The page's parts, made managed when they first appear; null while absent.
  Gtk::Box* statusRow_ = nullptr;
  widgets::IconLabel* status_ = nullptr;
  Gtk::Widget* followGame_ = nullptr;
  widgets::IconLabel* noTableHint_ = nullptr;
  Gtk::Box* header_ = nullptr;
  JixBadgeWidget* badge_ = nullptr;
  Gtk::Label* tableTitle_ = nullptr;
  Gtk::Box* result_ = nullptr;
  Hand* player_ = nullptr;
  Gtk::Label* winner_ = nullptr;
  Hand* banker_ = nullptr;
  widgets::IconLabel* roundState_ = nullptr;
  Gtk::Box* roundRow_ = nullptr;
  Gtk::Label* roundLine_ = nullptr;
  Gtk::Label* recordedLine_ = nullptr;
  widgets::RoadStrip* road_ = nullptr;
  widgets::CandidateStatus candidateStatus_;
  Gtk::Label* shoeCoverage_ = nullptr;
};

}  // namespace jix::baccarat
