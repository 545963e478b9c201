#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include "kit/jix_quick_start_steps_widget.hpp"
#include "platform/coalesced_redraw.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "radar/pages/cloud_radar_candidate_sheet_view.hpp"
#include "radar/pages/cloud_radar_page_controller.hpp"

namespace jix::radar {

// The workspace page of the cloud slot-room radar. It binds the page controller: every section is
// drawn from the page state and rebuilt only when its part of the state changed; the filter
// fields and pickers are made once, so typing keeps the keyboard focus. The room list is made
// once too and keeps one card per room, bound in place as the room's figures change, so a stream
// of updates neither rebuilds the page's largest part nor takes the focus from a card.
class CloudRadarView : public Gtk::ScrolledWindow {
 public:
  struct Services {
    CloudRadarPageCommands& commands;
    std::function<CloudRadarPageInputs()> read;
    platform::Scheduler& scheduler;
    // The stores whose changes the page follows.
    std::vector<platform::Signal<>*> changes;
  };

  CloudRadarView(Services services, CloudRadarPageController::Actions actions);
  ~CloudRadarView() override;
  CloudRadarView(const CloudRadarView&) = delete;
  CloudRadarView& operator=(const CloudRadarView&) = delete;

  // Something the page reads changed outside the observed stores (the browser's game window).
  void inputsChanged();
  // Draws the current state now instead of on the next turn.
  void renderNow();

  [[nodiscard]] CloudRadarPageController& controller() { return controller_; }
  // The confirmation sheet while it is shown.
  [[nodiscard]] Gtk::Window* candidateSheet() const;

 protected:
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  struct Field {
    Gtk::Box box{Gtk::Orientation::VERTICAL, 6};
    Gtk::Label title;
    Gtk::Entry entry;
  };

  void render();
  void renderControls(const CloudRadarRoomsState& rooms, bool compact);
  void renderSheet();
  void applyFocus();
  // How the compact filter panel moves as the controls are laid out anew: it slides in when the
  // user opens it and out when the user closes it; otherwise it is simply there or not.
  enum class PanelMotion { none, opening, closing };
  void arrangeControls(const CloudRadarFiltersState& filters, bool compact, PanelMotion motion);

  Gtk::Widget& strip(const CloudRadarStripState& state);
  Gtk::Widget& currentRoom(const CloudRadarCurrentRoomState& state);
  Gtk::Widget& heading(const CloudRadarHeadingState& state);
  Gtk::Widget& games(const std::vector<CloudRadarGameChoiceState>& games, bool compact);
  Gtk::Widget& summary(const CloudRadarSummaryState& state);
  Gtk::Widget& switchPanel(const CloudRadarSwitchPanelState& state);
  [[nodiscard]] std::optional<int> singleColumnWidth(double width, int columnMinimum) const;

  // The room list, kept from one render to the next with its cards.
  class RoomList;

  Services services_;
  CloudRadarPageController controller_;
  platform::CoalescedRedraw redraw_;
  std::vector<platform::Connection> connections_;
  platform::Connection controllerConnection_;
  platform::TimerHandle tick_;

  Gtk::Box content_{Gtk::Orientation::VERTICAL, 18};
  Gtk::Box stripSlot_, currentSlot_, backSlot_, headingSlot_, gamesSlot_, summarySlot_, switchSlot_;
  JixQuickStartStepsWidget quickStart_;
  Gtk::Box roomsSlot_{Gtk::Orientation::VERTICAL, 12};
  Gtk::Box freshSlot_, controlsSlot_{Gtk::Orientation::VERTICAL, 10}, listSlot_;
  RoomList* roomList_;

  std::array<Gtk::ToggleButton, 2> periods_;
  Gtk::DropDown sort_;
  std::array<Field, 3> fields_;
  bool syncing_ = false;

  double width_ = 0;
  bool compact_ = false;
  std::optional<CloudRadarPageState> shown_;
  std::optional<CloudRadarFiltersState> shownControls_;
  bool shownControlsCompact_ = false;
  std::optional<int> shownSingleColumn_;
  // The matching-room count the summary showed last.
  std::optional<double> shownMatched_;

  std::unique_ptr<CloudRadarCandidateSheet> sheet_;
};

}  // namespace jix::radar
