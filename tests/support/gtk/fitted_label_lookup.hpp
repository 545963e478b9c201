#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <gtkmm/widget.h>

#include <gtest/gtest.h>

#include "gtk/jix_fitted_label.hpp"

// Finding the one-line labels that shrink before they are cut, and checking how far they shrink.
namespace jix::test {

// The fitted label in `root` or below it whose text is `text` (any text when none is given), depth
// first; nullptr when there is none.
[[nodiscard]] JixFittedLabel* findFittedLabel(Gtk::Widget& root, std::optional<std::string_view> text = {});

// Whether `fitted` shrinks its text to exactly `minimumScale` and no further: in a width a little
// over that share of its natural width the whole text shows smaller, in a little less it ends in an
// ellipsis at that scale. The label is allocated directly and asked to lay out again afterwards.
[[nodiscard]] testing::AssertionResult shrinksDownTo(JixFittedLabel& fitted, double minimumScale);

// The fitted labels under `root` whose label carries the style class `cssClass`, in tree order.
[[nodiscard]] std::vector<JixFittedLabel*> fittedWithClass(Gtk::Widget& root, std::string_view cssClass);

// The width the text of `fitted` takes at its full size.
[[nodiscard]] int naturalTextWidth(JixFittedLabel& fitted);

// Lays `widget` out `width` points wide, at the height it asks for at that width.
void allocateWidth(Gtk::Widget& widget, int width);

// Whether `fitted` shrinks, uncut, once `view` is laid out so much narrower than its natural
// width that the text has a tenth less room than it needs: a text that is cut at once fails.
[[nodiscard]] testing::AssertionResult shrinksInsteadOfCutting(Gtk::Widget& view, JixFittedLabel& fitted);

}  // namespace jix::test
