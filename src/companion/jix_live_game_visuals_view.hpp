/*
 * Declares the live game dashboard widget: a vertical Gtk::Box that owns every child widget as a
 * member, lays them out once in its constructor and refreshes them in render(). The state it shows
 * comes from JixLiveGameVisualsModel::state, together with a trace state for the settled-rounds
 * chart.
 */
#pragma once

#include <array>
#include <functional>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "companion/jix_live_game_visuals_model.hpp"
#include "companion/jix_settled_trace_widget.hpp"
#include "kit/jix_badge_widget.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_data_pulse_widget.hpp"
#include "platform/scheduler.hpp"

namespace jix::slots {

// The live game dashboard of the dock's live page: it only shows its state and hands its two
// buttons to the page.
class JixLiveGameVisuals : public Gtk::Box {
 public:
  // openHistory runs when the latest-round button is clicked, openRadar when the radar button is
  // clicked; the scheduler is handed to the pulse widget.
  JixLiveGameVisuals(platform::Scheduler& scheduler, std::function<void()> openHistory,
                     std::function<void()> openRadar);
  void render(const JixLiveGameVisualsState& state, const JixSettledTraceState& trace);

 private:
  // One cell of the cycle strip: an icon beside a label.
  struct Step {
    Gtk::Box box{Gtk::Orientation::HORIZONTAL, 5};
    Gtk::Image icon;
    Gtk::Label label;
  };
  // One metric tile: icon, title and value stacked vertically.
  struct Tile {
    Gtk::Box box{Gtk::Orientation::VERTICAL, 7};
    Gtk::Image icon;
    Gtk::Label title;
    Gtk::Label value;
  };

  std::function<void()> openHistory_;
  std::function<void()> openRadar_;
  std::string tintClass_;

  Gtk::Box status_{Gtk::Orientation::HORIZONTAL, 8};
  JixDataPulseWidget pulse_;
  Gtk::Label title_;
  Gtk::Box statusSpacer_;
  Gtk::Image pause_;
  JixBadgeWidget mode_;
  Gtk::Box steps_{Gtk::Orientation::HORIZONTAL, 6};
  // Four cells, matching state.steps; render() pairs them by index.
  std::array<Step, 4> stepWidgets_;
  Gtk::Grid metrics_;
  // Tiles 0 to 2 hold balance, stake and net, in the order of state.metrics.
  std::array<Tile, 3> tiles_;
  JixSettledTrace trace_;
  // Records which metric layout is currently attached, so render() rearranges the grid only when
  // the flag changes.
  bool compactLayout_ = false;
  Gtk::Box pending_{Gtk::Orientation::VERTICAL, 4};
  Gtk::Box pendingRow_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Label pendingCost_;
  Gtk::Box pendingSpacer_;
  Gtk::Label pendingPayout_;
  Gtk::Label pendingNote_;
  Gtk::Label reviewWarning_;
  Gtk::Button latest_;
  Gtk::Box latestRow_{Gtk::Orientation::HORIZONTAL, 10};
  Gtk::Image latestIcon_;
  Gtk::Box latestText_{Gtk::Orientation::VERTICAL, 3};
  Gtk::Label latestTitle_;
  Gtk::Label latestDetail_;
  Gtk::Box latestSpacer_;
  Gtk::Label latestNet_;
  Gtk::Image latestChevron_;
  Gtk::Box candidate_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Box candidateRoomBox_{Gtk::Orientation::HORIZONTAL, 4};
  Gtk::Image candidateIcon_;
  Gtk::Label candidateRoom_;
  Gtk::Label candidateNote_;
  Gtk::Box candidateSpacer_;
  // The radar button shows the "scope" symbol; its accessible label is set in the constructor.
  JixIconButton openRadarButton_{"scope", {}};
};

}  // namespace jix::slots
