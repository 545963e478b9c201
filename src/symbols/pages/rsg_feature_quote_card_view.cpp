/*
 * A panel widget that shows the free-game price card. The constructor builds the fixed header and
 * footnote once. render fills the row of tiles from each RsgFeatureQuoteCard and reuses tile
 * widgets across calls, adding or removing only the difference in count. A repeated render with
 * the same number of tiles therefore only updates text, styles and the selected state.
 */
#include "symbols/pages/rsg_feature_quote_card_view.hpp"

#include "gtk/widget_support.hpp"
#include "symbols/pages/slot_symbol_style_view.hpp"

namespace jix::symbols {

using view::styleLabel;
using view::Weight;

RsgFeatureQuoteCardView::RsgFeatureQuoteCardView() : JixPanelWidget(Gtk::Orientation::VERTICAL, 10) {
  view::installStyle(*this);
  set_name(std::string(RsgFeatureQuoteCard::kId));
  JixPanelWidget::render({JixColourKey::gold, false});
  set_margin(0);
  // All three children lose their margins first, and then only the card's outer edges get 12. The
  // gaps between rows come from the box spacing of 10.
  for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{&header_, &row_, &footnote_}) child->set_margin(0);
  header_.set_margin_top(12);
  header_.set_margin_start(12);
  header_.set_margin_end(12);
  row_.set_margin_start(12);
  row_.set_margin_end(12);
  footnote_.set_margin_start(12);
  footnote_.set_margin_bottom(12);
  gtk::setSymbol(ticket_, "ticket.fill");
  ticket_.add_css_class("jix-tint-gold");
  gtk::hideFromAccessibility(ticket_);
  title_.set_text(gtk::toUstring(RsgFeatureQuoteCard::kTitle));
  spacer_.set_hexpand(true);
  spacer_.set_size_request(4, -1);
  header_.append(ticket_);
  header_.append(title_);
  header_.append(spacer_);
  header_.append(mode_);
  row_.set_homogeneous(true);
  footnote_.set_text(gtk::toUstring(RsgFeatureQuoteCard::kFootnote));
  footnote_.add_css_class("caption");
  footnote_.add_css_class("jix-secondary");
  footnote_.set_xalign(0);
  append(header_);
  append(row_);
  append(footnote_);
}

void RsgFeatureQuoteCardView::render(const RsgFeatureQuoteCard& card) {
  styleLabel(title_, card.titleSize, Weight::bold);
  mode_.set_text(gtk::toUstring(card.modeLabel));
  styleLabel(mode_, 12, Weight::bold, &JixTheme::gold);
  // Surplus tiles are taken off the end of both the row and tiles_, so index i always refers to
  // the same tile in each.
  while (tiles_.size() > card.tiles.size()) {
    row_.remove(tiles_.back()->box);
    tiles_.pop_back();
  }
  while (tiles_.size() < card.tiles.size()) {
    auto tile = std::make_unique<TileWidgets>();
    tile->box.add_css_class("jix-symbol-tile");
    tile->box.set_hexpand(true);
    tile->spacer.set_hexpand(true);
    gtk::setSymbol(tile->check, "checkmark.circle.fill");
    tile->check.add_css_class("jix-tint-gold");
    gtk::setAccessibleLabel(tile->check, "已選");
    tile->top.append(tile->title);
    tile->top.append(tile->spacer);
    tile->top.append(tile->check);
    tile->box.append(tile->top);
    tile->box.append(tile->price);
    row_.append(tile->box);
    tiles_.push_back(std::move(tile));
  }
  for (std::size_t i = 0; i < card.tiles.size(); ++i) {
    const auto& model = card.tiles[i];
    auto& tile = *tiles_[i];
    tile.title.set_text(gtk::toUstring(model.title));
    styleLabel(tile.title, 13, Weight::semibold);
    tile.price.setText(model.price);
    styleLabel(tile.price.label(), card.priceSize, Weight::bold);
    tile.check.set_visible(model.selected);
    // The class is removed as well as added because a reused tile may still carry it from the
    // previous render.
    if (model.selected) {
      tile.box.add_css_class("selected");
    } else {
      tile.box.remove_css_class("selected");
    }
    // The whole tile reads as one item, for example "普通 123.45 已選" when selected.
    gtk::setAccessibleLabel(tile.box, model.title + " " + model.price + (model.selected ? " 已選" : ""));
  }
}

}  // namespace jix::symbols
