#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "gtk/jix_box_order.hpp"
#include "kit/jix_data_pulse_widget.hpp"
#include "kit/jix_key_number_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "platform/scheduler.hpp"
#include "strategy/pages/gods_war_signal_board_widget.hpp"
#include "strategy/pages/strategy_status_card_model.hpp"
#include "strategy/store/jix_strategy_store.hpp"

namespace jix::strategy {

// The live status card of the running plan. The owner calls render() whenever the store or the
// place changes; the card's buttons call the store. The card's blocks are made when they first
// appear and bound in place afterwards, and a render that would show what is shown does nothing.
class StrategyStatusCard : public Gtk::Box {
 public:
  StrategyStatusCard(JixStrategyStore& store, platform::Scheduler& scheduler, bool compact);
  void render(const std::optional<std::string>& place);

 private:
  // A block with a caption on one line and a bar under it: a guard meter or the plan's progress.
  struct Meter {
    Gtk::Box* block = nullptr;
    Gtk::Label* title = nullptr;
    Gtk::Label* text = nullptr;
    Gtk::Widget* bar = nullptr;
  };

  void bindTop(const StrategyStatusCardState& s);
  void bindCompact(const StrategyStatusCardState& s, gtk::JixBoxOrder& order);
  void bindRegular(const StrategyStatusCardState& s, gtk::JixBoxOrder& order);
  void bindBoard(bool shown, gtk::JixBoxOrder& order);
  static Meter makeMeter(int barHeight);
  static void bindMeter(Meter& meter, const std::string& title, const std::string& text, double fraction,
                        JixColourKey tint);

  JixStrategyStore& store_;
  bool compact_;
  // Held across redraws, so its flash timer sees each new event once.
  JixDataPulseWidget pulse_;
  std::optional<StrategyStatusCardState> shown_;

  JixPanelWidget* panel_ = nullptr;
  Gtk::Box* card_ = nullptr;
  Gtk::Box* top_ = nullptr;
  Gtk::Label* planTitle_ = nullptr;
  Gtk::Label* paceBadge_ = nullptr;
  Gtk::Label* gameTitle_ = nullptr;
  Gtk::Box* place_ = nullptr;
  Gtk::Label* placeTitle_ = nullptr;
  Gtk::Label* placeValue_ = nullptr;
  Gtk::Label* headline_ = nullptr;
  Gtk::Box* continuity_ = nullptr;
  Gtk::Box* excluded_ = nullptr;
  Gtk::Label* unsaved_ = nullptr;
  Gtk::Button* retry_ = nullptr;
  Gtk::Label* endMessage_ = nullptr;
  Gtk::Box* stake_ = nullptr;
  Gtk::Button* confirm_ = nullptr;
  Gtk::Box* mode_ = nullptr;
  // Compact blocks.
  Gtk::Box* counters_ = nullptr;
  Gtk::Label* rounds_ = nullptr;
  Gtk::Label* net_ = nullptr;
  Gtk::Label* compactDetail_ = nullptr;
  // The signal board, and the signals it was last bound to: it is bound again only when they change.
  GodsWarSignalBoard* board_ = nullptr;
  std::vector<JixGodsWarSignal> boardSignals_;
  // Regular blocks.
  Gtk::Box* figures_ = nullptr;
  JixKeyNumberWidget* firstFigure_ = nullptr;
  JixKeyNumberWidget* secondFigure_ = nullptr;
  Gtk::Box* spend_ = nullptr;
  Gtk::Label* spendText_ = nullptr;
  std::vector<Meter> meters_;
  Meter progress_;
  Gtk::Label* detail_ = nullptr;
  Gtk::Box* buttons_ = nullptr;
  Gtk::Button* pause_ = nullptr;
};

}  // namespace jix::strategy
