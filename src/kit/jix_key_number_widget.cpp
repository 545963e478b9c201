#include "kit/jix_key_number_widget.hpp"

#include <cmath>

#include <pangomm/attrlist.h>

#include "gtk/widget_support.hpp"

namespace jix {

JixKeyNumberWidget::JixKeyNumberWidget() : Gtk::Box(Gtk::Orientation::VERTICAL, 5) {
  add_css_class("jix-key-number");
  set_hexpand(true);
  title_.add_css_class("title");
  title_.set_xalign(0);
  // A figure too wide for its column first shrinks, and only below its minimum is it cut.
  for (JixFittedLabel& value : value_) values_.add(value);
  values_.set_transition_type(Gtk::StackTransitionType::SLIDE_UP);
  values_.set_transition_duration(kTransitionMs);
  values_.set_visible_child(value_[shown_]);
  append(title_);
  append(values_);
  gtk::hideFromAccessibility(title_);
  gtk::hideFromAccessibility(values_);
}

void JixKeyNumberWidget::render(const JixKeyNumber& number) {
  title_.set_text(number.title);
  if (value_[shown_].label().get_text().raw() != number.value) {
    shown_ = 1 - shown_;
    value_[shown_].setText(number.value);
    // Nobody would see the slide on a page kept behind another; it would only redraw the window.
    values_.set_transition_type(gtk::seenOnScreen(*this) ? Gtk::StackTransitionType::SLIDE_UP
                                                         : Gtk::StackTransitionType::NONE);
    values_.set_visible_child(value_[shown_]);
  }
  // The caller picks the figure's size, so it is set on the text rather than in the style sheet.
  Pango::AttrList attributes;
  auto absoluteSize =
      Pango::Attribute::create_attr_size_absolute(static_cast<int>(std::lround(number.pointSize() * PANGO_SCALE)));
  attributes.insert(absoluteSize);
  for (JixFittedLabel& value : value_) {
    gtk::setCssClasses(value.label(), {"value", JixTheme::tintClass(number.tint)});
    value.label().set_attributes(attributes);
  }
  gtk::setAccessibleLabel(*this, number.accessibilityLabel());
}

}  // namespace jix
