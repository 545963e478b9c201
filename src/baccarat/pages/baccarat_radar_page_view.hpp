#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>

#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "baccarat/pages/baccarat_radar_page_model.hpp"
#include "gtk/jix_box_order.hpp"
#include "gtk/jix_keyed_children.hpp"
#include "kit/jix_button_styles_widget.hpp"

namespace jix::baccarat {

// Page 1 of the baccarat panel: filters, the priority table and one card per table. The page is
// built once and each new state is bound to it in place: a table's card stays while the table is
// listed and is bound again only when its own state changed, so a new result at one table leaves
// the other cards (their focus, hover and scrolled roads) alone; the age that changes every
// second on every card only changes its label.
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
  BaccaratRadarPage(const BaccaratRadarPage&) = delete;
  BaccaratRadarPage& operator=(const BaccaratRadarPage&) = delete;
  void render(const BaccaratRadarPageState& state);

  class Card;
  class CardGrid;
  class PatternSummary;
  class PriorityPanel;

 private:
  // What a card is kept by: its table and its layout. A card is built for one layout, so a table
  // whose layout changes gets a card made anew.
  using CardKey = std::pair<std::int64_t, bool>;

  void bindControls(const BaccaratRadarPageState& state);
  void bindFilters(const BaccaratRadarPageState& state);
  void bindPriority(gtk::JixBoxOrder& order, const BaccaratRadarPageState& state);
  void bindCards(gtk::JixBoxOrder& order, const BaccaratRadarPageState& state);

  Actions actions_;
  std::optional<BaccaratRadarPageState> shown_;
  // Set while a render writes the model toggle, whose signal would otherwise pass for the user's.
  bool rendering_ = false;

  // Always shown, made here; the parts that come and go are made managed and null while absent.
  Gtk::Box controls_{Gtk::Orientation::VERTICAL, 12};
  Gtk::Box* headingRow_ = nullptr;
  Gtk::Label* headingCount_ = nullptr;
  Gtk::Box* modelRow_ = nullptr;
  Gtk::Label* modelCoverage_ = nullptr;
  Gtk::CheckButton* onlyCompleteModels_ = nullptr;
  Gtk::Grid filters_;
  std::vector<JixActionButton*> filterButtons_;
  int filterColumns_ = 0;
  PriorityPanel* priority_ = nullptr;
  Gtk::Label* rule_;
  Gtk::Box stageRow_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Label* matchCount_;
  Gtk::MenuButton stageMenu_;
  widgets::IconLabel* stageMenuTitle_;
  widgets::CandidateStatus candidateStatus_;
  CardGrid* grid_ = nullptr;
  // The cards in the grid's order; each shows the table its state names for as long as it lives.
  gtk::JixKeyedChildren<CardKey, Card> cards_;
  widgets::IconLabel* empty_ = nullptr;
  JixActionButton* showAll_ = nullptr;
  Gtk::Label* footnote_;
};

}  // namespace jix::baccarat
