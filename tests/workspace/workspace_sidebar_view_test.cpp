/*
 * Checks that WorkspaceSidebarView renders a SidebarState: a heading and page titles when wide,
 * and no text plus a compact class when compact. The chosen page's row carries the selected class,
 * and a row's click reports its page.
 */
#include "workspace/workspace_sidebar_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

// Builds the state a model would hand over. Rows follow kNavigationOrder, the width is 76 or 188,
// and selected is an index into kPages, not a position in the navigation order.
SidebarState sidebar(bool compact, int selected) {
  SidebarState state;
  state.compact = compact;
  state.showsHeading = !compact;
  state.width = compact ? 76 : 188;
  for (const int page : RootViewModel::kNavigationOrder) {
    const auto& entry = RootViewModel::kPages[static_cast<std::size_t>(page)];
    state.rows.push_back({page, std::string(entry.id), std::string(entry.title), std::string(entry.icon),
                          std::string(entry.shortcut), page == selected});
  }
  return state;
}

TEST(WorkspaceSidebarView, ShowsHeadingAndTitlesUnlessCompact) {
  std::vector<int> selected;
  WorkspaceSidebarView view([&](int page) { selected.push_back(page); });
  view.render(sidebar(false, 0));
  EXPECT_EQ(test::shownTexts(view),
            (std::vector<std::string>{"遊戲工作台", "選房雷達", "打法", "遊戲", "我的戰報", "設定"}));
  EXPECT_TRUE(test::findWidget(view, "radar-tab")->has_css_class("selected"));

  // Page index 1 is the browser tab, so its row becomes selected and the radar row loses the
  // class.
  view.render(sidebar(true, 1));
  EXPECT_TRUE(test::shownTexts(view).empty());
  EXPECT_TRUE(view.has_css_class("compact"));
  EXPECT_TRUE(test::findWidget(view, "browser-tab")->has_css_class("selected"));
  EXPECT_FALSE(test::findWidget(view, "radar-tab")->has_css_class("selected"));

  g_signal_emit_by_name(test::findWidget(view, "strategy-tab")->gobj(), "clicked");
  // The click reports the page index the strategy row carries, 4, not its place in the sidebar.
  EXPECT_EQ(selected, std::vector<int>{4});
}

}  // namespace
}  // namespace jix
