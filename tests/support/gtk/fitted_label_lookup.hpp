#pragma once

#include <optional>
#include <string_view>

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

}  // namespace jix::test
