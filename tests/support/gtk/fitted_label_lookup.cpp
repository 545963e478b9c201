#include "support/gtk/fitted_label_lookup.hpp"

#include <cmath>
#include <string>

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
  fitted.label().measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  fitted.measure(Gtk::Orientation::VERTICAL, -1, minimum, height, ignored, ignored);
  const std::string text = fitted.label().get_text();
  // Two points either side of the minimum share, so that rounding to whole pixels cannot blur it.
  const auto fitIn = [&](double share) {
    fitted.size_allocate(Gtk::Allocation(0, 0, static_cast<int>(std::floor(natural * share)), height), -1);
    return fitted.fitted();
  };
  const JixFittedLabel::Fit above = fitIn(minimumScale + 0.04);
  const JixFittedLabel::Fit below = fitIn(minimumScale - 0.04);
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

}  // namespace jix::test
