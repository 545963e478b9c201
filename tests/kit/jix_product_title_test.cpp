/*
 * Checks the product title's CSS classes and how the brand's full name is built.
 */
#include "kit/jix_product_title.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/jix_brand.hpp"

namespace jix {
namespace {

using Classes = std::vector<std::string>;

TEST(JixProductTitle, CompactShrinksOnlyTheStackedForm) {
  // Compact alone changes nothing: its class appears only when the title is stacked, and then
  // after stacked.
  EXPECT_EQ((JixProductTitle{.compact = true, .stacked = false}.cssClasses()), JixProductTitle{}.cssClasses());
  EXPECT_EQ((JixProductTitle{.compact = false, .stacked = true}.cssClasses()),
            (Classes{"jix-product-title", "stacked"}));
  EXPECT_EQ((JixProductTitle{.compact = true, .stacked = true}.cssClasses()),
            (Classes{"jix-product-title", "stacked", "compact"}));
}

TEST(JixBrand, NameIsTitleBlankSubtitle) {
  // The full name must be the title, one space and then the subtitle.
  EXPECT_EQ(std::string(JixBrand::name), std::string(JixBrand::title) + " " + std::string(JixBrand::subtitle));
}

}  // namespace
}  // namespace jix
