/*
 * Checks the header model without any widget: the compact flag hides the subtitle and changes the
 * emblem size from 72 to 52, while the title, subtitle and icon stay the same.
 */
#include "kit/jix_module_header.hpp"

#include <gtest/gtest.h>

namespace jix {
namespace {

TEST(JixModuleHeader, CompactHeaderDropsTheSubtitleAndUsesTheSmallEmblem) {
  const JixModuleHeader standard{.title = "t", .subtitle = "s", .icon = "i"};
  EXPECT_TRUE(standard.showsSubtitle());
  EXPECT_EQ(standard.emblemSize(), 72);

  const JixModuleHeader compact{.title = "t", .subtitle = "s", .icon = "i", .compact = true};
  EXPECT_FALSE(compact.showsSubtitle());
  EXPECT_EQ(compact.emblemSize(), 52);
}

}  // namespace
}  // namespace jix
