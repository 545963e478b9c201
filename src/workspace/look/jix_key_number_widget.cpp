#include "workspace/look/jix_key_number_widget.hpp"

#include <cmath>

#include <pangomm/attrlist.h>

#include "gtk/widget_support.hpp"

namespace jix {

JixKeyNumberWidget::JixKeyNumberWidget() : Gtk::Box(Gtk::Orientation::VERTICAL, 5) {
  add_css_class("jix-key-number");
  set_hexpand(true);
  title_.add_css_class("title");
  title_.set_xalign(0);
  value_.set_xalign(0);
  value_.set_ellipsize(Pango::EllipsizeMode::END);
  append(title_);
  append(value_);
  gtk::hideFromAccessibility(title_);
  gtk::hideFromAccessibility(value_);
}

void JixKeyNumberWidget::render(const JixKeyNumber& number) {
  title_.set_text(number.title);
  value_.set_text(number.value);
  gtk::setCssClasses(value_, {"value", JixTheme::tintClass(number.tint)});
  // The caller picks the figure's size, so it is set on the text rather than in the style sheet.
  Pango::AttrList attributes;
  auto absoluteSize =
      Pango::Attribute::create_attr_size_absolute(static_cast<int>(std::lround(number.pointSize() * PANGO_SCALE)));
  attributes.insert(absoluteSize);
  value_.set_attributes(attributes);
  gtk::setAccessibleLabel(*this, number.accessibilityLabel());
}

}  // namespace jix
