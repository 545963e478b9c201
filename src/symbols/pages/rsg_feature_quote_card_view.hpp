#pragma once

#include <memory>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_panel_widget.hpp"
#include "symbols/pages/rsg_feature_quote_card.hpp"

namespace jix::symbols {

// The free-game prices the game shows: one tile per feature, free first.
class RsgFeatureQuoteCardView : public JixPanelWidget {
 public:
  RsgFeatureQuoteCardView();
  void render(const RsgFeatureQuoteCard& card);

 private:
  struct TileWidgets {
    Gtk::Box box{Gtk::Orientation::VERTICAL, 5};
    Gtk::Box top{Gtk::Orientation::HORIZONTAL, 4};
    Gtk::Label title;
    Gtk::Box spacer;
    Gtk::Image check;
    // One line: a long price shrinks to fit the tile before it is cut.
    JixFittedLabel price{0.6};
  };

  Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Image ticket_;
  Gtk::Label title_;
  Gtk::Box spacer_;
  Gtk::Label mode_;
  Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Label footnote_;
  std::vector<std::unique_ptr<TileWidgets>> tiles_;
};

}  // namespace jix::symbols
