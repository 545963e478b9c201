// The radar workbench over a session with fixture stores, in each of its four contents; each is
// also saved as a PNG in the build tree (screenshots/workbench-*.png) for a look.
#include "workspace/radar_workbench_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "app/browser_session_fixture.hpp"
#include "companion/page_view_support.hpp"

namespace jix {
namespace {

class RadarWorkbenchViewTest : public test::BrowserSessionTest {
 protected:
  RadarWorkbenchViewTest() {
    test::styleWindow(window_);
    workbench_ = std::make_unique<RadarWorkbench>(
        session(), scheduler_, [this] { ++openedGame_; },
        [this](std::string command) { commands_.push_back(std::move(command)); });
    window_.set_default_size(1000, 900);
    // As in the workspace, the page lies over the page area instead of sizing the window.
    pageArea_.add_overlay(*workbench_);
    window_.set_child(pageArea_);
    window_.present();
  }
  ~RadarWorkbenchViewTest() override {
    window_.unset_child();
    pageArea_.remove_overlay(*workbench_);
    workbench_.reset();
  }

  // Redraws, lets GTK lay the page out, then runs the redraws that the layout asked for (the
  // room scout panel's columns follow its width) and lays out again.
  void render() {
    workbench_->renderNow();
    for (int pass = 0; pass < 2; ++pass) {
      test::runMainLoop(150'000);
      scheduler_.runUntilIdle();
    }
  }
  Gtk::Widget* find(const std::string& name) { return test::findWidget(*workbench_, name); }
  std::string text(const std::string& name) { return test::labelText(find(name)); }
  std::vector<std::string> texts(const std::string& name) {
    Gtk::Widget* widget = find(name);
    return widget ? test::shownTexts(*widget) : std::vector<std::string>{"<none>"};
  }
  void click(const std::string& name) {
    test::clickUnder(*workbench_, name);
    render();
  }
  bool lit() { return find(RadarWorkbenchState::kDotId)->has_css_class("live"); }
  void shoot(const std::string& name) { test::saveScreenshot(window_, "workbench-" + name); }

  // A room event of the third slot game's scanner, read now.
  platform::json::Value roomEvent(const std::string& kind, platform::json::Value fields) const {
    platform::json::Value body{
        {"channel", "jix:mobile-rooms"}, {"nonce", kRoomNonce}, {"frameID", "rooms1"},        {"game", "sl2602"},
        {"version", "v0.0.63"},          {"kind", kind},        {"checkedAt", clock_.nowMs()}};
    body.update(fields);
    return body;
  }
  // A scan of rooms 1 to `total`, catalogued in full, of which `rooms` are read, each with a verified
  // 30-day figure of bet 100 and the given win.
  void scanRooms(std::int64_t total, const std::vector<std::pair<std::string, double>>& rooms) {
    auto& store = session().rooms();
    const auto take = [&](const platform::json::Value& body) {
      EXPECT_EQ(store.receiveRoomEvent(body, "https://slot-three.example", kRoomNonce),
                slots::RoomScoutVerdict::accepted)
          << body.dump();
    };
    std::vector<std::string> numbers;
    for (std::int64_t number = 1; number <= total; ++number) numbers.push_back(std::to_string(number));
    take(roomEvent("room-scan", {{"id", "s1"},
                                 {"state", "scanning"},
                                 {"total", total},
                                 {"read", static_cast<std::int64_t>(rooms.size())},
                                 {"failed", 0},
                                 {"catalogued", 0},
                                 {"catalogueComplete", false}}));
    // The catalogue comes in pages of at most 50 numbers.
    for (std::size_t offset = 0; offset < numbers.size(); offset += 50) {
      const std::size_t end = std::min(numbers.size(), offset + 50);
      take(roomEvent("room-catalogue",
                     {{"id", "s1"},
                      {"total", total},
                      {"offset", offset},
                      {"numbers", std::vector<std::string>(numbers.begin() + offset, numbers.begin() + end)},
                      {"done", end == numbers.size()}}));
    }
    for (const auto& [number, win] : rooms) {
      take(roomEvent(
          "room-detail",
          {{"scanId", "s1"},
           {"number", number},
           {"source", "authenticated-room-status"},
           {"today", {{"bet", 100}, {"win", 90}}},
           {"month", {{"bet", 100}, {"win", win}}},
           {"monthPeriod",
            {{"kind", "rolling-days"}, {"days", 30}, {"label", "近30天"}, {"source", "visible-provider-label"}}}}));
    }
  }

  // Nine tables of a T9 H5 reader showing table 7, each with a road of its own length, all open
  // for bets; true when the store took every message.
  bool feedBaccaratTables() {
    const std::string nonce(48, 'c');
    const std::string origin = "https://t9-h5-test.example";
    const test::BaccaratEvents events{clock_, nonce};
    const auto send = [&](platform::json::Value body) {
      body["h5"] = true;
      return session().baccarat().receive(body, origin, origin + "/", nonce, platform::web::FrameRef{});
    };
    bool taken = send(events.message("presence")) && send(events.heartbeat(7));
    const std::vector<std::string> pattern{"banker", "banker", "player", "banker", "player", "player", "banker"};
    for (std::int64_t table = 7; table <= 15 && taken; ++table) {
      std::vector<std::string> road;
      for (std::int64_t index = 0; index < 6 + 2 * (table - 7); ++index) {
        road.push_back(pattern[static_cast<std::size_t>(index + table) % pattern.size()]);
      }
      road.insert(road.end(), 4, "banker");
      taken = send(events.tableEvent(table, std::to_string(1000 + table), 101, std::nullopt, road));
    }
    return taken;
  }

  static inline const std::string kRoomNonce = std::string(48, 'b');
  std::unique_ptr<RadarWorkbench> workbench_;
  Gtk::Overlay pageArea_;
  Gtk::Window window_;
  int openedGame_ = 0;
  std::vector<std::string> commands_;
};

TEST_F(RadarWorkbenchViewTest, WithNothingDetectedItWaitsAndOffersTheGameSite) {
  render();
  EXPECT_EQ(workbench_->shownContent(), RadarWorkbenchContent::waiting);
  EXPECT_FALSE(lit());
  EXPECT_EQ(text(RadarWorkbenchState::kEyebrowId), "ROOM RADAR");
  EXPECT_EQ(text(RadarWorkbenchState::kTitleId), "把找房，交給 JIX。");
  EXPECT_EQ(text(RadarWorkbenchState::kSubtitleId), "在內建瀏覽器登入網站，開啟遊戲後自動辨識。");
  EXPECT_EQ(text(RadarWorkbenchState::kWaitingHeadlineId), "等待遊戲連線");
  EXPECT_EQ(texts(RadarWorkbenchState::kOpenGameId), std::vector<std::string>{"開啟遊戲網站"});
  shoot("waiting");
  click(RadarWorkbenchState::kWaitingButtonId);
  click(RadarWorkbenchState::kOpenGameId);
  EXPECT_EQ(openedGame_, 2);

  openGameWindow(test::kRsgGameUrl);
  render();
  EXPECT_EQ(text(RadarWorkbenchState::kWaitingHeadlineId), "正在辨識遊戲…");
  EXPECT_EQ(texts(RadarWorkbenchState::kOpenGameId), std::vector<std::string>{"回到遊戲"});
}

TEST_F(RadarWorkbenchViewTest, ALiveBaccaratGameGetsCountersAndThreeTabsOverThePanel) {
  access().setDetectedGame("T9-Baccarat");
  render();
  EXPECT_EQ(workbench_->shownContent(), RadarWorkbenchContent::baccarat);
  EXPECT_TRUE(lit());
  EXPECT_EQ(text(RadarWorkbenchState::kEyebrowId), "TABLE RADAR");
  EXPECT_EQ(texts(RadarWorkbenchState::kCountersId),
            (std::vector<std::string>{"已收到桌台", "0 桌", "公開觀察", "0 局", "目前跟隨", "—"}));
  EXPECT_EQ(texts(RadarWorkbenchState::kTabsId), (std::vector<std::string>{"多桌雷達", "機率分析", "開牌紀錄"}));
  EXPECT_TRUE(find("baccarat-workspace-tab-1")->has_css_class("prominent"));
  EXPECT_FALSE(find("baccarat-workspace-tab-3")->has_css_class("prominent"));
  EXPECT_NE(find("baccarat-multi-table-radar"), nullptr);
  shoot("baccarat");

  click("baccarat-workspace-tab-3");
  EXPECT_EQ(workbench_->baccaratPage(), 3);
  EXPECT_NE(find("baccarat-probability-analysis"), nullptr);
  click("baccarat-workspace-tab-3");
  EXPECT_EQ(workbench_->baccaratPage(), 3);
  EXPECT_TRUE(find("baccarat-workspace-tab-3")->has_css_class("prominent"));
  click("baccarat-workspace-tab-2");
  EXPECT_NE(find("baccarat-history"), nullptr);
}

// The radar's cards share the row's width between them at any window size, whether the three
// priority tables or all nine are shown, and the tabs stay above the panel's first row.
TEST_F(RadarWorkbenchViewTest, TheRadarCardsFillTheRowAtEveryWindowSize) {
  access().setDetectedGame("T9-Baccarat");
  ASSERT_TRUE(feedBaccaratTables());
  render();
  for (const auto& [width, height] : {std::pair{1040, 720}, std::pair{1440, 900}, std::pair{1920, 1080}}) {
    window_.set_default_size(width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (const bool all : {false, true}) {
      if (all) click(baccarat::BaccaratRadarPageState::kShowAllId);
      render();
      Gtk::Widget* grid = find("baccarat-radar-cards");
      ASSERT_NE(grid, nullptr) << size;
      // The panel scrolled down to its cards, as a player reads them.
      auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(grid->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
      ASSERT_NE(scroller, nullptr) << size;
      // Once more after a layout: a new page's adjustment learns its length only then.
      graphene_rect_t gridBounds;
      for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(gtk_widget_compute_bounds(grid->gobj(), find("baccarat-multi-table-radar")->gobj(), &gridBounds));
        scroller->get_vadjustment()->set_value(gridBounds.origin.y);
        test::runMainLoop(150'000);
      }
      shoot("baccarat-cards-" + std::string(all ? "all-" : "") + size);
      EXPECT_GE(grid->get_width(), width / 2) << size << ": the grid takes the page's width";
      int widest = 0;
      int cards = 0;
      int firstRowLeft = grid->get_width();
      int firstRowRight = 0;
      int firstRowTop = -1;
      for (Gtk::Widget* child = grid->get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        graphene_rect_t bounds;
        ASSERT_TRUE(gtk_widget_compute_bounds(child->gobj(), grid->gobj(), &bounds));
        if (firstRowTop < 0) firstRowTop = static_cast<int>(bounds.origin.y);
        if (static_cast<int>(bounds.origin.y) == firstRowTop) {
          firstRowLeft = std::min(firstRowLeft, static_cast<int>(bounds.origin.x));
          firstRowRight = std::max(firstRowRight, static_cast<int>(bounds.origin.x + bounds.size.width));
        }
        widest = std::max(widest, static_cast<int>(bounds.size.width));
        ++cards;
        // Each card's road ends at its newest result, however narrow the card.
        const std::function<void(Gtk::Widget&)> checkRoads = [&](Gtk::Widget& widget) {
          if (auto* road = dynamic_cast<Gtk::ScrolledWindow*>(&widget);
              road && road->has_css_class("jix-baccarat-road")) {
            const auto adjustment = road->get_hadjustment();
            EXPECT_DOUBLE_EQ(adjustment->get_value(), adjustment->get_upper() - adjustment->get_page_size())
                << size << " " << std::string(child->get_name());
            EXPECT_TRUE(test::drawsRowEnd(*road)) << size << " " << std::string(child->get_name());
          }
          for (Gtk::Widget* inner = widget.get_first_child(); inner != nullptr; inner = inner->get_next_sibling()) {
            checkRoads(*inner);
          }
        };
        checkRoads(*child);
      }
      ASSERT_EQ(cards, all ? 9 : 3) << size;
      EXPECT_GE(widest, 220) << size;
      EXPECT_LE(widest, 420) << size;
      // The first row leaves less than one card's room free, unless its cards are at their widest;
      // what is left is shared on both sides.
      const int free = grid->get_width() - (firstRowRight - firstRowLeft);
      if (widest < 420) {
        EXPECT_LT(free, 230) << size << ": the first row spans " << firstRowLeft << "-" << firstRowRight;
      }
      EXPECT_LE(std::abs(firstRowLeft - (grid->get_width() - firstRowRight)), 1) << size;
      // The page opens at its top, with the tabs above the panel rather than over it.
      Gtk::Widget* tabs = find(RadarWorkbenchState::kTabsId);
      Gtk::Widget* panel = find("baccarat-dock-content");
      ASSERT_NE(tabs, nullptr);
      ASSERT_NE(panel, nullptr);
      graphene_rect_t tabBounds;
      graphene_rect_t panelBounds;
      ASSERT_TRUE(gtk_widget_compute_bounds(tabs->gobj(), GTK_WIDGET(workbench_->gobj()), &tabBounds));
      ASSERT_TRUE(gtk_widget_compute_bounds(panel->gobj(), GTK_WIDGET(workbench_->gobj()), &panelBounds));
      EXPECT_LE(tabBounds.origin.y + tabBounds.size.height, panelBounds.origin.y) << size;
      EXPECT_LE(panelBounds.origin.y + panelBounds.size.height, static_cast<float>(window_.get_height()) + 1) << size;
      if (all) click(baccarat::BaccaratRadarPageState::kShowAllId);
    }
  }
}

TEST_F(RadarWorkbenchViewTest, AnRsgDisplayShowsTheThirtyDayReportAndTheNoAllRoomDataNotice) {
  openGameWindow(test::kRsgGameUrl);
  access().setDetectedGame("PowerOfThor");
  fillRoomStores();
  render();
  EXPECT_EQ(workbench_->shownContent(), RadarWorkbenchContent::rsgDisplay);
  EXPECT_EQ(text(RadarWorkbenchState::kTitleId), "雷神，自動留下每一輪。");
  EXPECT_NE(find("thor-local-30day-summary"), nullptr);
  EXPECT_EQ(texts(RadarWorkbenchState::kRsgNoticeId),
            (std::vector<std::string>{"全房近30天資料尚未提供", "目前來源只有近三日個人總結，沒有房號或全房統計。"}));
  shoot("rsg");
}

TEST_F(RadarWorkbenchViewTest, AScannedSlotGameShowsScanCountersAboveTheRoomScoutPanel) {
  access().setDetectedGame("sl2602");
  scanRooms(80, {{"1", 90}, {"2", 95}, {"3", 99}, {"4", 120}});
  session().rooms().setMaximumReturn("100");
  render();
  EXPECT_EQ(workbench_->shownContent(), RadarWorkbenchContent::roomScout);
  EXPECT_EQ(texts(RadarWorkbenchState::kCountersId),
            (std::vector<std::string>{"已讀房間", "4 / 80", "近30天資料", "4 房", "符合條件", "3 房"}));
  ASSERT_NE(find("room-scout"), nullptr);
  shoot("rooms");
  click("room-scan-pause");
  click("room-scan-refresh");
  EXPECT_EQ(commands_, (std::vector<std::string>{"pause", "refresh"}));
}

}  // namespace
}  // namespace jix
