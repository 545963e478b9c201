#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>

#include "gtk/jix_box_order.hpp"
#include "kit/jix_panel_widget.hpp"
#include "strategy/pages/strategy_disclosure_memory.hpp"
#include "strategy/pages/strategy_plan_model.hpp"
#include "strategy/pages/strategy_recommendation_card_model.hpp"

namespace jix::strategy {

// The card of the selected game's usual plays: the most used plan, the others to compare, the
// last interrupted run and the history's warnings. Each block is made when it first appears and
// bound in place afterwards; the rows to compare are kept by their plan.
class StrategyRecommendationCard : public JixPanelWidget {
 public:
  // `disclosures` outlives the card; `openHistory` opens the selected game's round history.
  StrategyRecommendationCard(StrategyPlanModel& model, StrategyDisclosureMemory& disclosures,
                             std::function<void()> openHistory);
  void bind();

 private:
  struct Row {
    JixStrategyKind kind;
    Gtk::Button* button = nullptr;
    Gtk::Widget* separator = nullptr;
    Gtk::Box* texts = nullptr;
    Gtk::Label* title = nullptr;
    Gtk::Label* usage = nullptr;
    Gtk::Label* net = nullptr;
  };

  void bindTop(gtk::JixBoxOrder& order, const StrategyRecommendationCardState& s);
  void bindComparison(const std::vector<StrategyRecommendationCardState::Row>& rows);
  static Row makeRow(StrategyPlanModel& model, JixStrategyKind kind);
  void bindInterrupted(gtk::JixBoxOrder& order, const StrategyRecommendationCardState& s);
  void bindWarnings(gtk::JixBoxOrder& order, const StrategyRecommendationCardState& s);

  StrategyPlanModel& model_;
  StrategyDisclosureMemory& disclosures_;
  std::function<void()> openHistory_;
  Gtk::Box* card_ = nullptr;
  Gtk::Widget* heading_ = nullptr;
  // The top play.
  std::optional<JixStrategyKind> topKind_;
  Gtk::Label* topTitle_ = nullptr;
  Gtk::Label* topUsage_ = nullptr;
  Gtk::Label* topTime_ = nullptr;
  Gtk::Label* topNet_ = nullptr;
  Gtk::Label* baccaratNote_ = nullptr;
  Gtk::Label* topNote_ = nullptr;
  Gtk::Button* topOpen_ = nullptr;
  Gtk::Expander* comparison_ = nullptr;
  std::string comparisonKey_;
  Gtk::Box* comparisonRows_ = nullptr;
  std::vector<Row> rows_;
  Gtk::Label* empty_ = nullptr;
  // The last interrupted run.
  Gtk::Widget* interruptedSeparator_ = nullptr;
  Gtk::Box* interruptedTitle_ = nullptr;
  Gtk::Label* interruptedNet_ = nullptr;
  Gtk::Label* interruptedNote_ = nullptr;
  Gtk::Button* interruptedHistory_ = nullptr;
  // The history's warnings.
  Gtk::Label* saveWarning_ = nullptr;
  Gtk::Button* retrySave_ = nullptr;
  Gtk::Label* reviewWarning_ = nullptr;
  Gtk::Button* reviewHistory_ = nullptr;
};

}  // namespace jix::strategy
