/*
 * Lays out a page header as a column of title and subtitle labels beside an emblem, built once in
 * the constructor. render refills and restyles those same children from a JixModuleHeader value,
 * so it can be called again whenever the header changes.
 */
#include "kit/jix_module_header_widget.hpp"

#include "gtk/widget_support.hpp"

namespace jix {

JixModuleHeaderWidget::JixModuleHeaderWidget() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 16) {
  title_.add_css_class("title");
  title_.set_xalign(0);
  title_.set_wrap(true);
  subtitle_.add_css_class("subtitle");
  subtitle_.set_xalign(0);
  subtitle_.set_wrap(true);
  texts_.append(title_);
  texts_.append(subtitle_);
  texts_.set_valign(Gtk::Align::CENTER);
  // The texts take the free width, which keeps the emblem at the trailing edge.
  texts_.set_hexpand(true);
  append(texts_);
  append(emblem_);
}

void JixModuleHeaderWidget::render(const JixModuleHeader& header) {
  std::vector<std::string> classes{"jix-module-header"};
  if (header.compact) classes.emplace_back("compact");
  gtk::setCssClasses(*this, classes);
  title_.set_text(header.title);
  subtitle_.set_text(header.subtitle);
  // A compact header hides the subtitle label but still sets its text, so turning compact off
  // shows it again at once.
  subtitle_.set_visible(header.showsSubtitle());
  emblem_.render({.icon = header.icon, .tint = header.tint, .size = header.emblemSize()});
}

}  // namespace jix
