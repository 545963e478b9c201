/*
 * Builds the card saying an RSG game has no room data. It is a blue panel with an icon-and-title
 * row and a wrapping detail line. Only when a callback is given does it add a full-width button
 * wired to that callback. The compact flag picks the spacing, the CSS class and the title style.
 */
#include "companion/rsg_room_unavailable_notice_view.hpp"

#include <gtkmm/box.h>
#include <gtkmm/image.h>

#include "gtk/widget_support.hpp"

namespace jix::slots {

RsgRoomUnavailableNotice::RsgRoomUnavailableNotice(bool compact, std::function<void()> openRadar)
    : JixPanelWidget(Gtk::Orientation::VERTICAL, compact ? 8 : 12) {
  set_name(kId);
  render({.tint = JixColourKey::blue, .highlighted = false});
  add_css_class(compact ? "jix-notice-compact" : "jix-notice");
  auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  titleRow->set_name(kTitleId);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*icon, "rectangle.stack.badge.minus");
  titleRow->append(*icon);
  title_.set_text(kTitle);
  title_.add_css_class(compact ? "subheadline" : "headline");
  // The compact title uses the smaller subheadline style, made bold to stay readable as a heading.
  if (compact) title_.add_css_class("bold");
  titleRow->append(title_);
  append(*titleRow);
  detail_.set_text(kDetail);
  detail_.add_css_class("subheadline");
  detail_.add_css_class("jix-secondary");
  detail_.set_xalign(0);
  detail_.set_wrap(true);
  append(detail_);
  // An empty callback leaves overview_ unparented and never shown. The radar content builds its
  // notice with {}, so the button is absent there.
  if (openRadar) {
    overview_.set_name(kOverviewId);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    auto* arrow = Gtk::make_managed<Gtk::Image>();
    gtk::setSymbol(*arrow, "arrow.up.right");
    content->append(*Gtk::make_managed<Gtk::Label>(kOverviewTitle));
    content->append(*arrow);
    content->set_halign(Gtk::Align::CENTER);
    overview_.set_child(*content);
    overview_.set_hexpand(true);
    overview_.set_size_request(-1, 44);
    // The callback is moved into the signal connection, so openRadar is empty after this line.
    overview_.signal_clicked().connect(std::move(openRadar));
    append(overview_);
  }
}

}  // namespace jix::slots
