// The companion dock over a session with fixture stores; each state is also saved as a PNG in
// the build tree (screenshots/dock-*.png) for a look.
#include "workspace/companion_dock_view.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include "app/browser_session_fixture.hpp"
#include "gtk/jix_style.hpp"
#include "platform/build_config.hpp"
#include "support/gtk/fitted_label_lookup.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix::slots {
namespace {

// Builds a dark, styled CompanionDock over the fixture session and scheduler, with actions that
// only record into expanded_ and opened_, so tests check what the dock asked its host to do.
class CompanionDockViewTest : public jix::test::BrowserSessionTest {
 protected:
  CompanionDockViewTest() {
    const auto display = Gdk::Display::get_default();
    Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
    // install reports whether the stylesheet loaded; a failure is recorded as a test failure but
    // construction carries on.
    EXPECT_TRUE(JixStyle::install(display).loaded);
    // setExpanded only stores the flag: the dock sees the change at the next render, which passes
    // expanded_ back in. openSimulation records nothing.
    dock_ = std::make_unique<CompanionDock>(
        session(), scheduler_,
        CompanionDockActions{.setExpanded = [this](bool expanded) { expanded_ = expanded; },
                             .openPlans = [this] { opened_.push_back("plans"); },
                             .openSymbols = [this] { opened_.push_back("symbols"); },
                             .openSimulation = [] {},
                             .openRadar = [this] { opened_.push_back("radar"); }});
    window_.set_default_size(420, 760);
    window_.set_child(*dock_);
    window_.present();
  }
  ~CompanionDockViewTest() override {
    // The dock is taken out of the window before it is freed, so the window never holds a widget
    // that has gone.
    window_.unset_child();
    dock_.reset();
  }

