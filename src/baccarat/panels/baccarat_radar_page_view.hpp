#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "baccarat/panels/baccarat_radar_page_model.hpp"

namespace jix::baccarat {

// Page 1 of the baccarat panel: filters, the priority table and one card per table. Rebuilt only
// when its state changed (a card's age text changes it every second while tables are shown).
class BaccaratRadarPage : public Gtk::Box {
 public:
  struct Actions {
    std::function<void(BaccaratRoadFilter)> selectFilter;
    std::function<void(bool)> setOnlyOpen;
    std::function<void(bool)> setOnlyCompleteModels;
    std::function<void()> toggleShowAllTables;
    std::function<void()> advancePriority;
    std::function<void(std::int64_t)> preview;
    std::function<void(std::int64_t)> pick;
    std::function<void()> acknowledge;
    std::function<void()> clearCandidate;
  };

  explicit BaccaratRadarPage(Actions actions);
  void render(const BaccaratRadarPageState& state);

 private:
  Gtk::Widget& controls(const BaccaratRadarPageState& state);
  Gtk::Widget& priorityPanel(const BaccaratPriorityPanelState& panel, const BaccaratPanelLayout& layout);
  Gtk::Widget& card(const BaccaratRadarCardState& card);
  Gtk::Widget& patternSummary(const BaccaratPatternSummaryState& summary);

  Actions actions_;
  std::optional<BaccaratRadarPageState> shown_;
  // The full cards' data-age labels, in card order (nullptr on compact cards): the age is the one
  // text that changes every second, so it is updated in place instead of rebuilding the page,
  // which would drop the keyboard focus and the hover of every card once a second.
  std::vector<Gtk::Label*> ageLabels_;
};

}  // namespace jix::baccarat
