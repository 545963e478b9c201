#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include "companion/room_scout_panel_model.hpp"
#include "gtk/jix_first_fitting_arrangement.hpp"
#include "gtk/jix_keyed_children.hpp"
#include "platform/coalesced_redraw.hpp"
#include "platform/observable.hpp"

namespace jix::slots {

class RoomScoutStore;

// The room scout panel: the scan's status and controls, the list's period, sort and bounds, and
// the matching rooms as cards. Every control is one store operation, or one command text handed to
// `command`, which the embedding page connects to the room scanner.
class RoomScoutView : public Gtk::ScrolledWindow {
 public:
  RoomScoutView(RoomScoutStore& store, platform::Scheduler& scheduler, std::function<void(std::string)> command);
  ~RoomScoutView() override;
  RoomScoutView(const RoomScoutView&) = delete;
  RoomScoutView& operator=(const RoomScoutView&) = delete;

  // How many room cards are made before the list is scrolled to its end, and after each time.
  static constexpr std::size_t kCardBatch = 48;  // full rows of one, two or three columns

  // Redraws at once instead of on the next turn of the main loop.
  void renderNow();
  // Makes the next batch of cards, as scrolling to the end of the list does.
  void showMoreCards();
  [[nodiscard]] std::size_t builtCards() const;
  // Whether the last allocation left room for the three bound fields in one row.
  [[nodiscard]] bool boundsInRow() const { return bounds_.chosen() == 0; }

 protected:
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  void render();
  void renderCards(const RoomScoutPanelState& state, int columns);
  void sendCommand(bool pauseButton);

  // One room's card, kept while its room is listed.
  class Card;

  RoomScoutStore& store_;
  std::function<void(std::string)> command_;
  platform::CoalescedRedraw redraw_;
  platform::Connection storeConnection_;
  bool rendering_ = false;
  int width_ = -1;

  Gtk::Box content_{Gtk::Orientation::VERTICAL, 12};
  Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 4};
  Gtk::Box statusColumn_{Gtk::Orientation::VERTICAL, 3};
  Gtk::Label status_;
  Gtk::Label coverage_;
  Gtk::Button pause_;
  Gtk::Button refresh_;
  Gtk::Label thorEmpty_;
  Gtk::Box list_{Gtk::Orientation::VERTICAL, 12};
  Gtk::ProgressBar progress_;
  Gtk::Box period_{Gtk::Orientation::HORIZONTAL, 0};
  std::array<Gtk::ToggleButton, 3> periodButtons_;
  Gtk::Box sortRow_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::DropDown sort_;
  Gtk::Label matchCount_;
  // The three bound fields: in a row when all three fit at their natural widths, else stacked.
  JixFirstFittingArrangement bounds_{{{Gtk::Orientation::HORIZONTAL, 12}, {Gtk::Orientation::VERTICAL, 10}}};
  std::array<Gtk::Entry, 3> boundEntries_;
  Gtk::Grid grid_;
  Gtk::Label empty_;
  Gtk::Label footnote_;

  // The cards on the grid in the list's order, kept by room number, and the empty cells that
  // keep a short first row's columns at their share of the width.
  gtk::JixKeyedChildren<std::string, Card> cards_;
  std::vector<Gtk::Widget*> fillers_;
  // What the grid shows now, so that a tick that changed nothing touches no card.
  std::vector<RoomScoutCardState> shownCards_;
  int shownColumns_ = 0;
  std::size_t cardLimit_ = kCardBatch;
};

}  // namespace jix::slots
