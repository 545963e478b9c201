#pragma once

#include <optional>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "companion/rsg_game_radar_model.hpp"
#include "kit/jix_metric_widget.hpp"
#include "platform/coalesced_redraw.hpp"
#include "platform/observable.hpp"

namespace jix::slots {

class RsgRoundStore;

// The card of the local 30-day report of one RSG game, computed from the ledger at every redraw.
class RsgThirtyDaySummary : public Gtk::Box {
 public:
  RsgThirtyDaySummary(RsgRoundStore& rounds, platform::Scheduler& scheduler, std::optional<std::string> game);
  RsgThirtyDaySummary(const RsgThirtyDaySummary&) = delete;
  RsgThirtyDaySummary& operator=(const RsgThirtyDaySummary&) = delete;

  // The report follows the game the embedding page names now.
  void setGame(std::optional<std::string> game);
  void renderNow();

 private:
  void render();

  RsgRoundStore& rounds_;
  std::optional<std::string> game_;
  platform::CoalescedRedraw redraw_;
  platform::Connection roundsConnection_;
  Gtk::Label status_;
  JixMetricWidget roundsMetric_;
  JixMetricWidget stakeMetric_;
  JixMetricWidget payoutMetric_;
  Gtk::Label note_;
  Gtk::Box incomplete_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Label incompleteText_;
  Gtk::Box storage_{Gtk::Orientation::HORIZONTAL, 6};
};

}  // namespace jix::slots
