#include "kit/jix_panel_widget.hpp"

#include "gtk/widget_support.hpp"

namespace jix {

JixPanelWidget::JixPanelWidget(Gtk::Orientation orientation, int spacing) : Gtk::Box(orientation, spacing) {
  // The content lies inside the rounded border.
  set_overflow(Gtk::Overflow::HIDDEN);
  render({});
}

void JixPanelWidget::render(const JixPanel& panel) { gtk::setCssClasses(*this, panel.cssClasses()); }

}  // namespace jix
