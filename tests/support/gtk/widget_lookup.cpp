/*
 * Inspects GTK widget trees for view tests. It finds widgets by name, lists the texts and
 * descriptions of what is visible, measures where a row's end and a picture's image are drawn, and
 * queries accessibility through GTK's test API. The shown-only walks stop at any widget that is
 * invisible or that its parent hid, so nothing beneath it is listed.
 */
#include "support/gtk/widget_lookup.hpp"

#include <algorithm>

#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/picture.h>

namespace jix::test {
namespace {

void collectShownTexts(Gtk::Widget& widget, std::vector<std::string>& texts) {
  // A parent can hide a child without changing its own visibility: a stack does so with the
  // pages it does not show.
  if (!widget.get_visible() || !widget.get_child_visible()) return;
  if (const auto* label = dynamic_cast<const Gtk::Label*>(&widget)) texts.push_back(label->get_text());
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    collectShownTexts(*child, texts);
  }
}

void describeShownInto(Gtk::Widget& widget, std::vector<std::string>& lines) {
  if (!widget.get_visible() || !widget.get_child_visible()) return;
  std::string line = widget.get_name();
  // Each class is appended as " .name" and a label adds its text in quotes, so a widget named
  // title with class dim showing Hi gives `title .dim 'Hi'`.
  for (const auto& css : widget.get_css_classes()) line += " ." + css.raw();
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) line += " '" + label->get_text().raw() + "'";
  lines.push_back(line);
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    describeShownInto(*child, lines);
  }
}

// GTK's test API answers with a description of the mismatch, or nothing when the value matches.
bool checked(char* mismatch, std::string* problem) {
  if (mismatch == nullptr) return true;
  // With a null `problem`, the description is only freed.
  if (problem) *problem = mismatch;
  g_free(mismatch);
  return false;
}

}  // namespace

Gtk::Widget* findWidget(Gtk::Widget& root, std::string_view name) {
  // Compared as bytes: a name given by its length in bytes is not a count of characters.
  if (root.get_name().raw() == name) return &root;
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    if (Gtk::Widget* found = findWidget(*child, name)) return found;
  }
  return nullptr;
}

bool shownUnder(Gtk::Widget& root, std::string_view name) {
  // Unlike the shown-text walks, this loop checks only each widget's own visibility, not whether a
  // parent hid it as a child.
  for (Gtk::Widget* widget = findWidget(root, name); widget != nullptr; widget = widget->get_parent()) {
    if (!widget->get_visible()) return false;
    if (widget == &root) return true;
  }
  return false;
}

std::string labelText(const Gtk::Widget* widget) {
  const auto* label = dynamic_cast<const Gtk::Label*>(widget);
  return label ? std::string(label->get_text()) : std::string();
}

std::vector<std::string> shownTexts(Gtk::Widget& root) {
  std::vector<std::string> texts;
  collectShownTexts(root, texts);
  return texts;
}

bool showsText(Gtk::Widget& root, std::string_view text) {
  const std::vector<std::string> texts = shownTexts(root);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::vector<Gtk::Widget*> widgetsUnder(Gtk::Widget& root) {
  std::vector<Gtk::Widget*> widgets{&root};
  // The loop uses an index because push_back may reallocate, and the growing vector serves as the
  // breadth-first queue.
  for (std::size_t next = 0; next < widgets.size(); ++next) {
    for (Gtk::Widget* child = widgets[next]->get_first_child(); child != nullptr; child = child->get_next_sibling()) {
      widgets.push_back(child);
    }
  }
  return widgets;
}

std::vector<std::string> describeShown(Gtk::Widget& root) {
  std::vector<std::string> lines;
  describeShownInto(root, lines);
  return lines;
}

bool drawsRowEnd(Gtk::ScrolledWindow& scroller) {
  Gtk::Widget* viewport = scroller.get_child();
  // The expected shape is scroller, then viewport, then row, then children; any missing link
  // counts as an empty row.
  Gtk::Widget* row = viewport != nullptr ? viewport->get_first_child() : nullptr;
  Gtk::Widget* last = row != nullptr ? row->get_last_child() : nullptr;
  if (last == nullptr) return true;
  graphene_rect_t bounds;
  // When GTK cannot place the child relative to the scroller, the row end counts as not drawn.
  if (!gtk_widget_compute_bounds(last->gobj(), GTK_WIDGET(scroller.gobj()), &bounds)) return false;
  // A scroller 400 wide with a last child at x 350 of width 60 fails, because the child ends at
  // 410.
  return bounds.origin.x >= 0 && bounds.origin.x + bounds.size.width <= static_cast<float>(scroller.get_width());
}

double drawnPictureHeight(Gtk::Widget& root) {
  double height = 0;
  for (Gtk::Widget* widget : widgetsUnder(root)) {
    auto* picture = dynamic_cast<Gtk::Picture*>(widget);
    if (picture == nullptr || !picture->get_visible() || !picture->get_paintable()) continue;
    const double aspect = picture->get_paintable()->get_intrinsic_aspect_ratio();
    // Later pictures overwrite earlier ones. A 300×200 allocation with aspect 2 gives min(200,
    // 150) = 150, and an aspect of 0 keeps the full height.
    height =
        aspect > 0 ? std::min<double>(picture->get_height(), picture->get_width() / aspect) : picture->get_height();
  }
  return height;
}

bool hasAccessibleLabel(Gtk::Widget& widget, std::string_view label, std::string* problem) {
  const std::string expected(label);
  // The view is copied into a string because GTK needs a null-terminated value.
  return checked(gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                    expected.c_str()),
                 problem);
}

bool isHiddenFromAccessibility(Gtk::Widget& widget) {
  return checked(gtk_test_accessible_check_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE),
                 nullptr);
}

}  // namespace jix::test
