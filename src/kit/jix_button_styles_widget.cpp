#include "kit/jix_button_styles_widget.hpp"

#include <string>
#include <vector>

#include <gtkmm/image.h>

#include "gtk/widget_support.hpp"

namespace jix {

JixActionButton::JixActionButton(const JixActionButtonStyle& style) {
  // The insensitive flag also changes when an ancestor is disabled, which the sensitive
  // property of the button itself would not tell.
  signal_state_flags_changed().connect([this](Gtk::StateFlags) { updateOpacity(); });
  setStyle(style);
}

void JixActionButton::setStyle(const JixActionButtonStyle& style) {
  style_ = style;
  // GTK marks a button by its content when the content is set ("text-button", "image-button");
  // a new style keeps that mark, or a restyled button would lose the padding of a fresh one.
  std::vector<std::string> classes = style.cssClasses();
  for (const char* content : {"text-button", "image-button"}) {
    if (has_css_class(content)) classes.emplace_back(content);
  }
  gtk::setCssClasses(*this, classes);
  updateOpacity();
}

void JixActionButton::updateOpacity() { set_opacity(style_.opacity(is_sensitive())); }

JixIconButton::JixIconButton(std::string_view symbol, const JixIconButtonStyle& style) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*image, symbol);
  set_child(*image);
  setStyle(style);
}

void JixIconButton::setStyle(const JixIconButtonStyle& style) { gtk::setCssClasses(*this, style.cssClasses()); }

}  // namespace jix
