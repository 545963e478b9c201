#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include "strategy/pages/strategy_layout_widget.hpp"

namespace jix::strategy {

// A title over a text field that reports every edit, laid out as `layout::amountField` lays it out,
// and kept across renders. A render hands the field the text its model holds: the field is left
// alone when it already shows it, which is always so while the user types, so the text, the
// cursor and the focus of a field being edited are never touched.
class StrategyAmountField : public Gtk::Box {
 public:
  StrategyAmountField(std::string_view title, std::string_view placeholder, std::string_view id,
                      std::function<void(std::string)> change, layout::Font titleFont = layout::Font::subheadline);
  // Shows `text`. A text set here is the model's own: it is not reported back as an edit.
  void bind(std::string_view text);
  [[nodiscard]] Gtk::Entry& entry() { return entry_; }

 private:
  Gtk::Entry entry_;
  sigc::connection changed_;
};

}  // namespace jix::strategy
