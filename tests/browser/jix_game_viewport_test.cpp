/*
 * Checks JixGameViewport, which decides the size a game page is laid out at and the scale it is
 * drawn with. configure passes the dock state, the workspace size and a full size, and layout
 * passes the host size and whether protection is on, returning the page size with its scale. While
 * the dock is expanded the page keeps a reference size and is scaled down into the host. After the
 * dock collapses it keeps doing so until the host is back near that size. Full sizes laid out
 * under protection are remembered per rounded workspace size, for at most eight workspaces.
 */
#include "browser/jix_game_viewport.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace jix {
namespace {

using Layout = JixGameViewport::Layout;

// Workspace size that keys the remembered full sizes in most tests below.
constexpr ViewSize kWorkspace{1600, 1000};

// A viewport whose dock was expanded while the game filled 1,200 × 800.
JixGameViewport expandedFrom(ViewSize full, ViewSize workspace = kWorkspace) {
  JixGameViewport viewport;
  // Laying out while collapsed records the full size for the workspace, and expanding afterwards
  // takes it as the reference.
  viewport.configure(false, workspace, full);
  viewport.layout(full, true);
  viewport.configure(true, workspace, full);
  return viewport;
}

TEST(JixGameViewport, ExpandedDockScalesTheFullSizeDownAndNeverUp) {
  auto viewport = expandedFrom({1200, 800});
  EXPECT_EQ(viewport.reference(), (ViewSize{1200, 800}));
  // 900/1200 and 600/800 both give 0.75, so the page keeps its 1,200 × 800 layout and is drawn at
  // that scale.
  EXPECT_EQ(viewport.layout({900, 600}, true), (Layout{{1200, 800}, 0.75}));
  // The ratios 1.25 and 1.125 would enlarge the page, so the scale is capped at 1.
  EXPECT_EQ(viewport.layout({1500, 900}, true), (Layout{{1200, 800}, 1}));
  // The smaller ratio wins so the whole page stays visible.
  EXPECT_EQ(viewport.layout({600, 800}, true), (Layout{{1200, 800}, 0.5}));
  // The smaller ratio, 1/1200 or about 0.00083, is below the floor, so the scale is held at 0.001.
  EXPECT_EQ(viewport.layout({1, 1}, true), (Layout{{1200, 800}, 0.001}));
  EXPECT_EQ(viewport.layout({0, 600}, true), (Layout{{0, 600}, 1})) << "an empty host is passed through";
}

TEST(JixGameViewport, CollapsedDockRestoresUntilTheHostIsBackToFullSize) {
  auto viewport = expandedFrom({1200, 800});
  viewport.layout({900, 600}, true);
  // Collapsing while the host is still 900 × 600 leaves the viewport restoring toward the 1,200 ×
  // 800 reference.
  viewport.configure(false, kWorkspace, {900, 600});
  EXPECT_TRUE(viewport.restoring());
  // 1140/1200 and 760/800 are both 0.95; the host is still 60 points too narrow, so the page stays
  // scaled.
  EXPECT_EQ(viewport.layout({1140, 760}, true), (Layout{{1200, 800}, 0.95}));
  // Within one point of the width and at least the height less one point: restored.
  EXPECT_EQ(viewport.layout({1199.5, 799.2}, true), (Layout{{1199.5, 799.2}, 1}));
  EXPECT_FALSE(viewport.restoring());
  EXPECT_EQ(viewport.layout({1000, 700}, true), (Layout{{1000, 700}, 1})) << "normal again: follows the host";
}

TEST(JixGameViewport, WithoutProtectionTheHostSizeIsUsedAtScaleOne) {
  JixGameViewport viewport;
  viewport.configure(true, kWorkspace, {1200, 800});
  // With protection off the host size is laid out directly, even while expanded.
  EXPECT_EQ(viewport.layout({900, 600}, false), (Layout{{900, 600}, 1}));
  EXPECT_EQ(viewport.reference(), (ViewSize{1200, 800})) << "an expanded dock keeps the reference";
  viewport.configure(false, kWorkspace, {900, 600});
  EXPECT_EQ(viewport.layout({900, 600}, false), (Layout{{900, 600}, 1}));
  // Collapsing replaces the reference with the full size given to configure.
  EXPECT_EQ(viewport.reference(), (ViewSize{900, 600}));
  EXPECT_FALSE(viewport.restoring());
}

TEST(JixGameViewport, WorkspaceResizeWhileExpandedMovesTheReference) {
  // Nothing remembered for the new workspace: shifted by the resize.
  auto shifted = expandedFrom({1200, 800});
  // The workspace shrank by 200 × 100, so 1,200 × 800 becomes 1,000 × 700; the 700 × 500 passed in
  // is not used.
  shifted.configure(true, {1400, 900}, {700, 500});
  EXPECT_EQ(shifted.reference(), (ViewSize{1000, 700}));
  // Shifted below one point: held at one.
  auto tiny = expandedFrom({1200, 800});
  // 1,200 − 1,400 and 800 − 900 are negative, so both sides are clamped to one.
  tiny.configure(true, {200, 100}, {100, 50});
  EXPECT_EQ(tiny.reference(), (ViewSize{1, 1}));

  // A full size remembered for the new workspace is used instead.
  JixGameViewport viewport;
  viewport.configure(false, {1400, 900}, {1100, 700});
  viewport.layout({1100, 700}, true);
  viewport.configure(false, kWorkspace, {1200, 800});
  viewport.layout({1200, 800}, true);
  viewport.configure(true, kWorkspace, {1200, 800});
  // Returning to 1,400 × 900 takes the remembered 1,100 × 700 instead of shifting 1,200 × 800 by
  // the resize.
  viewport.configure(true, {1400, 900}, {700, 500});
  EXPECT_EQ(viewport.reference(), (ViewSize{1100, 700}));

  // A resize while collapsed forgets the reference, or takes the host when the dock now opens.
  JixGameViewport collapsed;
  collapsed.configure(false, kWorkspace, {1200, 800});
  collapsed.layout({1200, 800}, true);
  // Opening the dock together with the resize takes the given 1,000 × 700 as the reference.
  collapsed.configure(true, {1400, 900}, {1000, 700});
  EXPECT_EQ(collapsed.reference(), (ViewSize{1000, 700}));
  EXPECT_FALSE(collapsed.restoring());
}

TEST(JixGameViewport, RemembersTheLargestFullSizeOfEachWorkspaceUpToEight) {
  JixGameViewport viewport;
  viewport.configure(false, kWorkspace, {1200, 800});
  viewport.layout({1200, 800}, true);
  viewport.layout({1000, 700}, true);
  EXPECT_EQ(viewport.rememberedSize(kWorkspace), (ViewSize{1200, 800})) << "a smaller size does not replace it";
  viewport.layout({700, 900}, true);
  EXPECT_EQ(viewport.rememberedSize(kWorkspace), (ViewSize{1200, 800})) << "the other orientation is not kept";
  // Keys round halves away from zero.
  EXPECT_EQ(viewport.rememberedSize({1599.5, 999.5}), (ViewSize{1200, 800}));

  // Eight more workspaces, 1,610 to 1,680 wide, make nine, so the first one recorded is dropped.
  for (int index = 1; index <= 8; ++index) {
    const ViewSize workspace{1600.0 + 10 * index, 1000};
    viewport.configure(false, workspace, {1200, 800});
    viewport.layout({1200, 800}, true);
  }
  EXPECT_EQ(viewport.rememberedSize(kWorkspace), std::nullopt) << "the ninth workspace drops the first";
  EXPECT_EQ(viewport.rememberedSize({1610, 1000}), (ViewSize{1200, 800}));
  EXPECT_EQ(viewport.rememberedSize({1680, 1000}), (ViewSize{1200, 800}));
}

TEST(JixGameViewport, UnusableWorkspaceSizesGetNoKey) {
  const double kInfinity = std::numeric_limits<double>::infinity();
  // Zero, negative, very large, infinite and NaN sides each yield no key, so nothing is remembered
  // for them.
  const ViewSize rows[] = {{0, 900}, {-5, 900}, {100000, 900}, {kInfinity, 900}, {1200, std::nan("")}};
  for (const auto& workspace : rows) {
    JixGameViewport viewport;
    viewport.configure(false, workspace, {1200, 800});
    viewport.layout({1200, 800}, true);
    EXPECT_EQ(viewport.rememberedSize(workspace), std::nullopt) << workspace.width << " x " << workspace.height;
  }
}

}  // namespace
}  // namespace jix
