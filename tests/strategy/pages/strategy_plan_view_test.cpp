// The strategy library page over a real strategy store under Xvfb: the named blocks for a slot and
// a baccarat game, typing into an amount field across redraws, and PNGs of the page's states in
// the build tree (screenshots/strategy-*.png) for a reviewer to look at.
#include "strategy/pages/strategy_plan_view.hpp"

#include <filesystem>
#include <memory>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "gtk/jix_style.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "strategy/pages/gods_war_plan_picker_view.hpp"
#include "strategy/pages/gods_war_signal_board_widget.hpp"
#include "strategy/pages/strategy_quick_stop_view.hpp"
#include "strategy/store/jix_gods_war_evaluator.hpp"
#include "strategy/store/jix_strategy_history.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/gtk/fitted_label_lookup.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix::strategy {
namespace {

// Member id under which the store, the history and the saved drafts are kept for every test here.
const std::string kOwner = "0123456789abcdef01234567";
// Start time of the fake clock in milliseconds. History entries are dated a minute or more before
// it.
constexpr std::int64_t kT0 = 1'700'000'000'000;

// Builds a finished history entry. Game and kind are stored as their raw text through rawValue,
// and netCents may be nullopt when a run has no net figure.
JixStrategyUse use(const std::string& id, JixStrategyGame game, JixStrategyKind kind, std::int64_t rounds,
                   std::optional<std::int64_t> net, std::int64_t endedAt) {
  JixStrategyUse u;
  u.id = id;
  u.game = std::string(rawValue(game));
  u.kind = std::string(rawValue(kind));
  u.rounds = rounds;
  u.netCents = net;
  u.endedAt = endedAt;
  u.completed = true;
  return u;
}

// One real strategy store over in-memory defaults, driven by a fake clock and a manual scheduler.
// The view under test reads the same store, defaults and window memory that the tests change
// directly. Each test builds the page with show() and advances it with turn().
class StrategyPlanViewTest : public ::testing::Test {
 protected:
  // A connected, ready context for thor1 in scope-1 that has a round ledger and is stamped with
  // the fake clock's current time.
  JixStrategyContext context(std::vector<JixStrategyRound> rounds) {
    JixStrategyContext result;
    result.game = JixStrategyGame::thor1;
    result.scope = "scope-1";
    result.receivedAt = clock_.nowMs();
    result.connected = true;
    result.ready = true;
    result.hasRoundLedger = true;
    result.rounds = std::move(rounds);
    return result;
  }

