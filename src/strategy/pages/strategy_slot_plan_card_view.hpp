#pragma once

#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "gtk/jix_box_order.hpp"
#include "gtk/jix_keyed_rows.hpp"
#include "kit/jix_panel_widget.hpp"
#include "strategy/pages/strategy_amount_field_widget.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"
#include "strategy/pages/strategy_plan_model.hpp"
#include "strategy/pages/strategy_tile_grid_widget.hpp"

namespace jix::strategy {

// The card of a slot stake plan (the ladder or the flat tail): the stake fields of the selected
// game's draft, what the plan would put in, its notices and its start button. Made once for its
// plan; a render binds the draft and the notices, keeping the fields so typing is never disturbed.
class StrategySlotPlanCard : public Gtk::Box {
 public:
  StrategySlotPlanCard(StrategyPlanModel& model, JixStrategyKind kind);
  // `pageWidth`: the page's measured width, or a negative number before it has one.
  void bind(double pageWidth);

 private:
  StrategyAmountField& field(std::string_view title, SlotDraftField key, std::string_view id);
  void bindLadder(gtk::JixBoxOrder& order, const SlotStakeDraft& draft,
                  const std::optional<JixStrategySettings>& settings, double pageWidth);
  void bindTail(gtk::JixBoxOrder& order, const SlotStakeDraft& draft,
                const std::optional<JixStrategySettings>& settings);
  // What the plan would put in, when its settings read.
  void bindPlanned(gtk::JixBoxOrder& order, const std::optional<std::string>& text);

  StrategyPlanModel& model_;
  JixStrategyKind kind_;
  JixPanelWidget* panel_ = nullptr;
  Gtk::Box* card_ = nullptr;
  Gtk::Widget* header_ = nullptr;
  Gtk::Widget* how_ = nullptr;
  // The ladder's four stages, and the columns they stand in.
  StrategyTileGrid* stages_ = nullptr;
  std::vector<StrategyAmountField*> stageFields_;
  int stageColumns_ = 0;
  StrategyAmountField* winMultiple_ = nullptr;
  StrategyAmountField* flat_ = nullptr;
  Gtk::Label* planned_ = nullptr;
  Gtk::Widget* tailNote_ = nullptr;
  Gtk::Button* roomFilter_ = nullptr;
  Gtk::Label* roomFilterNote_ = nullptr;
  Gtk::Label* noRoomData_ = nullptr;
  StrategyAmountField* loss_ = nullptr;
  Gtk::Label* invalid_ = nullptr;
  Gtk::Label* saveWarning_ = nullptr;
  Gtk::Label* changedNotice_ = nullptr;
  Gtk::Button* start_ = nullptr;
  Gtk::Widget* footnote_ = nullptr;
  // The links of the selected game's references under the card, kept by what they show.
  gtk::JixKeyedRows<layout::SourceKey, Gtk::Widget> sourceLinks_;
};

}  // namespace jix::strategy
