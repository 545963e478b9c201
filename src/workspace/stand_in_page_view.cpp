#include "workspace/stand_in_page_view.hpp"

#include <gtkmm/button.h>

#include "gtk/widget_support.hpp"
#include "workspace/look/jix_badge_widget.hpp"
#include "workspace/look/jix_button_styles_widget.hpp"
#include "workspace/look/jix_panel_widget.hpp"

namespace jix {

StandInPageView::StandInPageView(const StandInPageState& state, Perform perform)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0) {
  set_name(state.id);
  add_css_class("jix-page");
  add_css_class("jix-stand-in");
  set_hexpand(true);
  set_vexpand(true);

  auto* card = Gtk::make_managed<JixPanelWidget>(Gtk::Orientation::VERTICAL, 12);
  card->render({});
  card->set_margin(24);
  card->set_valign(Gtk::Align::START);
  append(*card);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
  content->set_margin(20);
  card->append(*content);

  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
  auto* title = Gtk::make_managed<Gtk::Label>(gtk::toUstring(state.title));
  title->add_css_class("title");
  title->set_xalign(0);
  heading->append(*title);
  auto* badge = Gtk::make_managed<JixBadgeWidget>();
  badge->render({.title = StandInPageState::kNotice, .tint = JixColourKey::gold});
  badge->set_valign(Gtk::Align::CENTER);
  heading->append(*badge);
  content->append(*heading);

  for (const std::string& detail : state.details) {
    auto* line = Gtk::make_managed<Gtk::Label>(gtk::toUstring(detail));
    line->add_css_class("jix-secondary");
    line->set_xalign(0);
    line->set_wrap(true);
    content->append(*line);
  }

  if (!state.actions.empty()) {
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    for (const StandInAction& action : state.actions) {
      auto* button = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
      button->set_label(gtk::toUstring(action.title));
      button->set_name(action.id);
      button->signal_clicked().connect([perform, id = action.id] { perform(id); });
      buttons->append(*button);
    }
    content->append(*buttons);
  }
}

}  // namespace jix
