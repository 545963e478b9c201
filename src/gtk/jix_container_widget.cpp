#include "gtk/jix_container_widget.hpp"

namespace jix {

JixContainerWidget::JixContainerWidget() {
  disposing_ = signal_destroy().connect([this] { releaseChildren(); });
}

JixContainerWidget::~JixContainerWidget() {
  disposing_.disconnect();
  releaseChildren();
}

void JixContainerWidget::releaseChildren() {
  // Gone already when GTK disposed of it first.
  if (gobj() == nullptr) return;
  while (Gtk::Widget* child = get_first_child()) child->unparent();
}

}  // namespace jix
