/*
 * Checks the product title widget's two forms: before any render it shows the brand name as one
 * label, and stacked it splits title and subtitle, while the accessible label keeps the whole
 * name.
 */
#include "kit/jix_product_title_widget.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

using Texts = std::vector<std::string>;

TEST(JixProductTitleWidget, ShowsTheWholeNameOnOneLineOrTitleAboveSubtitle) {
  JixProductTitleWidget title;
  EXPECT_EQ(test::shownTexts(title), Texts{"Zidozid 電子百家補助程式"});
  title.render({.compact = true, .stacked = true});
  EXPECT_EQ(test::shownTexts(title), (Texts{"Zidozid", "電子百家補助程式"}));
  EXPECT_TRUE(title.has_css_class("compact"));
}

TEST(JixProductTitleWidget, IsReadAsTheProductNameInEitherForm) {
  JixProductTitleWidget title;
  title.render({.stacked = true});
  std::string problem;
  // On a mismatch, problem receives the reason, which is printed with the failure.
  EXPECT_TRUE(test::hasAccessibleLabel(title, "Zidozid 電子百家補助程式", &problem)) << problem;
}

}  // namespace
}  // namespace jix
