#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "companion/jix_settled_trace_widget.hpp"
#include "companion/jix_visual_round_history_model.hpp"

namespace jix::slots {

// The dock's records page: the notice of unresolved rounds, the trace and one card per round.
// The open card is the view's own state. The cards are bound to new rounds in place: a card is
// made only for a round more than the page showed, and an opened card makes only its details.
class JixVisualRoundHistory : public Gtk::Box {
 public:
  JixVisualRoundHistory();
  // The page asks for its state again after a card was opened or closed.
  void setSelectionChanged(std::function<void()> changed) { selectionChanged_ = std::move(changed); }
  [[nodiscard]] const std::optional<std::string>& selected() const { return selected_; }
  void render(const JixVisualRoundHistoryState& state, const JixSettledTraceState& trace);

  class Card;

 private:
  void toggle(const std::string& id);

  std::function<void()> selectionChanged_ = [] {};
  std::optional<std::string> selected_;
  std::optional<JixVisualRoundHistoryState> shown_;
  Gtk::Label incomplete_;
  Gtk::Box list_{Gtk::Orientation::VERTICAL, 12};
  JixSettledTrace traceAbove_;
  Gtk::Box cards_{Gtk::Orientation::VERTICAL, 12};
  std::vector<Card*> shownCards_;
  JixSettledTrace traceBelow_;
  Gtk::Label empty_;
};

}  // namespace jix::slots