  // Two finished runs on the thunder god's first game, the usual plays the page recommends.
  void saveUsualPlays() {
    ASSERT_TRUE(JixStrategyHistory::save({use("00000000-0000-4000-8000-00000000000a", JixStrategyGame::thor1,
                                              JixStrategyKind::observe30, 30, -1'234, kT0 - 60'000),
                                          use("00000000-0000-4000-8000-00000000000b", JixStrategyGame::thor1,
                                              JixStrategyKind::bigWin, 12, std::nullopt, kT0 - 120'000)},
                                         kOwner, defaults_));
  }

  // A Gods-of-War signal plan watching the thunder god's mode, `rounds` rounds in.
  void runSignalPlan(int rounds) {
    // The empty sync right after start is the anchor. signalStart_ is taken after it, and the
    // rounds are stamped after signalStart_, so they come later than the anchor.
    ASSERT_TRUE(
        store_.start(JixStrategyGame::godsWar, JixStrategyKind::godsWarSignals, settings(JixGodsWarPreset::thorWatch)));
    store_.sync(signalContext({}), std::nullopt);  // the anchor
    signalStart_ = clock_.nowMs();
    syncSignalRounds(rounds);
  }

  // The plan's first `count` rounds in the thunder god's mode, none of them paying.
  void syncSignalRounds(int count) {
    // Each call rebuilds the list from round 1. Syncing 5 after 3 sends rounds 1 to 3 again with
    // the same ids and times, plus two new ones.
    std::vector<JixStrategyRound> rounds;
    for (int i = 1; i <= count; ++i) {
      // Ids g1..gN, both times at signalStart_ + i, in mode "thor", with 100 and 0 in the two
      // amount places.
      rounds.push_back({"g" + std::to_string(i), "scope-1", signalStart_ + i, signalStart_ + i, 100, 0, std::nullopt,
                        "thor", false});
    }
    // Advancing the clock gives each sync a later receivedAt than the one before.
    clock_.advanceMs(1'000);
    store_.sync(signalContext(std::move(rounds)), std::nullopt);
  }

  JixStrategyContext signalContext(std::vector<JixStrategyRound> rounds) {
    JixStrategyContext result = context(std::move(rounds));
    result.game = JixStrategyGame::godsWar;
    result.mode = "thor";
    return result;
  }

  // The dark theme preference is set before the style is installed, and the install must report
  // loaded, or every screenshot would be meaningless. Screenshots go to a folder in the build
  // tree.
  void SetUp() override {
    const auto display = Gdk::Display::get_default();
    ASSERT_TRUE(display);
    Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
    ASSERT_TRUE(JixStyle::install(display, platform::Resources(build::kSourceResourcesDirectory)).loaded);
    folder_ = std::filesystem::path(build::kBuildDirectory) / "screenshots";
    std::filesystem::create_directories(folder_);
  }

  // Detaches the view from the window before either is freed, then frees the view and then the
  // window. Because window_ is null after a reset, tests that call TearDown between cases can
  // still let the framework call it again.
  void TearDown() override {
    if (window_) {
      window_->unset_child();
      window_->hide();
    }
    view_.reset();
    window_.reset();
  }

  // The feeds callback returns a copy of feeds_ at each call, so later changes to feeds_ reach the
  // view. The sources come from the shipped resources, as configuredSources reads them in the
  // rules tests.
  std::unique_ptr<StrategyPlanView> makeView(const std::optional<std::string>& detected) {
    return std::make_unique<StrategyPlanView>(
        StrategyPlanView::Services{
            store_,
            defaults_,
            scheduler_,
            memory_,
            StrategyPlanRules::configuredSources(platform::Resources(build::kSourceResourcesDirectory)),
            [this] { return feeds_; },
            {}},
        detected, kOwner, false);
  }

  // The window is tall (1400) by default, so most tests see the whole page without scrolling.
  static std::unique_ptr<Gtk::Window> windowFor(StrategyPlanView& view, int width) {
    auto window = std::make_unique<Gtk::Window>();
    window->add_css_class("jix-window");
    window->set_default_size(width, 1400);
    window->set_child(view);
    window->present();
    return window;
  }

  // Switches the store to the owner before the view is made. The view gets `detected` directly and
  // also through feeds_, which is set before the first turn.
  void show(std::optional<std::string> detected, int width = 1100) {
    store_.switchMember(kOwner);
    view_ = makeView(detected);
    feeds_.detectedGame = detected;
    window_ = windowFor(*view_, width);
    turn();
  }

  // Each pass moves the manual scheduler 50 ms, so timed renders fire. It then spins the GTK main
  // loop without blocking for 150 ms of real time, so layout and drawing settle.
  void turn() {
    for (int i = 0; i < 3; ++i) {
      scheduler_.advanceMs(50);
      const gint64 end = g_get_monotonic_time() + 150'000;
      auto context = Glib::MainContext::get_default();
      while (g_get_monotonic_time() < end) context->iteration(false);
    }
  }

  // Turns the loop until `done` holds, for what a loaded machine may take more than one turn to
  // lay out; false when it never does.
  bool turnUntil(const std::function<bool()>& done) {
    // At most twenty turns. The final check reports whether `done` finally held.
    for (int i = 0; i < 20 && !done(); ++i) turn();
    return done();
  }

  Gtk::Widget* find(const std::string& name) { return test::findWidget(*window_, name); }

  // Emits "clicked" on the button directly instead of synthesising pointer input, then turns so
  // the page reacts.
  void click(const std::string& name) {
    auto* button = dynamic_cast<Gtk::Button*>(find(name));
    ASSERT_NE(button, nullptr) << name;
    g_signal_emit_by_name(button->gobj(), "clicked");
    turn();
  }

  // Writes strategy-<name>.png into the screenshots folder. More than 5000 bytes is taken as a
  // sign that something was drawn.
  void shoot(const std::string& name) {
    turn();
    const std::string path = (folder_ / ("strategy-" + name + ".png")).string();
    ASSERT_TRUE(test::saveWindowPng(*window_, path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 5'000u) << path;
  }

  // Declaration order matters: the scheduler and the store are built from the clock and defaults
  // declared above them.
  platform::FakeClock clock_{kT0};
  platform::ManualScheduler scheduler_{clock_};
  platform::MemoryDefaults defaults_;
  JixStrategyStore store_{defaults_, clock_};
  StrategyWindowMemory memory_;
  StrategyPageFeeds feeds_;
  std::unique_ptr<StrategyPlanView> view_;
  std::unique_ptr<Gtk::Window> window_;
  std::filesystem::path folder_;
  std::int64_t signalStart_ = 0;
};

// A slot game with no plan running shows the library's slot blocks and none of the baccarat ones.
// Starting the session guard replaces the history recommendation with the live card.
TEST_F(StrategyPlanViewTest, SlotGameShowsItsCardsAndStartsTheGuard) {
  show("egyptian-mythology");
  for (const char* id :
       {"jix-strategy-library", "strategy-game", "strategy-game-egyptian-mythology", "strategy-section",
        "strategy-history-recommendation", "strategy-game-capabilities", "slot-plan-ladder", "slot-plan-flatTail",
        "smart-guard-card", "strategy-room-preset", "strategy-card-observe30", "slot-tail-room-filter"}) {
    EXPECT_NE(find(id), nullptr) << id;
  }
  EXPECT_EQ(find("strategy-game-context"), nullptr);
  EXPECT_EQ(find("baccarat-pace-picker"), nullptr);
  const auto texts = test::shownTexts(*find("slot-plan-ladder"));
  // The ladder card's note carries the same 2050.00 that plannedTotal gives for default ladder
  // settings in the rules tests.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "照設定全部完成，預計投入 2050.00；未包含購買免費局。"), texts.end());
  shoot("seth1");

  click("strategy-start-sessionGuard");
  EXPECT_EQ(store_.kind(), JixStrategyKind::sessionGuard);
  EXPECT_NE(find("strategy-live-card"), nullptr);
  EXPECT_EQ(find("strategy-history-recommendation"), nullptr);
}

// The window is shrunk to 700 points and scrolled to the very bottom, so the start must scroll
// back up. The adjustment must end above zero, with the status card at the top rather than the
// page back at its start.
TEST_F(StrategyPlanViewTest, AcceptedStartScrollsTheStatusCardToTheTop) {
  show("egyptian-mythology", 1100);
  window_->set_default_size(1100, 700);
  turn();
  auto adjustment = view_->get_vadjustment();
  adjustment->set_value(adjustment->get_upper());
  turn();
  click("strategy-start-sessionGuard");
  double x = 0;
  double y = -1;
  // The viewport's coordinates are those of the visible area: the card's top is its top.
  EXPECT_TRUE(turnUntil([&] {
    // The card's top is measured in the coordinates of the view's child, and one point of slack
    // allows for rounding.
    return find("strategy-status")->translate_coordinates(*view_->get_child(), 0, 0, x, y) && std::abs(y) <= 1.0;
  })) << "the status card is at "
      << y;
  EXPECT_GT(adjustment->get_value(), 0);
}

// After a redraw, the field found by its name again must still hold the typed text and the
// keyboard focus, or sit inside the focused widget. The text must also reach the model's draft and
// the draft saved for this owner and game.
TEST_F(StrategyPlanViewTest, TypingAnAmountKeepsTheFieldFocusedAcrossRedraws) {
  show("egyptian-mythology");
  auto* entry = dynamic_cast<Gtk::Entry*>(find("slot-ladder-base"));
  ASSERT_NE(entry, nullptr);
  entry->grab_focus();
  entry->set_text("12");
  turn();
  auto* again = dynamic_cast<Gtk::Entry*>(find("slot-ladder-base"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->get_text(), "12");
  Gtk::Widget* focus = window_->get_focus();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == again || focus->is_ancestor(*again));
  EXPECT_EQ(view_->model().draft().base, "12");
  // load returns an optional; dereferencing it assumes the typing was saved.
  EXPECT_EQ(SlotPlanDrafts::load(kOwner, "egyptian-mythology", defaults_)->base, "12");
}

// An expander the user opened must stay open through a store publication and keep showing the
// selected game's references.
TEST_F(StrategyPlanViewTest, OpenedDisclosuresStayOpenWhenTheStorePublishes) {
  show("egyptian-mythology");
  auto* sources = dynamic_cast<Gtk::Expander*>(find("strategy-sources-observe30"));
  ASSERT_NE(sources, nullptr);
  sources->set_expanded(true);
  // Starting a plan on another game serves only to make the store publish.
  ASSERT_TRUE(store_.start(JixStrategyGame::seth2, JixStrategyKind::observe30, {}));  // any publication
  turn();
  sources = dynamic_cast<Gtk::Expander*>(find("strategy-sources-observe30"));
  ASSERT_NE(sources, nullptr);
  EXPECT_TRUE(sources->get_expanded());
  const auto texts = test::shownTexts(*sources);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "攻略 · 賽特一代"), texts.end());
}

// The remembered selection names baccarat, but the detected PowerOfThor2 maps to thor2 and takes
// precedence. Selecting baccarat shows its pace picker and context notice, and hides the slot
// blocks. The pace chosen is saved under kPaceKey, and the return button goes back to the detected
// game.
TEST_F(StrategyPlanViewTest, BaccaratShowsThePacePickerAndTheContextNotice) {
  memory_.selectedGameRaw = "T9-Baccarat";
  show("PowerOfThor2");
  // The detected plan game wins over the remembered selection.
  EXPECT_EQ(view_->model().selectedGame(), JixStrategyGame::thor2);
  click("strategy-game-T9-Baccarat");
  for (const char* id : {"baccarat-pace-picker", "baccarat-pace-fast", "strategy-game-context",
                         "strategy-return-current-game", "strategy-card-banker", "strategy-settings-toggle"}) {
    EXPECT_NE(find(id), nullptr) << id;
  }
  EXPECT_EQ(find("slot-plan-ladder"), nullptr);
  EXPECT_EQ(find("strategy-section"), nullptr);
  click("strategy-settings-toggle");
  shoot("baccarat");
  click("baccarat-pace-selective");
  // The saved pace is the raw text of the chosen pace.
  EXPECT_EQ(defaults_.getString(StrategyPlanModel::kPaceKey), "selective");
  click("strategy-return-current-game");
  EXPECT_EQ(view_->model().selectedGame(), JixStrategyGame::thor2);
}

// Three finished runs on thor1 produce the recommendation card. A guard plan then runs six rounds
// while the companion feeds report the game and a room, and the live card, place and pause control
// must show. The last part selects Gods of War and opens the custom plan.
TEST_F(StrategyPlanViewTest, RunningPlanAndRecommendationCardScreenshots) {
  ASSERT_TRUE(JixStrategyHistory::save({use("00000000-0000-4000-8000-00000000000a", JixStrategyGame::thor1,
                                            JixStrategyKind::observe30, 30, -1'234, kT0 - 60'000),
                                        use("00000000-0000-4000-8000-00000000000b", JixStrategyGame::thor1,
                                            JixStrategyKind::observe30, 28, 2'500, kT0 - 120'000),
                                        use("00000000-0000-4000-8000-00000000000c", JixStrategyGame::thor1,
                                            JixStrategyKind::bigWin, 12, std::nullopt, kT0 - 180'000)},
                                       kOwner, defaults_));
  show("PowerOfThor", 900);
  ASSERT_NE(find("strategy-history-recommendation"), nullptr);
  EXPECT_NE(find("strategy-history-open"), nullptr);
  shoot("recommendation");

  JixStrategySettings guard;
  guard.lossBoundary = 10;
  guard.profitBoundary = 50;
  guard.spendBoundary = 100;
  ASSERT_TRUE(store_.start(JixStrategyGame::thor1, JixStrategyKind::sessionGuard, guard));
  feeds_.companionConnected = true;
  feeds_.companionGame = "PowerOfThor";
  feeds_.companionRoom = "1234";
  // The empty anchor sync is not counted: only the six rounds sent afterwards appear in the
  // result.
  store_.sync(context({}), std::nullopt);  // the anchor
  std::vector<JixStrategyRound> rounds;
  for (int i = 1; i <= 6; ++i) {
    // Round 3 has 0 where the other rounds have 60.
    rounds.push_back({"r" + std::to_string(i), "scope-1", clock_.nowMs() + i, clock_.nowMs() + i, 100, i == 3 ? 0 : 60,
                      std::nullopt, std::nullopt, false});
  }
  clock_.advanceMs(1'000);
  store_.sync(context(rounds), std::nullopt);
  ASSERT_EQ(store_.result().rounds, 6);
  turn();
  EXPECT_NE(find("strategy-current-place"), nullptr);
  ASSERT_NE(find("strategy-live-card"), nullptr);
  EXPECT_NE(find("strategy-pause"), nullptr);
  shoot("status-running");

  // Selecting through the model, not a click, is enough for the view to follow on the next turn.
  view_->model().selectGame(JixStrategyGame::godsWar);
  turn();
  EXPECT_NE(find("gods-signal-plans"), nullptr);
  click("gods-plan-custom");
  EXPECT_TRUE(turnUntil([&] { return find("gods-custom-settings") != nullptr; }));
  double x = 0;
  double y = 0;
  ASSERT_TRUE(find("gods-signal-plans")->translate_coordinates(*view_->get_child(), 0, 0, x, y));
  // Scrolls the page to the plan list so that the screenshot shows the custom settings.
  view_->get_vadjustment()->set_value(y);
  shoot("gods-war");
}

// Only the older history list unreadable: the warning and the usual plays of the readable runs
// stand together, at the smallest window and at a large one.
TEST_F(StrategyPlanViewTest, AnUnreadableOlderListShowsTheWarningBesideTheUsualPlays) {
  // History list 1, the older one, is overwritten with text that cannot be read, while list 0
  // keeps the two runs saved just before.
  saveUsualPlays();
  defaults_.setString(*JixStrategyHistory::key(kOwner, 1), "broken");
  show("PowerOfThor");
  // The same page is checked at 1040x720 and 1920x1080, each with its own screenshot.
  for (const auto& [width, height] : {std::pair{1040, 720}, std::pair{1920, 1080}}) {
    window_->set_default_size(width, height);
    turn();
    EXPECT_NE(find("strategy-history-read-warning"), nullptr) << width;
    EXPECT_NE(find("strategy-history-recommendation"), nullptr) << width;
    shoot("history-older-unreadable-" + std::to_string(width) + "x" + std::to_string(height));
  }
}

// The plan titles, the guard's condition figures and the signal figures shrink, each to its own
// share, before they are cut.
TEST_F(StrategyPlanViewTest, OneLineFiguresShrinkBeforeTheyAreCut) {
  // shrinksDownTo is given a different scale for each figure: 0.55 for the guard's condition, 0.85
  // for a plan title, 0.7 for a signal value.
  show("PowerOfThor", 900);
  Gtk::Widget* guard = find("smart-guard-card");
  ASSERT_NE(guard, nullptr);
  JixFittedLabel* condition = test::findFittedLabel(*guard);
  ASSERT_NE(condition, nullptr);
  EXPECT_TRUE(test::shrinksDownTo(*condition, 0.55));

  view_->model().selectGame(JixStrategyGame::godsWar);
  turn();
  ASSERT_NE(find("gods-plan-thorWatch"), nullptr);
  JixFittedLabel* plan = test::findFittedLabel(*find("gods-plan-thorWatch"));
  ASSERT_NE(plan, nullptr);
  EXPECT_TRUE(test::shrinksDownTo(*plan, 0.85));

  // A signal tile in a narrow board: a long figure shrinks into it whole.
  JixStrategyResult result;
  // A standalone regular board in a 260-point window holds one long return figure. The figure must
  // fit by scaling below 1 without being ellipsized.
  result.signals.push_back(
      {JixGodsWarSignal::Kind::returns, "整輪回收", "回收 1,234.56× / 20×", "整輪回收達 20×", 0.4, false});
  Gtk::Window window;
  window.add_css_class("jix-window");
  GodsWarSignalBoard regular(false);
  regular.bind(result);
  window.set_child(regular);
  window.set_default_size(260, 200);
  window.present();
  turn();
  EXPECT_TRUE(test::saveWindowPng(window, (folder_ / "strategy-signal-narrow.png").string()));
  JixFittedLabel* value = test::findFittedLabel(window, result.signals.front().value);
  ASSERT_NE(value, nullptr);
  EXPECT_LT(value->fitted().scale, 1) << value->get_width();
  EXPECT_FALSE(value->fitted().ellipsized) << value->get_width();
  EXPECT_TRUE(test::shrinksDownTo(*value, 0.7));

  // In the compact board's scrolling row the tile keeps exactly its width, so the figure shrinks
  // there too instead of widening the tile.
  GodsWarSignalBoard compact(true);
  compact.bind(result);
  window.set_child(compact);
  window.set_default_size(560, 200);
  turn();
  Gtk::Widget* tile = jix::test::findWidget(window, "gods-signal-returns");
  ASSERT_NE(tile, nullptr);
  // The tile's border box fills its holder; the tile's own width leaves out its border.
  ASSERT_NE(tile->get_parent(), nullptr);
  EXPECT_EQ(tile->get_parent()->get_width(), 150);
  value = test::findFittedLabel(window, result.signals.front().value);
  ASSERT_NE(value, nullptr);
  EXPECT_LT(value->fitted().scale, 1) << value->get_width();
  // Detaching the board before the function ends keeps the stack window from holding a board that
  // is destroyed first.
  window.unset_child();
}

// At the smallest window the page is about 780 points wide. A single row of six tiles ran past the
// page's edge there: the fifth cut in half, the sixth out of sight, nothing saying the row scrolls.
TEST_F(StrategyPlanViewTest, EveryGameTileIsWhollyInSightAtAnyPageWidth) {
  // The widths include both sides of 1080 as well as the narrowest and a wide page. Each width
  // gets a new view, so the selector's row choice is made fresh each time.
  for (const int width : {560, 780, 1079, 1080, 1500}) {
    SCOPED_TRACE(width);
    show(std::nullopt, width);
    const std::string last = "strategy-game-" + std::string(rawValue(StrategyPlanRules::selectorOrder().back()));
    // Waits until the last tile in selectorOrder has a real width, since layout may take more than
    // one turn.
    ASSERT_TRUE(turnUntil([&] { return find(last) != nullptr && find(last)->get_width() > 0; }));
    Gtk::Widget* selector = find("strategy-game");
    ASSERT_NE(selector, nullptr);
    for (const JixStrategyGame game : StrategyPlanRules::selectorOrder()) {
      const std::string name = "strategy-game-" + std::string(rawValue(game));
      Gtk::Widget* tile = find(name);
      ASSERT_NE(tile, nullptr) << name;
      graphene_rect_t bounds;
      ASSERT_TRUE(gtk_widget_compute_bounds(tile->gobj(), selector->gobj(), &bounds)) << name;
      EXPECT_GE(bounds.origin.x, 0) << name;
      // Half a point of slack allows for fractional layout at the selector's right edge.
      EXPECT_LE(bounds.origin.x + bounds.size.width, selector->get_width() + 0.5) << name;
    }
    // Resets the view and window before the next width builds its own.
    TearDown();
  }
}

// With no detected game and Gods of War remembered, the narrow page must show the waiting tile and
// the signal plan list.
TEST_F(StrategyPlanViewTest, NarrowWindowUsesTheCompactVariants) {
  memory_.selectedGameRaw = "GodsofWarThorVSSeth";
  show(std::nullopt, 560);
  EXPECT_NE(find("strategy-game-waiting"), nullptr);
  EXPECT_NE(find("gods-signal-plans"), nullptr);
  shoot("narrow");
}

// A page kept across a session shows at each step exactly what a page made for that step shows.
// The steps change only what a new page also reads: the stores, the remembered selection, the
// saved pace and drafts, the detected game and the width.
TEST_F(StrategyPlanViewTest, AKeptPageShowsWhatANewPageShowsAtEveryStep) {
  // Each step changes state cumulatively on one kept page, resizes its window and turns. A fresh
  // view is then built from the same stores and detected game, and the two must describe the same
  // shown content.
  show(std::nullopt);
  StrategyPlanModel& model = view_->model();
  struct Step {
    const char* name;
    std::function<void()> change;
    // Steps default to 1100 points wide. Only "a narrow window" uses 560, so the next step is wide
    // again.
    int width = 1100;
  };
  const std::vector<Step> steps{
      {"a ladder draft",
       [&] {
         model.editDraft(SlotDraftField::base, "10");
         model.editDraft(SlotDraftField::probe1, "20");
         model.editDraft(SlotDraftField::probe2, "20");
       }},
      {"a whole ladder draft", [&] { model.editDraft(SlotDraftField::attack, "30"); }},
      {"the ladder running", [&] { ASSERT_TRUE(model.startSlotPlan(JixStrategyKind::ladder)); }},
      {"the running ladder's draft changed", [&] { model.editDraft(SlotDraftField::base, "11"); }},
      {"another slot game",
       [&] {
         store_.stop();
         model.selectGame(JixStrategyGame::seth2);
       }},
      {"a game of another maker", [&] { model.selectGame(JixStrategyGame::thor1); }},
      {"a narrow window", [] {}, 560},
      {"the Gods-of-War game",
       [&] {
         model.selectGame(JixStrategyGame::godsWar);
         ASSERT_TRUE(store_.start(JixStrategyGame::godsWar, JixStrategyKind::godsWarSignals,
                                  settings(JixGodsWarPreset::thorWatch)));
       }},
      {"the Gods-of-War game, wide", [] {}},
      {"baccarat at another pace",
       [&] {
         store_.stop();
         model.selectGame(JixStrategyGame::baccarat);
         model.setPace(JixBaccaratPace::selective);
       }},
      {"a baccarat plan at that pace",
       [&] {
         // A page that opens on a running baccarat plan takes the plan's pace as the saved one.
         JixStrategySettings plan;
         plan.baccaratPace = JixBaccaratPace::selective;
         ASSERT_TRUE(store_.start(JixStrategyGame::baccarat, JixStrategyKind::banker, plan));
       }},
      {"a detected game beside the plan",
       [&] {
         feeds_.detectedGame = "PowerOfThor";
         // The kept page hears of the detection through update, while the fresh page receives it
         // when it is built.
         view_->update(feeds_.detectedGame, kOwner, false);
       }},
      {"stopped", [&] { store_.stop(); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    window_->set_default_size(step.width, 1400);
    turn();
    auto fresh = makeView(feeds_.detectedGame);
    auto window = windowFor(*fresh, step.width);
    turn();
    EXPECT_EQ(test::describeShown(*view_), test::describeShown(*fresh));
    // The fresh window drops the view before the window and then the fresh view are freed at the
    // end of the iteration.
    window->unset_child();
  }
}

// A store publication or a new value keeps every widget of the page and shows the new value.
TEST_F(StrategyPlanViewTest, ARenderWithNewValuesKeepsEveryWidget) {
  // The list of every widget under the page is taken after the guard has started. A new profit
  // text and a publication from a different plan must leave exactly that list of widgets, with
  // only their texts changed.
  show("egyptian-mythology");
  StrategyPlanModel& model = view_->model();
  model.setShowGuardSettings(true);
  model.setProfitText("50");
  ASSERT_TRUE(model.startGuard());
  turn();
  const std::vector<Gtk::Widget*> before = test::widgetsUnder(*view_);
  Gtk::Widget* guard = find("smart-guard-card");
  ASSERT_NE(guard, nullptr);
  EXPECT_TRUE(test::showsText(*guard, "50"));

  model.setProfitText("60");
  turn();
  EXPECT_EQ(test::widgetsUnder(*view_), before);
  EXPECT_TRUE(test::showsText(*guard, "60"));
  EXPECT_FALSE(test::showsText(*guard, "50"));
  // The profit entry shows the new text as well as the card's summary.
  EXPECT_EQ(dynamic_cast<Gtk::Entry*>(find("guard-profit"))->get_text(), "60");

  // Starting observe30 on seth2 and then the guard again produces new publications over the same
  // page shape.
  ASSERT_TRUE(store_.start(JixStrategyGame::seth2, JixStrategyKind::observe30, {}));
  ASSERT_TRUE(model.startGuard());
  turn();
  EXPECT_EQ(test::widgetsUnder(*view_), before);
}

// Cards the next game shows too are kept and bound to it; the guard card and the plan grid move
// into the Gods-of-War page's disclosure and back as the same widgets.
TEST_F(StrategyPlanViewTest, SelectingAnotherGameKeepsTheCardsItStillShows) {
  // Cards and tiles are kept by identity as the selection moves from the default slot game to
  // thor1, Gods of War, baccarat and seth1. The slot-only filter and room preset disappear on
  // thor1. On Gods of War the guard card sits inside the expander for more tools, while baccarat
  // drops both cards.
  show(std::nullopt);
  StrategyPlanModel& model = view_->model();
  Gtk::Widget* ladder = find("strategy-card-ladder");
  Gtk::Widget* guard = find("strategy-card-sessionGuard");
  Gtk::Widget* observe = find("strategy-card-observe30");
  Gtk::Widget* tile = find("strategy-game-PowerOfThor");
  ASSERT_TRUE(ladder && guard && observe && tile);
  auto* sources = dynamic_cast<Gtk::Expander*>(find("strategy-sources-observe30"));
  ASSERT_NE(sources, nullptr);
  sources->set_expanded(true);
  const auto sethSources = test::shownTexts(*sources);

  model.selectGame(JixStrategyGame::thor1);
  turn();
  EXPECT_EQ(find("strategy-card-ladder"), ladder);
  EXPECT_EQ(find("strategy-card-sessionGuard"), guard);
  EXPECT_EQ(find("strategy-card-observe30"), observe);
  EXPECT_EQ(find("strategy-game-PowerOfThor"), tile);
  EXPECT_EQ(find("slot-tail-room-filter"), nullptr);
  EXPECT_EQ(find("strategy-room-preset"), nullptr);
  ASSERT_EQ(find("strategy-sources-observe30"), sources);
  sources->set_expanded(true);
  // The same expander now lists thor1's references, which differ from those shown before, as the
  // rules test's per-game filtering expects.
  EXPECT_NE(test::shownTexts(*sources), sethSources);

  model.selectGame(JixStrategyGame::godsWar);
  model.setMorePlansExpanded(true);
  turn();
  EXPECT_EQ(find("strategy-card-sessionGuard"), guard);
  ASSERT_NE(find("strategy-card-ladder"), nullptr);
  Gtk::Widget* more = guard->get_ancestor(GTK_TYPE_EXPANDER);
  ASSERT_NE(more, nullptr);
  // The expander's label must match the expected text exactly.
  EXPECT_TRUE(test::labelText(dynamic_cast<Gtk::Expander*>(more)->get_label_widget()) == "更多觀察工具");

  model.selectGame(JixStrategyGame::baccarat);
  turn();
  EXPECT_EQ(find("strategy-card-sessionGuard"), nullptr);
  EXPECT_EQ(find("strategy-card-ladder"), nullptr);
  EXPECT_NE(find("baccarat-pace-picker"), nullptr);

  model.selectGame(JixStrategyGame::seth1);
  turn();
  EXPECT_EQ(find("strategy-card-sessionGuard"), guard);
  EXPECT_EQ(guard->get_ancestor(GTK_TYPE_EXPANDER), nullptr);
  // The kept start button must start the guard on seth1, the game now selected, not on the game it
  // was first built for.
  click("strategy-start-sessionGuard");
  EXPECT_EQ(store_.game(), JixStrategyGame::seth1);
  EXPECT_EQ(store_.kind(), JixStrategyKind::sessionGuard);
}

// Renders while the user types change nothing in the field: its text, cursor and focus stay,
// while another field bound to the same value follows it.
TEST_F(StrategyPlanViewTest, TypingIsNeverDisturbedByARender) {
  // The cursor is set inside "12." so that a render that reset text or cursor would show.
  // renderNow forces a render after the publication instead of waiting for the scheduler. The flat
  // tail's loss field shows the same text because both cards edit the same draft value.
  show("egyptian-mythology");
  auto* entry = dynamic_cast<Gtk::Entry*>(find("slot-ladder-loss"));
  ASSERT_NE(entry, nullptr);
  entry->grab_focus();
  entry->set_text("12.");
  entry->set_position(2);
  turn();
  ASSERT_TRUE(store_.start(JixStrategyGame::seth2, JixStrategyKind::observe30, {}));  // any publication
  view_->renderNow();
  turn();
  EXPECT_EQ(find("slot-ladder-loss"), entry);
  EXPECT_EQ(entry->get_text(), "12.");
  EXPECT_EQ(entry->get_position(), 2);
  Gtk::Widget* focus = window_->get_focus();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == entry || focus->is_ancestor(*entry));
  EXPECT_EQ(dynamic_cast<Gtk::Entry*>(find("slot-flatTail-loss"))->get_text(), "12.");
}

// Kept controls act on what they show now, not on what they showed when they were made.
TEST_F(StrategyPlanViewTest, KeptControlsActOnTheStateTheyShow) {
  // The picker's segments map index 0, 1, 2 to 30, 50 and 100 rounds. The sequence clicks segment
  // 0 twice, and the second click on the segment already chosen must leave it chosen. After every
  // click, only the clicked segment may be active.
  show("egyptian-mythology");
  StrategyPlanModel& model = view_->model();
  model.setShowGuardSettings(true);
  turn();
  Gtk::Widget* picker = find("guard-round-limit");
  ASSERT_NE(picker, nullptr);
  // Walks the picker's children in order to reach the toggle at `index`.
  const auto segment = [&](int index) {
    Gtk::Widget* toggle = picker->get_first_child();
    for (int i = 0; i < index; ++i) toggle = toggle->get_next_sibling();
    return dynamic_cast<Gtk::ToggleButton*>(toggle);
  };
  constexpr std::array kLimits{30, 50, 100};
  for (const int index : {1, 0, 0, 2}) {
    g_signal_emit_by_name(segment(index)->gobj(), "clicked");
    turn();
    EXPECT_EQ(model.roundLimit(), kLimits[index]) << index;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(segment(i)->get_active(), i == index) << index << " " << i;
  }

  // Each game keeps its own disclosure open or closed, on the same kept card.
  auto* sources = dynamic_cast<Gtk::Expander*>(find("strategy-sources-observe30"));
  ASSERT_NE(sources, nullptr);
  sources->set_expanded(true);
  model.selectGame(JixStrategyGame::seth2);
  turn();
  ASSERT_EQ(find("strategy-sources-observe30"), sources);
  EXPECT_FALSE(sources->get_expanded());
  model.selectGame(JixStrategyGame::seth1);
  turn();
  EXPECT_TRUE(sources->get_expanded());
  sources->set_expanded(false);
  model.selectGame(JixStrategyGame::seth2);
  turn();
  sources->set_expanded(true);
  model.selectGame(JixStrategyGame::seth1);
  turn();
  EXPECT_FALSE(sources->get_expanded());
}

// A redraw that finds the state as it was makes no widget and lets none go: the focus and the
// scroll position stay where the user left them, on every kind of page.
TEST_F(StrategyPlanViewTest, ARedrawOfTheSameStateKeepsEveryWidgetTheFocusAndTheScroll) {
  // Four kinds of page are each redrawn from unchanged state. The widget list, the description of
  // what is shown, the focused widget and the scroll value must all be exactly as before.
  saveUsualPlays();
  struct Case {
    const char* name;
    std::optional<std::string> detected;
    std::function<void()> setUp;
    const char* focus;
  };
  const std::vector<Case> cases{
      {"a slot game with the guard's settings open", "egyptian-mythology",
       [&] { view_->model().setShowGuardSettings(true); }, "guard-profit"},
      {"baccarat with its settings", std::nullopt,
       [&] {
         view_->model().selectGame(JixStrategyGame::baccarat);
         view_->model().toggleSettings();
       },
       "baccarat-pace-fast"},
      {"a running signal plan", std::nullopt,
       [&] {
         view_->model().selectGame(JixStrategyGame::godsWar);
         runSignalPlan(3);
       },
       "strategy-pause"},
      {"the usual plays", "PowerOfThor", [] {}, "strategy-history-open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A previous case may have left a signal plan running, so each case starts from a stopped
    // store.
    store_.stop();
    show(c.detected);
    window_->set_default_size(1100, 700);
    c.setUp();
    turn();
    Gtk::Widget* target = find(c.focus);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->grab_focus());
    auto adjustment = view_->get_vadjustment();
    // Waits until the page is at least 100 points taller than the view, so that scrolling to 80 is
    // possible and not clamped.
    ASSERT_TRUE(turnUntil([&] { return adjustment->get_upper() > adjustment->get_page_size() + 100; }));
    adjustment->set_value(80);
    turn();
    const std::vector<Gtk::Widget*> before = test::widgetsUnder(*view_);
    const auto shown = test::describeShown(*view_);
    Gtk::Widget* focus = window_->get_focus();
    ASSERT_NE(focus, nullptr);
    const double scrolled = adjustment->get_value();

    // update with the same detection and owner, followed by a forced render, is the redraw under
    // test.
    view_->update(c.detected, kOwner, false);
    view_->renderNow();
    turn();
    EXPECT_EQ(test::widgetsUnder(*view_), before);
    EXPECT_EQ(test::describeShown(*view_), shown);
    EXPECT_EQ(window_->get_focus(), focus);
    EXPECT_EQ(adjustment->get_value(), scrolled);
    // Resets the view and window so the next case's show() builds them anew.
    TearDown();
  }
}

// Each new round of a running signal plan changes the board's figures in place; the signal that
// fires adds the newest event beside the tiles the board kept.
TEST_F(StrategyPlanViewTest, ARunningSignalPlanBindsEachRoundToTheBoardItKept) {
  // With every synced round non-paying, the zero tile counts them against 8. Moving from 3 to 5
  // rounds must change only that figure and leave the board's widgets unchanged. At 8 of 8, the
  // latest signal block appears, while the board and tile stay the same widgets.
  show(std::nullopt);
  view_->model().selectGame(JixStrategyGame::godsWar);
  runSignalPlan(3);
  turn();
  Gtk::Widget* board = find("gods-signal-board");
  Gtk::Widget* zero = find("gods-signal-zero");
  ASSERT_TRUE(board && zero);
  // findFittedLabel with a text finds the label showing exactly that text, so the old count's
  // absence proves an in-place update.
  EXPECT_NE(test::findFittedLabel(*zero, "3 / 8 局"), nullptr);
  const std::vector<Gtk::Widget*> widgets = test::widgetsUnder(*board);

  syncSignalRounds(5);
  turn();
  ASSERT_EQ(find("gods-signal-board"), board);
  EXPECT_EQ(test::widgetsUnder(*board), widgets);
  EXPECT_NE(test::findFittedLabel(*zero, "5 / 8 局"), nullptr);
  EXPECT_EQ(test::findFittedLabel(*zero, "3 / 8 局"), nullptr);

  syncSignalRounds(8);
  turn();
  ASSERT_EQ(find("gods-signal-board"), board);
  ASSERT_EQ(find("gods-signal-zero"), zero);
  EXPECT_NE(test::findFittedLabel(*zero, "8 / 8 局"), nullptr);
  Gtk::Widget* latest = find("gods-latest-signal");
  ASSERT_NE(latest, nullptr);
  EXPECT_TRUE(test::showsText(*latest, "最近達標 · 連空 8 局"));
}

// The references a plan card shares between two games keep their entries when the selection
// moves from one to the other; only the references of one game alone come and go.
TEST_F(StrategyPlanViewTest, ReferencesTwoGamesShareKeepTheirEntries) {
  // Entries are keyed by their first shown text, the reference title. For each title seth2 shares
  // with seth1, the entry must be the very widget seth1 showed.
  show("egyptian-mythology");
  auto* sources = dynamic_cast<Gtk::Expander*>(find("strategy-sources-observe30"));
  ASSERT_NE(sources, nullptr);
  sources->set_expanded(true);
  const auto entries = [&] {
    // The disclosure's body holds its text, then one entry per reference led by its title.
    std::map<std::string, Gtk::Widget*> byTitle;
    for (Gtk::Widget* entry = sources->get_child()->get_first_child()->get_next_sibling(); entry != nullptr;
         entry = entry->get_next_sibling()) {
      const auto texts = test::shownTexts(*entry);
      if (!texts.empty()) byTitle[texts.front()] = entry;
    }
    return byTitle;
  };
  const auto seth1 = entries();
  view_->model().selectGame(JixStrategyGame::seth2);
  turn();
  const auto seth2 = entries();
  ASSERT_FALSE(seth1.empty());
  EXPECT_NE(seth1, seth2);
  int shared = 0;
  for (const auto& [title, entry] : seth2) {
    if (!seth1.contains(title)) continue;
    ++shared;
    EXPECT_EQ(entry, seth1.at(title)) << title;
  }
  // At least one entry must be shared and at least one must be new, so the test covers both
  // keeping and replacing.
  EXPECT_GT(shared, 0);
  EXPECT_LT(shared, static_cast<int>(seth2.size()));
}
}  // namespace
}  // namespace jix::strategy

namespace jix::strategy {
namespace {

// The header stop control carries a fixed widget name and an accessible label. Clicking it must
// leave the store no longer enabled.
TEST(StrategyQuickStopTest, EndsTheRunningPlan) {
  platform::FakeClock clock{kT0};
  platform::MemoryDefaults defaults;
  JixStrategyStore store{defaults, clock};
  ASSERT_TRUE(store.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  StrategyQuickStop stop(store);
  EXPECT_EQ(stop.get_name(), "strategy-stop-header");
  std::string problem;
  // `problem` receives the reason the label check failed, for the failure message.
  EXPECT_TRUE(test::hasAccessibleLabel(stop, "結束觀察", &problem)) << problem;
  g_signal_emit_by_name(stop.gobj(), "clicked");
  EXPECT_FALSE(store.enabled());
}

}  // namespace
}  // namespace jix::strategy

namespace jix::strategy {
namespace {

// A strategy store running on a fake clock, and the scheduler of the card's pulse.
struct StatusCardWorld {
  // Declared in this order because the scheduler and the store are built from the members above
  // them.
  platform::FakeClock clock{kT0};
  platform::ManualScheduler scheduler{clock};
  platform::MemoryDefaults defaults;
  JixStrategyStore store{defaults, clock};
};

// The compact card keeps the live card and its headline but none of the listed place figures, net,
// progress, controls or spend. The regular card over the same store shows all of them except the
// net, which is not checked here.
TEST(StrategyStatusCardTest, CompactVariantLeavesOutPlaceFiguresAndButtons) {
  StatusCardWorld world;
  auto& [clock, scheduler, defaults, store] = world;
  ASSERT_TRUE(store.start(JixStrategyGame::seth1, JixStrategyKind::sessionGuard, {}));
  StrategyStatusCard compact(store, scheduler, true);
  compact.render("1234");
  EXPECT_NE(test::findWidget(compact, "strategy-live-card"), nullptr);
  EXPECT_NE(test::findWidget(compact, "strategy-live-headline"), nullptr);
  for (const char* id : {"strategy-current-place", "strategy-live-net", "strategy-plan-progress", "strategy-pause",
                         "strategy-stop", "guard-live-spend"}) {
    EXPECT_EQ(test::findWidget(compact, id), nullptr) << id;
  }
  StrategyStatusCard regular(store, scheduler, false);
  regular.render("1234");
  for (const char* id : {"strategy-current-place", "strategy-plan-progress", "strategy-pause", "guard-live-spend"})
    EXPECT_NE(test::findWidget(regular, id), nullptr) << id;
}

// A card kept across a run of plans and places shows at each step exactly what a card made for
// that step shows, and keeps its widgets where only texts changed.
TEST(StrategyStatusCardTest, AKeptCardShowsWhatANewCardShowsAtEveryStep) {
  // Steps act cumulatively on one store. sameShape is set only for the steps that change nothing
  // but the place text, where the kept card must also keep its widgets. "restarted" calls
  // strategyStatusPauseAction on the store paused by the step before.
  struct Step {
    const char* name;
    std::function<void(JixStrategyStore&)> change;
    std::optional<std::string> place;
    bool sameShape;
  };
  const std::vector<Step> steps{
      {"the same state again", [](auto&) {}, "1234", true},
      {"another place", [](auto&) {}, "77", true},
      {"no place", [](auto&) {}, std::nullopt, false},
      {"paused", [](auto& store) { store.pause(); }, "77", false},
      {"restarted", [](auto& store) { strategyStatusPauseAction(store); }, "77", false},
      {"a signal plan",
       [](auto& store) { ASSERT_TRUE(store.start(JixStrategyGame::godsWar, JixStrategyKind::godsWarSignals, {})); },
       "8", false},
      {"a baccarat plan",
       [](auto& store) { ASSERT_TRUE(store.start(JixStrategyGame::baccarat, JixStrategyKind::banker, {})); }, "3",
       false},
      {"back to the guard",
       [](auto& store) { ASSERT_TRUE(store.start(JixStrategyGame::seth1, JixStrategyKind::sessionGuard, {})); }, "1234",
       false},
      {"stopped", [](auto& store) { store.stop(); }, "1234", false},
  };
  // Each variant gets its own world and starts from a running session guard on seth1 at place
  // 1234.
  for (const bool compact : {false, true}) {
    StatusCardWorld world;
    auto& [clock, scheduler, defaults, store] = world;
    ASSERT_TRUE(store.start(JixStrategyGame::seth1, JixStrategyKind::sessionGuard, {}));
    StrategyStatusCard kept(store, scheduler, compact);
    kept.render("1234");
    for (const Step& step : steps) {
      // The widget list is taken before the change, so sameShape compares against the card as it
      // was.
      const std::vector<Gtk::Widget*> before = test::widgetsUnder(kept);
      step.change(store);
      kept.render(step.place);
      // A card built after the change is the reference for what the kept card must show.
      StrategyStatusCard fresh(store, scheduler, compact);
      fresh.render(step.place);
      EXPECT_EQ(test::describeShown(kept), test::describeShown(fresh)) << step.name << (compact ? ", compact" : "");
      if (step.sameShape) {
        EXPECT_EQ(test::widgetsUnder(kept), before) << step.name << (compact ? ", compact" : "");
      }
    }
  }
}

}  // namespace
}  // namespace jix::strategy
