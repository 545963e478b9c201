/*
 * Tests the small status models of the radar page: the banner with its read button, tone and
 * notice; the recency badge in its room, confirmation and overview contexts; and the fresh-sort
 * button. Each make takes a store reading or a single value and returns plain fields, so the tests
 * compare those fields directly. Ready store readings come from the shared page fixture.
 */
#include "radar/pages/cloud_radar_status_model.hpp"

#include <gtest/gtest.h>

#include "radar/pages/cloud_radar_page_fixture.hpp"

namespace jix::radar {
namespace {

using Context = CloudRadarRecencyBadgeState::Context;

TEST(CloudRadarStatusBanner, NamesTheReadButtonAfterTheReadState) {
  CloudRadarStoreReading store;
  store.statusText = "按下讀取，開始找房";
  // Before any request, the button offers a first read, is enabled, and the tone stays soft
  // without a pulse.
  auto banner = CloudRadarStatusBannerState::make(store, false);
  EXPECT_EQ(banner.buttonTitle, "讀取所有房間");
  EXPECT_TRUE(banner.buttonEnabled);
  EXPECT_EQ(banner.statusTone, RadarTone::soft);
  EXPECT_FALSE(banner.pulseActive);

  // After a request, the same button is labelled for accessibility as a refresh.
  store.hasRequestedRooms = true;
  EXPECT_EQ(CloudRadarStatusBannerState::make(store, false).buttonAccessibilityLabel, "重新整理房間資料");

  // Loading disables the button and shows the loading title with a rotating symbol.
  store.loading = true;
  banner = CloudRadarStatusBannerState::make(store, false);
  EXPECT_EQ(banner.buttonTitle, "讀取中");
  EXPECT_EQ(banner.buttonSymbol, "arrow.triangle.2.circlepath");
  EXPECT_FALSE(banner.buttonEnabled);
}

TEST(CloudRadarStatusBanner, ExplainsANoticeBeforeAnExpiredPage) {
  auto store = test::readyInputs().store;
  // An expired page with no notice shows the expiry and turns the tone orange.
  store.displayState = CloudRadarDisplayState::expired;
  auto banner = CloudRadarStatusBannerState::make(store, true);
  EXPECT_TRUE(banner.showsExpired);
  EXPECT_FALSE(banner.notice);
  EXPECT_EQ(banner.statusTone, RadarTone::orange);

  // A notice takes precedence over the expiry. With rooms on the page, the follow-up points to the
  // earlier data.
  store.notice = "雲端暫時無法更新。";
  banner = CloudRadarStatusBannerState::make(store, true);
  EXPECT_FALSE(banner.showsExpired);
  EXPECT_EQ(banner.notice, "雲端暫時無法更新。");
  EXPECT_EQ(banner.noticeFollowUp, "可先查看上次資料，更新恢復後再確認換機。");

  // With an empty page, or no page at all, there is nothing to browse, so the follow-up promises
  // automatic recovery instead.
  store.page = test::emptyPage();
  EXPECT_EQ(CloudRadarStatusBannerState::make(store, true).noticeFollowUp, "恢復後會自動更新。");
  store.page.reset();
  EXPECT_EQ(CloudRadarStatusBannerState::make(store, true).noticeFollowUp, "恢復後會自動更新。");
}

// Without a credential nothing comes back by itself: the line under the notice says what brings
// the rooms instead of promising an automatic recovery.
TEST(CloudRadarStatusBanner, AMissingCredentialPromisesNoRecoveryOfItsOwn) {
  CloudRadarStoreReading store;
  store.hasRequestedRooms = true;
  store.displayState = CloudRadarDisplayState::unavailable;
  store.statusText = std::string(CloudRadarStore::kCredentialNeededStatus);
  store.notice = std::string(CloudRadarStore::kCredentialMissingNotice);
  // credentialNeeded selects the credential follow-up in place of the recovery line used when no
  // credential is involved.
  store.credentialNeeded = true;
  const auto banner = CloudRadarStatusBannerState::make(store, false);
  EXPECT_EQ(banner.statusText, CloudRadarStore::kCredentialNeededStatus);
  EXPECT_EQ(banner.notice, CloudRadarStore::kCredentialMissingNotice);
  EXPECT_EQ(banner.noticeFollowUp, CloudRadarStore::kCredentialNeededFollowUp);
}

TEST(CloudRadarStatusBanner, ADelayedReadyRadarWarns) {
  auto store = test::readyInputs().store;
  // The ready fixture pulses; a delayed progress stops the pulse and turns the tone orange.
  EXPECT_TRUE(CloudRadarStatusBannerState::make(store, false).pulseActive);
  store.progressDelayed = true;
  const auto banner = CloudRadarStatusBannerState::make(store, false);
  EXPECT_FALSE(banner.pulseActive);
  EXPECT_EQ(banner.statusTone, RadarTone::orange);
}

TEST(CloudRadarRecencyBadge, FlagsOldAndUnknownAges) {
  struct Row {
    const char* name;
    std::optional<CloudRadarRecency> recency;
    Context context;
    const char* title;
    const char* symbol;
    RadarTone tone;
    int size;
    bool note;
  };
  // Minutes are counted whole: 299 s shows 4 minutes and 200 s shows 3. From 300 s on, or with no
  // age at all, the badge turns orange with the warning clock. The confirmation context draws at
  // 15 instead of 14 and adds a note.
  const Row rows[] = {
      {"299 s in a room", CloudRadarRecency{299}, Context::room, "資料更新：4 分鐘前", "clock", RadarTone::secondary,
       14, false},
      {"300 s in a room", CloudRadarRecency{300}, Context::room, "資料更新：5 分鐘前", "clock.badge.exclamationmark",
       RadarTone::orange, 14, false},
      {"300 s in the confirmation", CloudRadarRecency{300}, Context::confirmation, "此房資料：5 分鐘前",
       "clock.badge.exclamationmark", RadarTone::orange, 15, true},
      {"fresh in the overview", CloudRadarRecency{200}, Context::overview, "最早收集的房間：3 分鐘前", "clock",
       RadarTone::secondary, 14, false},
      {"unknown in a room", std::nullopt, Context::room, "資料時間待確認", "clock.badge.exclamationmark",
       RadarTone::orange, 14, false},
      {"unknown in the confirmation", std::nullopt, Context::confirmation, "資料時間待確認",
       "clock.badge.exclamationmark", RadarTone::orange, 15, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto badge = CloudRadarRecencyBadgeState::make(row.recency, row.context);
    EXPECT_EQ(badge.title, row.title);
    EXPECT_EQ(badge.symbol, row.symbol);
    EXPECT_EQ(badge.tone, row.tone);
    EXPECT_EQ(badge.size, row.size);
    EXPECT_EQ(badge.note.has_value(), row.note);
    // The id is the context's raw value after a fixed prefix, matching the cloud-recency-overview
    // id checked in the page summary.
    EXPECT_EQ(badge.id, "cloud-recency-" + std::string(CloudRadarRecencyBadgeState::rawValue(row.context)));
  }
  EXPECT_EQ(CloudRadarRecencyBadgeState::context("confirmation"), Context::confirmation);
  // Raw values must match exactly; a capitalised one is rejected.
  EXPECT_FALSE(CloudRadarRecencyBadgeState::context("Room"));
}

TEST(CloudRadarFreshSortButton, StandsOutOnlyWhileFreshIsChosen) {
  // Any sort other than fresh gets the grey clock and an empty accessibility value.
  const auto other = CloudRadarFreshSortButtonState::make("high");
  EXPECT_FALSE(other.fresh);
  EXPECT_EQ(other.tint, JixColourKey::grey);
  EXPECT_EQ(other.symbol, "clock.arrow.circlepath");
  EXPECT_EQ(other.accessibilityValue, "");
  const auto fresh = CloudRadarFreshSortButtonState::make("fresh");
  EXPECT_TRUE(fresh.fresh);
  EXPECT_EQ(fresh.tint, JixColourKey::accent);
  EXPECT_EQ(fresh.symbol, "checkmark.circle.fill");
  EXPECT_EQ(fresh.accessibilityValue, "已選擇");
}

}  // namespace
}  // namespace jix::radar