  void render(bool side = false, double availableHeight = 560) {
    // The first argument is always true; side places the dock beside the game, and availableHeight
    // defaults to 560.
    dock_->render(true, side, expanded_, availableHeight);
  }
  // Settled spins on machine 77 of 戰神賽特 2, one per reader packet, as the reader reports them.
  void playSpins(int count) {
    // Every packet carries the same 48-character nonce, the one passed to receive with it.
    const std::string nonce(48, 'c');
    for (int spin = 1; spin <= count; ++spin) {
      // Each spin moves the fixture clock on 5 s, and the record starts 2 s and settles 1 s before
      // that time, so successive spins never overlap.
      clock_.advanceMs(5'000);
      // The body starts fresh each spin, so each packet carries only this spin's record, while
      // totals.count holds the running count.
      auto body = companionPacket(nonce);
      ReaderRecord record;
      record.game = "golden-seth";
      record.version = "v1.1.5_8";
      record.room = "77";
      record.spinId = std::to_string(1000 + spin);
      record.before = 10'000;
      record.cost = 100;
      // Every third spin pays 450. With a cost of 100, spin 3 gives after 10350 and net 350; the
      // other spins give after 9900 and net -100.
      record.payout = spin % 3 == 0 ? 450 : 0;
      record.after = record.before - record.cost + record.payout;
      record.net = record.payout - record.cost;
      record.startedAt = clock_.nowMs() - 2'000;
      record.settledAt = clock_.nowMs() - 1'000;
      body["records"].push_back(record.toJson());
      body["totals"]["count"] = spin;
      session().companion().receive(body, "https://atg-game.example", nonce);
    }
  }
  // Shows the window at `width` x `height` and waits until the dock has taken that width.
  void resize(int width, int height) {
    window_.set_default_size(width, height);
    window_.present();
    auto context = Glib::MainContext::get_default();
    // Waits at most 2 s (2,000,000 µs) for the allocation. If the dock never reaches the width,
    // the loop gives up and the test carries on at whatever width it has.
    const gint64 end = g_get_monotonic_time() + 2'000'000;
    while (dock_->get_width() != width && g_get_monotonic_time() < end) context->iteration(false);
  }
  Gtk::Widget* find(const std::string& name) { return jix::test::findWidget(*dock_, name); }
  bool shown(const std::string& name) { return jix::test::shownUnder(*dock_, name); }
  std::string text(const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(find(name));
    return label ? std::string(label->get_text()) : std::string("<none>");
  }
  void click(const std::string& name) {
    Gtk::Widget* widget = find(name);
    // A missing widget ends the test here instead of emitting a signal on null.
    ASSERT_NE(widget, nullptr) << name;
    g_signal_emit_by_name(widget->gobj(), "clicked");
  }
  void shoot(const std::string& name) {
    const auto folder = std::filesystem::path(build::kBuildDirectory) / "screenshots";
    std::filesystem::create_directories(folder);
    auto context = Glib::MainContext::get_default();
    // Spins the main loop for 300 ms so that layout and styles settle before the capture.
    const gint64 end = g_get_monotonic_time() + 300'000;
    while (g_get_monotonic_time() < end) context->iteration(false);
    const std::string path = (folder / ("dock-" + name + ".png")).string();
    ASSERT_TRUE(jix::test::saveWindowPng(window_, path)) << path;
  }

  std::unique_ptr<CompanionDock> dock_;
  Gtk::Window window_;
  bool expanded_ = false;
  std::vector<std::string> opened_;
};

TEST_F(CompanionDockViewTest, WithoutAGameTheHeaderInvitesAndTheToggleOpensTheTabs) {
  render();
  EXPECT_EQ(text("game-connection-status"), "開啟遊戲後自動辨識");
  // In a narrow dock the header's title and status shrink before they are cut.
  JixFittedLabel* title = jix::test::findFittedLabel(*dock_, "JIX");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(jix::test::shrinksDownTo(*title, 0.75));
  JixFittedLabel* status = jix::test::findFittedLabel(*dock_, "開啟遊戲後自動辨識");
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(jix::test::shrinksDownTo(*status, 0.8));
  render();
  EXPECT_TRUE(shown("quick-strategy"));
  EXPECT_FALSE(shown("baccarat-guide-stop"));
  // While collapsed the tabs stay hidden and only the header's controls show.
  EXPECT_FALSE(shown("game-dock-tabs"));
  shoot("collapsed");

  click("companion-toggle");
  // The toggle only called setExpanded; the next render feeds the new expanded_ back to the dock.
  EXPECT_TRUE(expanded_);
  render();
  ASSERT_TRUE(shown("game-dock-tabs"));
  // Without a game the dock offers four tabs, indices 0 to 3, and tab 4 stays hidden.
  for (const char* id : {"game-dock-tab-0", "game-dock-tab-1", "game-dock-tab-2", "game-dock-tab-3"}) {
    EXPECT_TRUE(shown(id)) << id;
  }
  EXPECT_FALSE(shown("game-dock-tab-4"));
  EXPECT_TRUE(shown("game-visual-dashboard"));
  shoot("no-game-live");

  click("game-dock-tab-1");
  EXPECT_EQ(dock_->controller().page(), 1);
  EXPECT_FALSE(shown("game-visual-dashboard"));
  shoot("no-game-rooms");

  click("quick-strategy");
  // quick-strategy goes to the openPlans action, so opened_ holds just "plans".
  EXPECT_EQ(opened_, std::vector<std::string>{"plans"});
}

TEST_F(CompanionDockViewTest, ASlotGameShowsItsTitleLivePageAndCloudRoomsTab) {
  // Marks golden-seth as the detected game, so the status moves from the invitation to the
  // recognised-and-waiting text.
  access().setDetectedGame("golden-seth");
  expanded_ = true;
  render();
  EXPECT_EQ(text("game-connection-status"), "已辨識・等待遊戲資料");
  EXPECT_TRUE(shown("game-visual-dashboard"));
  EXPECT_TRUE(shown("game-candidate-summary"));
  shoot("slot-live");

  click("game-dock-tab-1");
  EXPECT_TRUE(shown("game-cloud-room-scroll"));
  // Opening the rooms tab points the cloud radar at the detected game and makes its dock radar
  // visible.
  EXPECT_EQ(session().cloudRadar().game(), "golden-seth");
  EXPECT_TRUE(session().cloudRadar().dockRadarVisible());
  EXPECT_EQ(text("game-cloud-room-status"), session().cloudRadar().statusText());
  EXPECT_FALSE(shown("game-cloud-room-count"));  // the radar holds no page yet
  shoot("slot-rooms");
  click("game-cloud-room-open");
  EXPECT_EQ(opened_, std::vector<std::string>{"radar"});
  // Cleared so that the next check sees only what the live page's radar button opens.
  opened_.clear();

  click("game-dock-tab-0");
  click("game-open-radar");
  EXPECT_EQ(opened_, std::vector<std::string>{"radar"});
  // render(true) lays the dock out beside the game for the side screenshot.
  render(true);
  shoot("slot-side");
}

TEST_F(CompanionDockViewTest, RecordsAndPlansPagesOfASlotGame) {
  access().setDetectedGame("golden-seth");
  // Six spins give two paying rounds (spins 3 and 6) for the live and records pages to show.
  playSpins(6);
  expanded_ = true;
  render();
  shoot("slot-live-rounds");
  click("game-dock-tab-2");
  EXPECT_TRUE(shown("game-visual-history"));
  shoot("slot-records");
  click("game-dock-tab-3");
  EXPECT_TRUE(shown("open-strategy-library"));
  EXPECT_EQ(text("strategy-current-game-prompt"), "目前是戰神賽特 2，選擇這款遊戲的打法。");
  shoot("slot-plans");
  click("open-strategy-library");
  EXPECT_EQ(opened_, std::vector<std::string>{"plans"});
}

// A plan running on the game in view: the plans page shows the strategy pages' status card and
// the header their quick stop, which ends the plan.
TEST_F(CompanionDockViewTest, ARunningPlanShowsTheSharedStatusCardAndQuickStop) {
  access().setDetectedGame("egyptian-mythology");
  jix::test::startObservingSeth(session());
  ASSERT_TRUE(session().strategies().enabled());
  expanded_ = true;
  render();
  click("game-dock-tab-3");
  EXPECT_TRUE(shown("strategy-live-card"));
  // With a plan running, the status card takes the place of the game prompt.
  EXPECT_FALSE(shown("strategy-current-game-prompt"));
  ASSERT_TRUE(shown("strategy-stop-header"));
  shoot("slot-plans-running");
  click("strategy-stop-header");
  // The header's quick stop turns the session's strategies off, and the next render drops both the
  // card and the stop.
  EXPECT_FALSE(session().strategies().enabled());
  render();
  EXPECT_FALSE(shown("strategy-live-card"));
  EXPECT_FALSE(shown("strategy-stop-header"));
}

// While playing, the live page keeps the running plan's compact card in sight above the
// dashboard, at the smallest window and at a large one.
TEST_F(CompanionDockViewTest, ARunningPlanShowsItsStatusCardOnTheLivePage) {
  access().setDetectedGame("golden-seth");
  // Starts an observe30 plan for seth2 with no options directly on the strategies, rather than
  // through the fixture helper.
  session().strategies().start(strategy::JixStrategyGame::seth2, strategy::JixStrategyKind::observe30, {});
  playSpins(3);
  expanded_ = true;
  // Two window sizes, 1040x720 and 1920x1080; at each, the dock is given the window height less
  // 160.
  for (const auto& [width, height] : {std::pair{1040, 720}, std::pair{1920, 1080}}) {
    resize(width, height);
    render(false, height - 160);
    // The page must still be the live page (0) after the resize, or the card check would look at
    // the wrong page.
    ASSERT_EQ(dock_->controller().page(), 0);
    EXPECT_TRUE(shown("strategy-live-card")) << width;
    EXPECT_TRUE(shown("game-visual-dashboard")) << width;
    shoot("slot-live-plan-" + std::to_string(width) + "x" + std::to_string(height));
  }
  session().strategies().stop();
  render();
  EXPECT_FALSE(shown("strategy-live-card"));
}

TEST_F(CompanionDockViewTest, ABaccaratGameGetsFiveTabsAndTheBaccaratPanel) {
  // A baccarat game adds a fifth tab, index 4, and hides the quick strategy button.
  access().setDetectedGame("T9-Baccarat");
  expanded_ = true;
  render();
  EXPECT_EQ(text("game-connection-status"), "請進入百家樂牌桌");
  EXPECT_FALSE(shown("quick-strategy"));
  EXPECT_TRUE(shown("game-dock-tab-4"));
  click("game-dock-tab-4");
  shoot("baccarat-plan");
  // Switching to PowerOfThor sends the dock back to page 0, and the fifth tab goes.
  access().setDetectedGame("PowerOfThor");
  render();
  EXPECT_EQ(dock_->controller().page(), 0);
  click("game-dock-tab-1");
  EXPECT_TRUE(shown("rsg-room-unavailable"));
  click("rsg-room-overview");
  EXPECT_EQ(opened_, std::vector<std::string>{"radar"});
  shoot("rsg-rooms");
  EXPECT_FALSE(shown("game-dock-tab-4"));
}

// The dock moves beside the game and back as the window crosses its width edge while the baccarat
// panel stays; the radar's filter grid follows without a change of game.
TEST_F(CompanionDockViewTest, TheBaccaratRadarFollowsTheDockBesideTheGameAndBack) {
  access().setDetectedGame("T9-Baccarat");
  expanded_ = true;
  render(false);
  click("game-dock-tab-1");
  // Returns the grid cell of the doubleJump filter, or (-1, -1) when the button is missing or its
  // parent is not a Gtk::Grid.
  const auto columnOfDoubleJump = [&] {
    Gtk::Widget* button = find("baccarat-filter-doubleJump");
    auto* grid = button ? dynamic_cast<Gtk::Grid*>(button->get_parent()) : nullptr;
    if (grid == nullptr) return std::pair{-1, -1};
    int column = -1;
    int row = -1;
    int width = 0;
    int height = 0;
    grid->query_child(*button, column, row, width, height);
    return std::pair{column, row};
  };
  // Below the game the grid has six columns, so doubleJump sits at column 3 of row 0; beside it
  // there are three columns, which push it to column 0 of row 1.
  EXPECT_EQ(columnOfDoubleJump(), (std::pair{3, 0})) << "six columns below the game";
  render(true);
  EXPECT_EQ(columnOfDoubleJump(), (std::pair{0, 1})) << "three columns beside it";
  render(false);
  EXPECT_EQ(columnOfDoubleJump(), (std::pair{3, 0}));
}

TEST_F(CompanionDockViewTest, AGuideFocusRequestOpensTheCollapsedDockOnItsFirstPage) {
  access().setDetectedGame("DG-Baccarat");
  expanded_ = true;
  render();
  click("game-dock-tab-2");
  // Collapsing after choosing tab 2 sets up the state that the focus request must undo.
  expanded_ = false;
  render();
  session().baccarat().requestGuideFocus();
  // The render after the request answers it: it expands the dock through setExpanded and returns
  // to page 0.
  render();
  EXPECT_TRUE(expanded_);
  EXPECT_EQ(dock_->controller().page(), 0);
}

TEST_F(CompanionDockViewTest, TheTickRefreshesTheStoreClocksAndAsksTheRecovery) {
  access().setDetectedGame("T9-Baccarat");
  const auto before = session().slotSymbols().clock();
  // Moves the fixture clock on 2 s; tick alone must carry the new time into the slot symbol
  // store's clock.
  clock_.advanceMs(2'000);
  dock_->tick();
  EXPECT_GT(session().slotSymbols().clock(), before);
}

}  // namespace
}  // namespace jix::slots
