#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>

#include "gtk/jix_keyed_rows.hpp"
#include "kit/jix_panel_widget.hpp"
#include "strategy/pages/strategy_disclosure_memory.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"
#include "strategy/pages/strategy_plan_model.hpp"

namespace jix::strategy {

// The card of one simple plan of the catalogue: its title, what it watches, the start button and
// its references. Made once for its plan and bound to the selected game, whose references and
// whose remembered disclosure it shows.
class StrategyCatalogueCard : public Gtk::Box {
 public:
  // `disclosures` outlives the card.
  StrategyCatalogueCard(StrategyPlanModel& model, JixStrategyKind kind, StrategyDisclosureMemory& disclosures);
  void bind();

 private:
  StrategyPlanModel& model_;
  JixStrategyKind kind_;
  StrategyDisclosureMemory& disclosures_;
  JixPanelWidget* panel_ = nullptr;
  Gtk::Box* card_ = nullptr;
  Gtk::Box* header_ = nullptr;
  Gtk::Widget* name_ = nullptr;
  Gtk::Widget* check_ = nullptr;
  Gtk::Label* summary_ = nullptr;
  Gtk::Label* warning_ = nullptr;
  Gtk::Button* start_ = nullptr;
  // Whether the card shows its plan running; none before the first render.
  std::optional<bool> shownActive_;
  Gtk::Expander* about_ = nullptr;
  // The selected game's key of the disclosure: each game remembers its own.
  std::string aboutKey_;
  Gtk::Box* aboutBody_ = nullptr;
  Gtk::Label* aboutText_ = nullptr;
  // The selected game's references, one entry each, kept by what they show.
  gtk::JixKeyedRows<layout::SourceKey, Gtk::Box> sourceEntries_;
};

}  // namespace jix::strategy
