/*
 * Tests CompanionCloudRoomsModel. It turns CompanionCloudRoomsFacts, the game currently in view
 * and an optional room-switch line into display state for the cloud rooms panel. The page helper
 * builds a loaded golden-seth page with 12 of 80 rooms matched and a 42-second recency, and each
 * case varies one fact from there. A separate recency function maps an optional age to an icon, an
 * attention flag and a title.
 */
#include "companion/companion_cloud_rooms_model.hpp"

#include <gtest/gtest.h>

namespace jix::slots {
namespace {

// firstCheckedAt defaults to a set time. Passing nullopt models a page whose check time is
// unknown, which the table below expects to keep the count but drop the recency line.
CompanionCloudRoomsFacts page(std::optional<std::int64_t> firstCheckedAt = 1'700'000'000'000) {
  CompanionCloudRoomsFacts facts;
  facts.statusText = "資料已更新";
  facts.radarGame = "golden-seth";
  facts.hasPage = true;
  facts.matched = 12;
  facts.total = 80;
  facts.firstCheckedAt = firstCheckedAt;
  facts.recency = radar::CloudRadarRecency{.seconds = 42};
  return facts;
}

TEST(CompanionCloudRoomsModelTest, TheCountShowsOnlyForAPageOfTheGameInView) {
  struct Case {
    const char* name;
    CompanionCloudRoomsFacts facts;
    std::optional<std::string> game;
    bool count;
    bool recency;
  };
  auto noPage = page();
  noPage.hasPage = false;
  const Case cases[] = {
      {"the game in view", page(), "golden-seth", true, true},
      {"another game", page(), "egyptian-mythology", false, false},
      {"no game detected", page(), std::nullopt, false, false},
      {"before the first page", noPage, "golden-seth", false, false},
      {"a page without a check time", page(std::nullopt), "golden-seth", true, false},
  };
  for (const auto& c : cases) {
    // The third argument is the room-switch line; with nullopt, state.roomSwitch stays empty, as
    // the next test's first half confirms.
    const auto state = CompanionCloudRoomsModel::state(c.facts, c.game, std::nullopt);
    EXPECT_EQ(state.matched.has_value(), c.count) << c.name;
    EXPECT_EQ(state.recency.has_value(), c.recency) << c.name;
    if (c.count) {
      EXPECT_EQ(*state.matched, "12") << c.name;
      EXPECT_EQ(state.countCaption, "房符合 · 共 80 房") << c.name;
    }
  }
}

TEST(CompanionCloudRoomsModelTest, StatusNoticeAndSwitchLines) {
  auto facts = page();
  auto state = CompanionCloudRoomsModel::state(facts, "golden-seth", std::nullopt);
  EXPECT_EQ(state.status, "資料已更新");
  EXPECT_FALSE(state.statusWarning);
  EXPECT_FALSE(state.notice);
  EXPECT_FALSE(state.roomSwitch);

  facts.warning = true;
  facts.loading = true;
  facts.notice = "雲端暫時無法連線";
  // Warning, loading and notice are all set at once with a switch line, so one call checks that
  // each passes through to the state.
  state = CompanionCloudRoomsModel::state(facts, "golden-seth", "正在換到 18 號機");
  EXPECT_TRUE(state.statusWarning);
  EXPECT_TRUE(state.loading);
  EXPECT_EQ(state.notice, "雲端暫時無法連線");
  EXPECT_EQ(state.matched, "12");  // the last page's count stays beside the notice
  EXPECT_EQ(state.roomSwitch, "正在換到 18 號機");
}

TEST(CompanionCloudRoomsModelTest, TheRecencyLineNeedsAttentionWhenOldOrUnknown) {
  struct Case {
    std::optional<radar::CloudRadarRecency> recency;
    const char* icon;
    bool attention;
  };
  // 299 and 300 seconds bracket the attention threshold. An age of 300 seconds or more, or an
  // unknown age, gets the badge icon and needs attention.
  for (const Case& c : {Case{radar::CloudRadarRecency{.seconds = 299}, "clock", false},
                        Case{radar::CloudRadarRecency{.seconds = 300}, "clock.badge.exclamationmark", true},
                        Case{std::nullopt, "clock.badge.exclamationmark", true}}) {
    const auto line = CompanionCloudRoomsModel::recency(c.recency);
    EXPECT_EQ(line.icon, c.icon);
    EXPECT_EQ(line.attention, c.attention);
    EXPECT_EQ(line.title, c.recency ? "最早收集的房間：" + c.recency->text() : "資料時間待確認");
  }
}

}  // namespace
}  // namespace jix::slots
