/*
 * Tests a container that holds several forms of one piece of content and shows only the first
 * whose natural width fits the width it is given, falling back to the last. The choice rule is
 * checked as a plain function over widths, then with real labels in a real window, whose
 * visibility must follow the choice. A last test checks that the forms are released while the
 * container is disposed.
 */
#include "gtk/jix_first_fitting_form.hpp"

#include <gtest/gtest.h>

#include <vector>

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

namespace jix {
namespace {

TEST(JixFirstFittingForm, ChoosesTheFirstNaturalWidthThatFitsElseTheLast) {
  struct Case {
    std::vector<int> widths;
    int width;
    std::size_t chosen;
  };
  // With widths 120, 80, 40, a width of 119 misses 120 but fits 80, so index 1; a width of 10 fits
  // none and takes the last, 2; with no forms the answer is 0.
  for (const Case& c : {Case{{120, 80, 40}, 200, 0}, Case{{120, 80, 40}, 120, 0}, Case{{120, 80, 40}, 119, 1},
                        Case{{120, 80, 40}, 40, 2}, Case{{120, 80, 40}, 10, 2}, Case{{}, 10, 0}}) {
    EXPECT_EQ(JixFirstFittingForm::choose(c.widths, c.width), c.chosen) << c.width;
  }
}

// The forms are measured with the real font: a window narrower than the long text shows the
// short one, a wide one the long one.
TEST(JixFirstFittingForm, ShowsTheFormThatFitsTheWidthItIsGiven) {
  Gtk::Label wide("局號 #1234567890123456789012345678901234567890");
  Gtk::Label narrow("#1234");
  int minimum = 0;
  int wideNatural = 0;
  int ignored = 0;
  wide.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, wideNatural, ignored, ignored);

  for (const bool roomy : {true, false}) {
    JixFirstFittingForm forms;
    forms.set_hexpand(true);
    forms.addForm(wide);
    forms.addForm(narrow);
    Gtk::Box frame(Gtk::Orientation::HORIZONTAL, 0);
    frame.append(forms);
    Gtk::Window window;
    window.set_default_size(roomy ? wideNatural + 40 : wideNatural / 2, 100);
    window.set_child(frame);
    window.present();
    auto context = Glib::MainContext::get_default();
    // Runs the main loop for 200 ms so the window is mapped and the container allocated before its
    // choice is read.
    const gint64 end = g_get_monotonic_time() + 200'000;
    while (g_get_monotonic_time() < end) context->iteration(false);
    EXPECT_EQ(forms.chosen(), roomy ? 0U : 1U) << roomy;
    EXPECT_EQ(wide.get_child_visible(), roomy);
    EXPECT_EQ(narrow.get_child_visible(), !roomy);
    window.unset_child();
    // The labels are reused on the next pass, so they leave this container and the container
    // leaves the frame before the locals are destroyed.
    frame.remove(forms);
    forms.clearForms();
  }
}

// A managed container goes when its parent lets it go; its forms leave it while it is being
// disposed, before it is finalized, as GTK asks of every container.
TEST(JixFirstFittingForm, ReleasesItsFormsWhenItsParentDropsIt) {
  struct Seen {
    bool containerGone = false;
    bool leftInTime = false;
  } seen;
  auto* form = Gtk::make_managed<Gtk::Label>("#1234");
  // The extra reference keeps the label alive after its managed container is finalized; it is
  // dropped at the end.
  g_object_ref(form->gobj());
  {
    Gtk::Box frame(Gtk::Orientation::HORIZONTAL, 0);
    auto* forms = Gtk::make_managed<JixFirstFittingForm>();
    forms->addForm(*form);
    frame.append(*forms);
    g_object_weak_ref(
        G_OBJECT(forms->gobj()), [](gpointer data, GObject*) { static_cast<Seen*>(data)->containerGone = true; },
        &seen);
    g_signal_connect(form->gobj(), "notify::parent", G_CALLBACK(+[](GObject* label, GParamSpec*, gpointer data) {
                       auto* s = static_cast<Seen*>(data);
                       if (gtk_widget_get_parent(GTK_WIDGET(label)) == nullptr && !s->containerGone)
                         s->leftInTime = true;
                     }),
                     &seen);
    // The frame owned the managed container, so removing it ends the container's life here.
    frame.remove(*forms);
  }
  EXPECT_TRUE(seen.containerGone);
  EXPECT_TRUE(seen.leftInTime);
  g_signal_handlers_disconnect_matched(form->gobj(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &seen);
  g_object_unref(form->gobj());
}

}  // namespace
}  // namespace jix
