#include "gtk/jix_first_fitting_arrangement.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

void runMainLoop(gint64 microseconds) {
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + microseconds;
  while (g_get_monotonic_time() < end) context->iteration(false);
}

int naturalWidth(const Gtk::Widget& widget) {
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  return natural;
}

// Three children whose row needs their natural widths and the spacing between them: the row is
// taken at exactly that width and given up one point below it, whatever a fixed guess would say.
TEST(JixFirstFittingArrangement, LaysTheChildrenInARowOnlyWhenTheirNaturalWidthsFit) {
  std::array<Gtk::Label, 3> labels{Gtk::Label("返還率下限 % 返還率下限 %"), Gtk::Label("上限 %"),
                                   Gtk::Label("最低投注量 最低投注量 最低投注量")};
  int row = 2 * 12;
  for (auto& label : labels) row += naturalWidth(label);

  for (const int width : {row + 40, row, row - 1, row / 2}) {
    JixFirstFittingArrangement arrangement({{Gtk::Orientation::HORIZONTAL, 12}, {Gtk::Orientation::VERTICAL, 10}});
    for (auto& label : labels) {
      label.set_hexpand(true);
      arrangement.append(label);
    }
    Gtk::Window window;
    window.set_default_size(width, 300);
    Gtk::Box frame(Gtk::Orientation::VERTICAL, 0);
    frame.append(arrangement);
    window.set_child(frame);
    window.present();
    const gint64 end = g_get_monotonic_time() + 2'000'000;
    while (arrangement.get_width() != width && g_get_monotonic_time() < end) runMainLoop(10'000);
    runMainLoop(100'000);
    ASSERT_EQ(arrangement.get_width(), width);

    const bool inRow = width >= row;
    EXPECT_EQ(arrangement.chosen(), inRow ? 0U : 1U) << width;
    double x = 0;
    double y = 0;
    ASSERT_TRUE(labels[2].translate_coordinates(arrangement, 0, 0, x, y));
    if (inRow) {
      // Side by side, each at least as wide as it asks to be, the spare width shared out.
      EXPECT_EQ(y, 0) << width;
      for (auto& label : labels) EXPECT_GE(label.get_width(), naturalWidth(label)) << width;
      EXPECT_EQ(x + labels[2].get_width(), width) << width;
    } else {
      // Stacked, each the full width, 10 points apart.
      EXPECT_EQ(x, 0) << width;
      EXPECT_EQ(y, labels[0].get_height() + labels[1].get_height() + 20) << width;
      for (auto& label : labels) EXPECT_EQ(label.get_width(), width) << width;
    }
    window.unset_child();
  }
}

// The children exist once, whichever arrangement is on screen: a named field is found once, and
// what the user typed and where the focus is survive a change of arrangement.
TEST(JixFirstFittingArrangement, KeepsOneCopyOfEachChildAcrossArrangements) {
  Gtk::Entry first;
  Gtk::Entry second;
  first.set_name("bound-first");
  second.set_name("bound-second");
  JixFirstFittingArrangement arrangement({{Gtk::Orientation::HORIZONTAL, 12}, {Gtk::Orientation::VERTICAL, 10}});
  arrangement.append(first);
  arrangement.append(second);
  Gtk::Box frame(Gtk::Orientation::VERTICAL, 0);
  frame.append(arrangement);
  Gtk::Window window;
  const int row = naturalWidth(first) + 12 + naturalWidth(second);
  window.set_default_size(row + 20, 300);
  window.set_child(frame);
  window.present();
  runMainLoop(200'000);
  ASSERT_EQ(arrangement.chosen(), 0U);
  second.grab_focus();
  second.set_text("95");

  window.set_default_size(row / 2, 300);
  runMainLoop(300'000);
  ASSERT_EQ(arrangement.chosen(), 1U);
  EXPECT_EQ(test::findWidget(frame, "bound-second"), &second);
  EXPECT_EQ(second.get_text(), "95");
  Gtk::Widget* focus = window.get_focus();
  EXPECT_TRUE(focus != nullptr && (focus == &second || focus->is_ancestor(second)));
  window.unset_child();
}

// A managed arrangement dropped by its parent lets its children go before GTK finalizes it, so
// none is left behind in a container that no longer exists.
TEST(JixFirstFittingArrangement, ReleasesItsChildrenWhenItsParentDropsIt) {
  struct Seen {
    bool containerGone = false;
    bool leftInTime = false;
  } seen;
  auto* child = Gtk::make_managed<Gtk::Label>("#1234");
  g_object_ref(child->gobj());
  {
    Gtk::Box frame(Gtk::Orientation::HORIZONTAL, 0);
    auto* arrangement = Gtk::make_managed<JixFirstFittingArrangement>(
        std::vector<JixFirstFittingArrangement::Arrangement>{{Gtk::Orientation::HORIZONTAL, 8}});
    arrangement->append(*child);
    frame.append(*arrangement);
    g_object_weak_ref(
        G_OBJECT(arrangement->gobj()), [](gpointer data, GObject*) { static_cast<Seen*>(data)->containerGone = true; },
        &seen);
    g_signal_connect(child->gobj(), "notify::parent", G_CALLBACK(+[](GObject* label, GParamSpec*, gpointer data) {
                       auto* s = static_cast<Seen*>(data);
                       if (gtk_widget_get_parent(GTK_WIDGET(label)) == nullptr && !s->containerGone)
                         s->leftInTime = true;
                     }),
                     &seen);
    frame.remove(*arrangement);
  }
  EXPECT_TRUE(seen.containerGone);
  EXPECT_TRUE(seen.leftInTime);
  g_signal_handlers_disconnect_matched(child->gobj(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &seen);
  g_object_unref(child->gobj());
}

}  // namespace
}  // namespace jix
