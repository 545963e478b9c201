/*
 * Finds JixFittedLabel widgets in GTK trees and checks how they shrink by calling measure and
 * size_allocate directly instead of going through a window's layout. Lookups recurse depth first
 * over first-child and next-sibling links. The checks measure natural widths, allocate a share of
 * them, and read the Fit the label reports right after each allocation.
 */
#include "support/gtk/fitted_label_lookup.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace jix::test {

JixFittedLabel* findFittedLabel(Gtk::Widget& root, std::optional<std::string_view> text) {
  if (auto* fitted = dynamic_cast<JixFittedLabel*>(&root);
      fitted && (!text || fitted->label().get_text().raw() == *text)) {
    return fitted;
  }
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    if (JixFittedLabel* found = findFittedLabel(*child, text)) return found;
  }
  return nullptr;
}

testing::AssertionResult shrinksDownTo(JixFittedLabel& fitted, double minimumScale) {
  int minimum = 0;
  int natural = 0;
  int height = 0;
  int ignored = 0;
  // The width comes from the inner label's text and the height from the fitted widget. `minimum`
  // is overwritten and never read.
  fitted.label().measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  fitted.measure(Gtk::Orientation::VERTICAL, -1, minimum, height, ignored, ignored);
  const std::string text = fitted.label().get_text();
  // Two points either side of the minimum share, so that rounding to whole pixels cannot blur it.
  const auto fitIn = [&](double share) {
    fitted.size_allocate(Gtk::Allocation(0, 0, static_cast<int>(std::floor(natural * share)), height), -1);
    return fitted.fitted();
  };
  // With minimumScale 0.5 and a natural width of 200, the label gets 108 then 92 points. Each Fit
  // is copied before the next allocation replaces it.
  const JixFittedLabel::Fit above = fitIn(minimumScale + 0.04);
  const JixFittedLabel::Fit below = fitIn(minimumScale - 0.04);
  // The test allocations bypassed the parent's layout, and queueing a resize lets the parent lay
  // the label out at its real width again.
  fitted.queue_resize();
  if (above.scale >= 1 || above.ellipsized) {
    return testing::AssertionFailure() << "\"" << text << "\" of width " << natural << " is cut or whole at "
                                       << minimumScale + 0.04 << " of it (scale " << above.scale << ")";
  }
  if (!below.ellipsized || std::abs(below.scale - minimumScale) > 1e-9) {
    return testing::AssertionFailure() << "\"" << text << "\" shrinks to " << below.scale << " instead of "
                                       << minimumScale << (below.ellipsized ? "" : " without an ellipsis");
  }
  return testing::AssertionSuccess();
}

std::vector<JixFittedLabel*> fittedWithClass(Gtk::Widget& root, std::string_view cssClass) {
  std::vector<JixFittedLabel*> found;
  // A fitted label ends its branch whether or not it matches, so fitted labels nested inside one
  // are never collected.
  if (auto* fitted = dynamic_cast<JixFittedLabel*>(&root)) {
    if (fitted->label().has_css_class(Glib::ustring(std::string(cssClass)))) found.push_back(fitted);
    return found;
  }
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    for (JixFittedLabel* fitted : fittedWithClass(*child, cssClass)) found.push_back(fitted);
  }
  return found;
}

int naturalTextWidth(JixFittedLabel& fitted) {
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  fitted.label().measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  return natural;
}

void allocateWidth(Gtk::Widget& widget, int width) {
  int minimum = 0;
  int height = 0;
  int ignored = 0;
  widget.measure(Gtk::Orientation::VERTICAL, width, minimum, height, ignored, ignored);
  widget.size_allocate(Gtk::Allocation(0, 0, width, height), -1);
}

::testing::AssertionResult shrinksInsteadOfCutting(Gtk::Widget& view, JixFittedLabel& fitted) {
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  view.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  allocateWidth(view, natural);
  const int text = naturalTextWidth(fitted);
  // Taking away the spare room and a tenth of the text leaves the text about ten percent short.
  // For example, view 300, label 220 and text 200 give a spare of 20 and a view 260 wide.
  const int spare = fitted.get_width() - text;
  allocateWidth(view, natural - spare - text / 10);
  const JixFittedLabel::Fit fit = fitted.fitted();
  // All three must hold: less room than the text, a smaller scale, and no ellipsis.
  if (fitted.get_width() < text && fit.scale < 1 && !fit.ellipsized) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << fitted.label().get_text().raw() << "\" given " << fitted.get_width()
                                       << " of " << text << " drawn at scale " << fit.scale
                                       << (fit.ellipsized ? ", cut" : ", whole");
}

}  // namespace jix::test
