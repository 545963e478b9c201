#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <gtkmm/widget.h>

#include "gtk/jix_fitted_label.hpp"

// Finding the one-line texts that shrink before they are cut, and giving them less room than
// they would like, for the tests of the views that show them.
namespace jix::test {

// The fitted texts under `root` whose label carries the style class `cssClass`, in tree order.
inline std::vector<JixFittedLabel*> fittedWithClass(Gtk::Widget& root, std::string_view cssClass) {
  std::vector<JixFittedLabel*> found;
  if (auto* fitted = dynamic_cast<JixFittedLabel*>(&root)) {
    if (fitted->label().has_css_class(Glib::ustring(std::string(cssClass)))) found.push_back(fitted);
    return found;
  }
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    for (JixFittedLabel* fitted : fittedWithClass(*child, cssClass)) found.push_back(fitted);
  }
  return found;
}

// The width the text of `fitted` takes at its full size.
inline int naturalTextWidth(JixFittedLabel& fitted) {
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  fitted.label().measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  return natural;
}

// Lays `widget` out `width` points wide, at the height it asks for at that width.
inline void allocateWidth(Gtk::Widget& widget, int width) {
  int minimum = 0;
  int height = 0;
  int ignored = 0;
  widget.measure(Gtk::Orientation::VERTICAL, width, minimum, height, ignored, ignored);
  widget.size_allocate(Gtk::Allocation(0, 0, width, height), -1);
}

// Whether `fitted` shrinks, uncut, once `view` is laid out so much narrower than its natural
// width that the text has a tenth less room than it needs: a text that is cut at once fails.
inline ::testing::AssertionResult shrinksInsteadOfCutting(Gtk::Widget& view, JixFittedLabel& fitted) {
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  view.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  allocateWidth(view, natural);
  const int text = naturalTextWidth(fitted);
  const int spare = fitted.get_width() - text;
  allocateWidth(view, natural - spare - text / 10);
  const JixFittedLabel::Fit fit = fitted.fitted();
  if (fitted.get_width() < text && fit.scale < 1 && !fit.ellipsized) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << fitted.label().get_text().raw() << "\" given " << fitted.get_width()
                                       << " of " << text << " drawn at scale " << fit.scale
                                       << (fit.ellipsized ? ", cut" : ", whole");
}

}  // namespace jix::test
