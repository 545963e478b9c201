/*
 * Shows the product name in two labels: the whole name on one line, or the title over the fixed
 * brand subtitle. Assistive technology reads the box as one element named after the product.
 * render picks the title text and the subtitle's visibility from the stacked flag.
 */
#include "kit/jix_product_title_widget.hpp"

#include "gtk/widget_support.hpp"
#include "kit/jix_brand.hpp"

namespace jix {

JixProductTitleWidget::JixProductTitleWidget() : Gtk::Box(Gtk::Orientation::VERTICAL, 2) {
  title_.add_css_class("title");
  title_.set_xalign(0);
  title_.set_ellipsize(Pango::EllipsizeMode::END);
  subtitle_.add_css_class("subtitle");
  subtitle_.set_xalign(0);
  subtitle_.set_text(gtk::toUstring(JixBrand::subtitle));
  append(title_);
  append(subtitle_);
  set_valign(Gtk::Align::CENTER);

  // Read as one element: the product's name.
  gtk::setAccessibleLabel(*this, JixBrand::name);
  gtk::hideFromAccessibility(title_);
  gtk::hideFromAccessibility(subtitle_);
  // An empty value gives the single-line form until the first real render.
  render({});
}

void JixProductTitleWidget::render(const JixProductTitle& title) {
  gtk::setCssClasses(*this, title.cssClasses());
  const std::string_view text = title.stacked ? JixBrand::title : JixBrand::name;
  title_.set_text(gtk::toUstring(text));
  subtitle_.set_visible(title.stacked);
}

}  // namespace jix
