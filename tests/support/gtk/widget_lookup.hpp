#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/widget.h>

// Finding widgets and reading what they show, for the smoke tests of views.
namespace jix::test {

// The first widget named `name` in `root` or below it, depth first; nullptr when there is none.
[[nodiscard]] Gtk::Widget* findWidget(Gtk::Widget& root, std::string_view name);

// Whether the widget `name` under `root` is there and neither it nor a container up to `root` is
// hidden.
[[nodiscard]] bool shownUnder(Gtk::Widget& root, std::string_view name);

// The text of a label; empty for anything else (or no widget).
[[nodiscard]] std::string labelText(const Gtk::Widget* widget);

// The texts of the labels under `root` (itself included) that would be shown: the label and every
// widget between it and `root` are visible. In tree order.
[[nodiscard]] std::vector<std::string> shownTexts(Gtk::Widget& root);

// Whether one of the labels `shownTexts(root)` lists says exactly `text`.
[[nodiscard]] bool showsText(Gtk::Widget& root, std::string_view text);

// Every widget in the tree under `root` (itself included), level by level: two renders that kept
// their widgets give the same list.
[[nodiscard]] std::vector<Gtk::Widget*> widgetsUnder(Gtk::Widget& root);

// What the tree under `root` shows, one line per shown widget in tree order: its name, style
// classes and, for a label, its text. A view that binds a new state to the widgets it kept gives
// the same lines as one made for that state.
[[nodiscard]] std::vector<std::string> describeShown(Gtk::Widget& root);

// Whether the row that `scroller` holds is drawn with its last child wholly inside the scroller,
// where a player sees it. The adjustment's value alone does not say it: the row may have been
// placed at another. An empty row holds.
[[nodiscard]] bool drawsRowEnd(Gtk::ScrolledWindow& scroller);

// The height at which the last visible picture under `root` draws its image, kept in proportion
// inside the picture's allocation; 0 when no visible picture there shows one.
[[nodiscard]] double drawnPictureHeight(Gtk::Widget& root);

// Whether the widget's accessible label is exactly `label`; on a mismatch `problem` says what GTK
// holds instead.
[[nodiscard]] bool hasAccessibleLabel(Gtk::Widget& widget, std::string_view label, std::string* problem = nullptr);
// Whether the widget is hidden from assistive technologies.
[[nodiscard]] bool isHiddenFromAccessibility(Gtk::Widget& widget);

}  // namespace jix::test
