// The cloud radar page in its main states, from fixture store readings, saved as PNGs in the build
// tree (screenshots/cloud-radar-*.png) for a reviewer, and checked for its named widgets, texts and
// the store operations its controls call.
#include "radar/pages/cloud_radar_view.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/settings.h>

#include <gtest/gtest.h>

#include "gtk/jix_first_fitting_arrangement.hpp"
#include "gtk/jix_style.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "radar/pages/cloud_radar_figures_widget.hpp"
#include "radar/pages/cloud_radar_page_fixture.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix::radar {
namespace {

using Calls = std::vector<std::string>;

// The widgets of type `T` under `root`, in tree order.
template <typename T>
void collect(Gtk::Widget& root, std::vector<T*>& found) {
  if (auto* match = dynamic_cast<T*>(&root)) found.push_back(match);
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    collect(*child, found);
  }
}

// The names given to more than one widget under `root`. A widget nobody named carries its type's
// name ("GtkBox"), which is not an identifier.
std::set<std::string> sharedNames(Gtk::Widget& root) {
  std::vector<Gtk::Widget*> widgets;
  collect(root, widgets);
  std::set<std::string> seen;
  std::set<std::string> shared;
  for (Gtk::Widget* widget : widgets) {
    const std::string name = widget->get_name();
    if (name.empty() || name == G_OBJECT_TYPE_NAME(widget->gobj())) continue;
    if (!seen.insert(name).second) shared.insert(name);
  }
  return shared;
}

// Sets the display's animation switch for a while. The setting is the display's, shared by every
// later test: it is put back as it was found.
class AnimationSetting {
 public:
  explicit AnimationSetting(bool enabled)
      : settings_(Gtk::Settings::get_for_display(Gdk::Display::get_default())),
        found_(settings_->property_gtk_enable_animations().get_value()) {
    set(enabled);
  }
  ~AnimationSetting() { set(found_); }
  AnimationSetting(const AnimationSetting&) = delete;
  AnimationSetting& operator=(const AnimationSetting&) = delete;
  void set(bool enabled) { settings_->property_gtk_enable_animations() = enabled; }

 private:
  Glib::RefPtr<Gtk::Settings> settings_;
  bool found_;
};

void iterateFor(int milliseconds) {
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + milliseconds * 1000LL;
  while (g_get_monotonic_time() < end) context->iteration(false);
}

class CloudRadarViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto display = Gdk::Display::get_default();
    ASSERT_TRUE(display);
    Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
    ASSERT_TRUE(JixStyle::install(display).loaded);
    folder_ = std::filesystem::path(build::kBuildDirectory) / "screenshots";
    std::filesystem::create_directories(folder_);
    inputs_.store.title = "戰神賽特";
    inputs_.store.statusText = "按下讀取，開始找房";
  }

  void TearDown() override {
    if (window_) {
      window_->unset_child();
      window_->destroy();
    }
    view_.reset();
    window_.reset();
  }

  void show(int width = 1100, int height = 1500) {
    view_ = std::make_unique<CloudRadarView>(
        CloudRadarView::Services{commands_, [this] { return inputs_; }, scheduler_, {&changed_}},
        CloudRadarPageController::Actions{.openGame = [this] { commands_.calls.push_back("openGame"); },
                                          .switchRoom =
                                              [this](const JixRoomSwitchApproval& approval) {
                                                // The sheet must be gone by the time the approval is handed on.
                                                commands_.calls.push_back(
                                                    "switchRoom|" + approval.number +
                                                    (view_->candidateSheet() ? "|sheet still shown" : ""));
                                              },
                                          .backToGameRadar = [this] { commands_.calls.push_back("backToGameRadar"); }});
    window_ = std::make_unique<Gtk::Window>();
    window_->add_css_class("jix-window");
    window_->set_default_size(width, height);
    window_->set_child(*view_);
    window_->present();
    settle();
  }

  // The stores published: the page follows on its next turn.
  void publish() {
    changed_.emit();
    settle();
  }

  void settle() {
    iterateFor(150);
    scheduler_.advanceMs(0);
    view_->renderNow();
    iterateFor(150);
  }

  void shoot(Gtk::Window& window, const std::string& name) {
    settle();
    const std::string path = (folder_ / ("cloud-radar-" + name + ".png")).string();
    ASSERT_TRUE(jix::test::saveWindowPng(window, path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 5'000u) << path;
  }

  Gtk::Widget* find(std::string_view name) { return jix::test::findWidget(*window_, name); }
  std::string text(std::string_view name) { return jix::test::labelText(find(name)); }
  std::vector<std::string> texts(std::string_view name) {
    Gtk::Widget* widget = find(name);
    return widget ? jix::test::shownTexts(*widget) : std::vector<std::string>{};
  }
  static void click(Gtk::Widget* button) {
    ASSERT_NE(button, nullptr);
    g_signal_emit_by_name(button->gobj(), "clicked");
  }
  // Lays the page out `width` points wide in the window it is shown in.
  void resize(int width, int height = 1400) {
    window_->set_default_size(width, height);
    window_->present();
    for (int waited = 0; waited < 2'000 && view_->get_width() != width; waited += 10) iterateFor(10);
    ASSERT_EQ(view_->get_width(), width);
    settle();
  }
  Gtk::FlowBox& grid() {
    std::vector<Gtk::FlowBox*> grids;
    collect(*view_, grids);
    EXPECT_EQ(grids.size(), 1U);
    return *grids.at(0);
  }
  // The room cards in the order the grid lays them out.
  std::vector<Gtk::Widget*> gridCards() {
    std::vector<Gtk::Widget*> cards;
    for (int index = 0; Gtk::FlowBoxChild* cell = grid().get_child_at_index(index); ++index) {
      cards.push_back(cell->get_child());
    }
    return cards;
  }
  // Where each card stands on the page: row by row, left to right in a row.
  std::vector<std::pair<int, int>> cardOrigins() {
    std::vector<std::pair<int, int>> origins;
    for (Gtk::Widget* card : gridCards()) {
      graphene_rect_t bounds;
      EXPECT_TRUE(gtk_widget_compute_bounds(card->gobj(), GTK_WIDGET(view_->gobj()), &bounds));
      origins.emplace_back(static_cast<int>(bounds.origin.y), static_cast<int>(bounds.origin.x));
    }
    return origins;
  }
  bool contains(std::string_view name, std::string_view wanted) {
    for (const auto& shown : texts(name)) {
      if (shown == wanted) return true;
    }
    return false;
  }

  platform::FakeClock clock_{test::kServerTime, 5'000'000'000};
  platform::ManualScheduler scheduler_{clock_};
  platform::Signal<> changed_;
  CloudRadarPageInputs inputs_;
  test::RecordingCommands commands_{inputs_};
  std::filesystem::path folder_;
  std::unique_ptr<CloudRadarView> view_;
  std::unique_ptr<Gtk::Window> window_;
};

TEST_F(CloudRadarViewTest, TheIdlePageInvitesTheFirstReadAndStartsIt) {
  show();
  ASSERT_NE(find("jix-cloud-radar"), nullptr);
  EXPECT_EQ(commands_.calls, (Calls{"follow|none|none"}));
  for (const char* id :
       {"radar-connection-strip", "cloud-radar-heading", "radar-quick-start", "cloud-game-egyptian-mythology",
        "cloud-game-golden-seth", "cloud-radar-summary", "cloud-shared-source-note"}) {
    EXPECT_NE(find(id), nullptr) << id;
  }
  EXPECT_TRUE(contains("cloud-connection-status", "按下讀取，開始找房"));
  EXPECT_TRUE(contains("cloud-refresh-button", "讀取所有房間"));
  EXPECT_EQ(find("cloud-back-current-radar"), nullptr);
  EXPECT_EQ(find("cloud-filter-pending"), nullptr);
  shoot(*window_, "idle");

  click(find("cloud-refresh-button"));
  EXPECT_EQ(commands_.calls.back(), "readAllRooms");
  inputs_.store.hasRequestedRooms = true;
  inputs_.store.loading = true;
  inputs_.store.displayState = CloudRadarDisplayState::connecting;
  inputs_.store.statusText = "正在連接雲端雷達";
  publish();
  EXPECT_TRUE(contains("cloud-refresh-button", "讀取中"));
  EXPECT_FALSE(find("cloud-refresh-button")->get_sensitive());
  EXPECT_NE(find("cloud-read-indeterminate"), nullptr);
  shoot(*window_, "connecting");
}

// The logo's art is three times as wide as high with the game's name across it: the strip gives
// it the game page's bar size, where the name can still be read.
TEST_F(CloudRadarViewTest, TheConnectionStripDrawsTheGameLogoLargeEnoughToRead) {
  test::playing(inputs_);
  show(900, 700);
  shoot(*window_, "strip-logo");
  Gtk::Widget* strip = find("radar-connection-strip");
  ASSERT_NE(strip, nullptr);
  EXPECT_GE(jix::test::drawnPictureHeight(*strip), 32);
}

TEST_F(CloudRadarViewTest, APageOfRoomsIsChosenConfirmedAndHandedToTheSwitch) {
  inputs_ = test::readyInputs(3, 101);
  test::playing(inputs_, "2");
  inputs_.store.page->rooms[0].month = {1000, 1012.5};
  inputs_.store.page->rooms[2].today = {0, 0};
  inputs_.store.followedNumber = "2";
  inputs_.store.followedRoom = inputs_.store.page->rooms[1];
  inputs_.store.followedRecency = CloudRadarRecency{42};
  inputs_.store.minimumReturn = "90";
  inputs_.browser.offersBackToGameRadar = true;
  show();
  ASSERT_NE(find("cloud-room-1"), nullptr);
  EXPECT_NE(find("cloud-current-room-card"), nullptr);
  EXPECT_EQ(text("cloud-return-1"), "101.25%");
  EXPECT_EQ(text("cloud-bet-1"), "1000.00");
  EXPECT_EQ(text("cloud-pager-position"), "1 / 2");
  EXPECT_TRUE(contains("cloud-reasons-1", "返還率 ≥ 90%"));
  EXPECT_EQ(dynamic_cast<Gtk::Entry*>(find("cloud-return-min"))->get_text(), "90");
  shoot(*window_, "rooms");
  // The grid lies below the first screen: scrolled to, for the reviewer.
  view_->get_vadjustment()->set_value(view_->get_vadjustment()->get_upper());
  shoot(*window_, "rooms-grid");

  auto* minimum = dynamic_cast<Gtk::Entry*>(find("cloud-return-min"));
  ASSERT_TRUE(minimum->grab_focus());
  settle();
  EXPECT_EQ(view_->controller().presentation().focusedFilter, CloudRadarFilterField::minimum);
  click(find("cloud-sort-fresh"));  // an action of the page takes the keyboard focus away
  settle();
  EXPECT_FALSE(view_->controller().presentation().focusedFilter);
  EXPECT_EQ(window_->get_focus(), nullptr);

  click(find("cloud-back-current-radar"));
  EXPECT_EQ(commands_.calls.back(), "backToGameRadar");
  dynamic_cast<Gtk::Entry*>(find("cloud-return-min"))->set_text("95");
  EXPECT_EQ(commands_.calls.back(), "filtersChanged");
  EXPECT_EQ(inputs_.store.minimumReturn, "95");

  inputs_.store.minimumReturn = "";
  publish();
  commands_.calls.clear();
  click(find("cloud-choose-2"));
  settle();
  Gtk::Window* sheet = view_->candidateSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(jix::test::labelText(jix::test::findWidget(*sheet, "cloud-game-ready-hint")),
            "確認後會先同步遊戲，再切換機台。");
  shoot(*sheet, "confirmation");
  commands_.approveAnswer = test::approvalFor("2");
  click(jix::test::findWidget(*sheet, "cloud-candidate-confirm"));
  settle();
  EXPECT_EQ(view_->candidateSheet(), nullptr);
  EXPECT_EQ(commands_.calls, (Calls{"choose|2", "approve|2|egyptian-mythology|aaaa", "cancel", "switchRoom|2"}));
}

TEST_F(CloudRadarViewTest, TheFiveSecondRedrawClearsFeedbackThatTimeMadeStale) {
  inputs_ = test::readyInputs(2);
  test::playing(inputs_, "1");
  show();
  click(find("cloud-choose-2"));
  settle();
  ASSERT_NE(view_->candidateSheet(), nullptr);
  view_->controller().recheck();
  settle();
  ASSERT_NE(jix::test::findWidget(*view_->candidateSheet(), "cloud-candidate-feedback"), nullptr);
  inputs_.store.canSelectRooms = false;  // the rooms aged past the limit; the store published nothing
  scheduler_.advanceMs(5'000);
  settle();
  EXPECT_FALSE(view_->controller().presentation().candidateFeedback);
  EXPECT_EQ(jix::test::findWidget(*view_->candidateSheet(), "cloud-candidate-feedback"), nullptr);
}

TEST_F(CloudRadarViewTest, AFailedUpdateExplainsWhatTheUserCanStillDo) {
  inputs_ = test::readyInputs(2);
  inputs_.store.displayState = CloudRadarDisplayState::unavailable;
  inputs_.store.statusText = "暫時無法更新";
  inputs_.store.notice = "雲端暫時無法更新，保留上次資料。";
  inputs_.store.canSelectRooms = false;
  inputs_.store.canSelectRoom = [](std::string_view) { return false; };
  inputs_.store.roomReadComplete = false;
  show();
  EXPECT_TRUE(contains("cloud-connection-status", "雲端暫時無法更新，保留上次資料。"));
  EXPECT_TRUE(contains("cloud-connection-status", "可先查看上次資料，更新恢復後再確認換機。"));
  EXPECT_FALSE(find("cloud-choose-1")->get_sensitive());
  shoot(*window_, "error");
}

TEST_F(CloudRadarViewTest, TheNarrowLayoutFoldsTheFiltersIntoAPanel) {
  inputs_ = test::readyInputs(2);
  inputs_.store.maximumReturn = "99";
  show(560, 1400);
  ASSERT_NE(find("cloud-filter-toggle"), nullptr);
  EXPECT_TRUE(contains("cloud-filter-toggle", "篩選 1"));
  EXPECT_EQ(find("cloud-return-max"), nullptr);
  EXPECT_EQ(texts("cloud-radar-heading").at(1), "選房雷達");
  click(find("cloud-filter-toggle"));
  settle();
  ASSERT_NE(find("cloud-return-max"), nullptr);
  // The slide takes a quarter of a second; a loaded machine may draw its frames late.
  for (int waited = 0; waited < 3'000 && !find("cloud-return-max")->get_mapped(); waited += 50) iterateFor(50);
  EXPECT_TRUE(find("cloud-return-max")->get_mapped());  // the panel has slid fully open
  click(find("cloud-filter-clear"));
  settle();
  EXPECT_EQ(inputs_.store.maximumReturn, "");
  shoot(*window_, "compact");
  // Closed again, the panel slides out before it goes.
  click(find("cloud-filter-toggle"));
  view_->renderNow();
  ASSERT_NE(find("cloud-return-max"), nullptr);
  EXPECT_TRUE(find("cloud-return-max")->get_mapped());
  for (int waited = 0; waited < 3'000 && find("cloud-return-max")->get_mapped(); waited += 50) iterateFor(50);
  EXPECT_FALSE(find("cloud-return-max")->get_mapped());
  click(find("cloud-filter-toggle"));
  settle();
  view_->get_vadjustment()->set_value(view_->get_vadjustment()->get_upper());
  shoot(*window_, "compact-grid");
}

// A room's rate and the count of matching rooms count from the figure shown to the new one,
// unless the user asked for less motion.
TEST_F(CloudRadarViewTest, FiguresCountToTheirNewValueUnlessMotionIsReduced) {
  AnimationSetting setting(true);
  for (const bool animations : {true, false}) {
    setting.set(animations);
    inputs_ = test::readyInputs(1);
    show();
    ASSERT_EQ(text("cloud-return-1"), "95.00%");
    ASSERT_EQ(texts("cloud-match-summary").at(0), "1");
    inputs_.store.page->rooms[0].month = {1000, 1012.5};
    inputs_.store.page->matched = 40;
    changed_.emit();
    scheduler_.advanceMs(0);
    view_->renderNow();
    EXPECT_EQ(text("cloud-return-1"), animations ? "95.00%" : "101.25%") << animations;
    EXPECT_EQ(texts("cloud-match-summary").at(0), animations ? "1" : "40") << animations;
    iterateFor(400);
    EXPECT_EQ(text("cloud-return-1"), "101.25%") << animations;
    EXPECT_EQ(texts("cloud-match-summary").at(0), "40") << animations;
    TearDown();
  }
}

// A card shows the first arrangement of its header and figures that fits: the bet beside the rate
// on a wide page, under it on a slim one. Either way every part exists once, so no accessibility
// id appears twice on the page.
TEST_F(CloudRadarViewTest, ACardStacksItsFiguresOnlyWhenTheyDoNotFitSideBySide) {
  for (const int width : {1100, 330}) {
    inputs_ = test::readyInputs(1);
    inputs_.store.page->rooms[0].month = {123456789.5, 117283950.0};
    show(width, 1400);
    ASSERT_NE(find("cloud-room-1"), nullptr);
    std::vector<JixFirstFittingArrangement*> headers;
    collect(*find("cloud-room-1"), headers);
    ASSERT_EQ(headers.size(), 1U);
    EXPECT_EQ(headers[0]->chosen(), 0U) << width;  // the choose button fits beside the number
    std::vector<CloudRadarFiguresWidget*> figures;
    collect(*find("cloud-room-1"), figures);
    ASSERT_EQ(figures.size(), 1U);
    EXPECT_EQ(figures[0]->stacked(), width < 600) << width;
    // Stacked, the bet sits on its own line under the rate; beside, level with the rate's foot.
    graphene_rect_t rate;
    graphene_rect_t bet;
    ASSERT_TRUE(gtk_widget_compute_bounds(find("cloud-return-1")->gobj(), figures[0]->gobj(), &rate));
    ASSERT_TRUE(gtk_widget_compute_bounds(find("cloud-bet-1")->gobj(), figures[0]->gobj(), &bet));
    if (width < 600) {
      EXPECT_GE(bet.origin.y, rate.origin.y + rate.size.height) << width;
    } else {
      EXPECT_GT(bet.origin.x, rate.origin.x + rate.size.width) << width;
    }
    EXPECT_EQ(sharedNames(*window_), std::set<std::string>{}) << width;
    if (width < 600) {
      view_->get_vadjustment()->set_value(view_->get_vadjustment()->get_upper());
      shoot(*window_, "stacked-card");
    }
    TearDown();
  }
}

// The page keeps one card per room: a stream update that changes one room's figures binds that
// card anew and leaves every other card, and everything in it, as it was.
TEST_F(CloudRadarViewTest, NewFiguresOfOneRoomChangeOnlyItsCard) {
  AnimationSetting still(false);
  inputs_ = test::readyInputs(6, 250);
  show();
  std::map<int, std::vector<Gtk::Widget*>> before;
  for (int room = 1; room <= 6; ++room) {
    Gtk::Widget* card = find("cloud-room-" + std::to_string(room));
    ASSERT_NE(card, nullptr) << room;
    before[room] = jix::test::widgetsUnder(*card);
  }
  const std::vector<std::string> otherTexts = texts("cloud-room-2");
  inputs_.store.page->rooms[2].month = {2000, 2100};
  inputs_.store.page->rooms[2].today = {0, 0};
  publish();
  for (int room = 1; room <= 6; ++room) {
    Gtk::Widget* card = find("cloud-room-" + std::to_string(room));
    EXPECT_EQ(card, before[room].front()) << room;
    if (room != 3) {
      EXPECT_EQ(jix::test::widgetsUnder(*card), before[room]) << room;
    }
  }
  EXPECT_EQ(text("cloud-return-3"), "105.00%");
  EXPECT_EQ(text("cloud-bet-3"), "2000.00");
  EXPECT_TRUE(contains("cloud-comparison-3", "尚無資料"));
  EXPECT_EQ(texts("cloud-room-2"), otherTexts);
  EXPECT_EQ(text("cloud-pager-position"), "1 / 3");
}

// Rooms that come, go or move between two pages: the grid shows a card per room in the page's
// order, each with its own number, a room that stays keeps its card, and a card's button chooses
// the room the card shows.
TEST_F(CloudRadarViewTest, RoomsThatComeGoOrMoveGetTheirCardsInThePagesOrder) {
  AnimationSetting still(false);
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"added at the end", {"1", "2", "3"}, {"1", "2", "3", "4"}},
      {"added in front", {"1", "2", "3"}, {"9", "1", "2", "3"}},
      {"removed", {"1", "2", "3", "4"}, {"1", "3"}},
      {"swapped", {"1", "2", "3", "4"}, {"4", "2", "3", "1"}},
      {"moved to the front", {"1", "2", "3", "4", "5"}, {"5", "1", "2", "3", "4"}},
      {"all replaced", {"1", "2"}, {"7", "8"}},
      {"mixed", {"1", "2", "3", "4"}, {"5", "3", "1", "6"}},
  };
  const auto page = [](const std::vector<std::string>& numbers) {
    std::vector<CloudRadarRoom> rooms;
    for (const auto& number : numbers) rooms.push_back(test::room(number));
    return rooms;
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    inputs_ = test::readyInputs(static_cast<int>(row.before.size()));
    inputs_.store.page->rooms = page(row.before);
    show();
    std::map<std::string, Gtk::Widget*> before;
    for (const auto& number : row.before) before[number] = find("cloud-room-" + number);
    inputs_.store.page->rooms = page(row.after);
    inputs_.store.page->matched = static_cast<std::int64_t>(row.after.size());
    publish();

    const std::vector<Gtk::Widget*> cards = gridCards();
    ASSERT_EQ(cards.size(), row.after.size());
    std::vector<Gtk::Widget*> inTree;
    for (Gtk::Widget* cell = grid().get_first_child(); cell != nullptr; cell = cell->get_next_sibling()) {
      inTree.push_back(cell->get_first_child());
    }
    EXPECT_EQ(inTree, cards);  // what assistive technology reads follows the page too
    const std::vector<std::pair<int, int>> origins = cardOrigins();
    for (std::size_t index = 0; index < cards.size(); ++index) {
      const std::string& number = row.after[index];
      EXPECT_EQ(cards[index]->get_name().raw(), "cloud-room-" + number);
      EXPECT_TRUE(jix::test::showsText(*cards[index], "#" + number)) << number;
      if (before.contains(number)) {
        EXPECT_EQ(cards[index], before[number]) << number;
      }
      if (index > 0) {
        EXPECT_LT(origins[index - 1], origins[index]) << number;
      }
    }
    const std::string& moved = row.after.back();
    click(find("cloud-choose-" + moved));
    EXPECT_EQ(commands_.calls.back(), "choose|" + moved);
    TearDown();
  }
}

// The grid takes as many columns as the width holds, or one capped and centred column, and
// keeps its cards when the width changes their number.
TEST_F(CloudRadarViewTest, TheColumnsFollowTheWidthWithTheSameCards) {
  AnimationSetting still(false);
  inputs_ = test::readyInputs(4);
  show(1100, 1400);
  const std::vector<Gtk::Widget*> cards = gridCards();
  ASSERT_EQ(cards.size(), 4U);
  const auto columns = [this] {
    std::set<int> lefts;
    for (const auto& [top, left] : cardOrigins()) lefts.insert(left);
    return lefts.size();
  };
  EXPECT_EQ(columns(), 3U);
  EXPECT_EQ(cards[0]->get_width(), cards[1]->get_width());

  resize(480);
  ASSERT_EQ(gridCards(), cards);
  EXPECT_EQ(columns(), 1U);
  // The content is 480 − 2 × 16 points wide: the lone column keeps to its 420-point cap, centred.
  graphene_rect_t bounds;
  ASSERT_TRUE(gtk_widget_compute_bounds(cards[0]->gobj(), GTK_WIDGET(view_->gobj()), &bounds));
  EXPECT_EQ(bounds.size.width, 420);
  EXPECT_NEAR(bounds.origin.x + bounds.size.width / 2, 240, 1);

  resize(1100);
  ASSERT_EQ(gridCards(), cards);
  EXPECT_EQ(columns(), 3U);
}

// A card the user has focused stays focused while the stream updates figures and even moves the
// room, and the page does not scroll under the user.
TEST_F(CloudRadarViewTest, AFigureUpdateKeepsTheFocusAndTheScrollPosition) {
  AnimationSetting still(false);
  inputs_ = test::readyInputs(30);
  show(1100, 900);
  auto* choose = find("cloud-choose-16");
  ASSERT_NE(choose, nullptr);
  ASSERT_TRUE(choose->grab_focus());
  settle();
  view_->get_vadjustment()->set_value(view_->get_vadjustment()->get_upper() / 2);
  settle();
  const double scrolled = view_->get_vadjustment()->get_value();
  ASSERT_GT(scrolled, 0);
  ASSERT_EQ(window_->get_focus(), choose);

  inputs_.store.page->rooms[15].month = {2000, 2100};
  inputs_.store.page->rooms[16].month = {3000, 2100};
  publish();
  EXPECT_EQ(text("cloud-return-16"), "105.00%");
  EXPECT_EQ(window_->get_focus(), choose);
  // The next layout may round the position to a whole pixel.
  EXPECT_NEAR(view_->get_vadjustment()->get_value(), scrolled, 1);

  std::rotate(inputs_.store.page->rooms.begin(), inputs_.store.page->rooms.begin() + 15,
              inputs_.store.page->rooms.begin() + 16);
  publish();
  ASSERT_EQ(gridCards().front()->get_name().raw(), "cloud-room-16");
  EXPECT_EQ(window_->get_focus(), choose);
}

// A card's button keeps the look of an action button made for its tint, through changes of tint.
TEST_F(CloudRadarViewTest, ACardsButtonLooksLikeANewButtonOfItsTint) {
  AnimationSetting still(false);
  const auto looksLike = [this](std::string_view name, JixColourKey tint) {
    JixActionButton made({.tint = tint, .prominent = true, .compact = true});
    made.set_label("換到這台");
    Gtk::Widget* button = find(name);
    return button != nullptr && button->get_css_classes() == made.get_css_classes();
  };
  inputs_ = test::readyInputs(2);
  show();
  EXPECT_TRUE(looksLike("cloud-choose-2", JixColourKey::accent));
  inputs_.store.confirmed = "2";
  publish();
  EXPECT_TRUE(looksLike("cloud-choose-2", JixColourKey::gold));
  EXPECT_TRUE(looksLike("cloud-choose-1", JixColourKey::accent));
  inputs_.store.confirmed.reset();
  publish();
  EXPECT_TRUE(looksLike("cloud-choose-2", JixColourKey::accent));
}

// Whatever a card went through, the page shows the same as a page made for the last state: the
// same widgets shown, with the same names, classes, texts and enabled buttons.
TEST_F(CloudRadarViewTest, ABoundPageShowsWhatAFreshPageShows) {
  AnimationSetting still(false);
  using Step = std::function<void(CloudRadarPageInputs&)>;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const auto rooms = [](CloudRadarPageInputs& inputs) -> std::vector<CloudRadarRoom>& {
    return inputs.store.page->rooms;
  };
  const Case cases[] = {
      {"new figures", {[&](auto& in) {
         rooms(in)[0].month = {2000, 1500};
         rooms(in)[1].today = {0, 0};
       }}},
      {"no rate",
       {[&](auto& in) {
          rooms(in)[0].month = {0, 0};
        },
        [&](auto& in) {
          rooms(in)[0].month = {10, 9};
        }}},
      {"chosen and confirmed",
       {[](auto& in) { in.store.selected = "3"; },
        [](auto& in) {
          in.store.selected.reset();
          in.store.confirmed = "2";
        }}},
      {"filtered", {[](auto& in) { in.store.minimumReturn = "96"; }}},
      {"today", {[](auto& in) { in.store.period = "today"; }}},
      {"older",
       {[](auto& in) { in.store.recency = [](std::int64_t) { return std::optional(CloudRadarRecency{6'000}); }; }}},
      {"switch",
       {[](auto& in) {
          in.roomSwitch.approval = CloudRadarSwitchReading::Approval{in.store.game, "2"};
          in.roomSwitch.phase = JixRoomSwitchStore::Phase::sent;
          in.roomSwitch.busy = true;
          in.roomSwitch.headline = "正在換到 #2";
        },
        [](auto& in) {
          in.roomSwitch.phase = JixRoomSwitchStore::Phase::completed;
          in.roomSwitch.busy = false;
          in.roomSwitch.headline = "已換到 #2";
        }}},
      {"filter applied",
       {[](auto& in) { in.store.filtersPending = true; },
        [&](auto& in) {
          in.store.filtersPending = false;
          std::swap(rooms(in)[0], rooms(in)[2]);
          rooms(in).push_back(test::room("4", 1000, 990));
        }}},
      {"empty and back",
       {[&](auto& in) { rooms(in).clear(); },
        [&](auto& in) {
          rooms(in) = {test::room("2"), test::room("5")};
        }}},
      {"pager", {[](auto& in) { in.store.page->matched = 250; }, [](auto& in) { in.store.offset = 100; }}},
  };
  const auto shown = [this] {
    std::vector<std::string> lines = jix::test::describeShown(*view_);
    std::vector<Gtk::Button*> buttons;
    collect(*view_, buttons);
    for (Gtk::Button* button : buttons) {
      lines.push_back(std::string(button->get_name()) + (button->is_sensitive() ? " enabled" : " disabled"));
    }
    return lines;
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    inputs_ = test::readyInputs(3);
    show();
    for (const Step& step : row.steps) {
      step(inputs_);
      publish();
    }
    const std::vector<std::string> bound = shown();
    TearDown();
    show();
    EXPECT_EQ(bound, shown());
    TearDown();
  }
}

// A refresh under way shows how far the service has come: the grouped counts, the whole
// percentage, and the bar read as one element.
TEST_F(CloudRadarViewTest, ARefreshUnderWayShowsItsProgress) {
  inputs_ = test::readyInputs(3);
  inputs_.store.page->total = 2'500;
  inputs_.store.page->collection = CloudRadarCollection{"refreshing", 1'200, 2'500, test::kServerTime - 60'000};
  inputs_.store.roomReadComplete = false;
  show();
  ASSERT_NE(find("cloud-refresh-progress"), nullptr);
  EXPECT_TRUE(contains("cloud-refresh-progress", "48%"));
  const auto shown = texts("cloud-refresh-progress");
  EXPECT_TRUE(std::ranges::any_of(shown, [](const std::string& line) { return line.starts_with("1,200／2,500 房"); }));
  shoot(*window_, "refreshing");
}

// Texts the page did not write (room numbers, notices) are shown as they are, never as markup.
TEST_F(CloudRadarViewTest, ShowsPageTextsAsPlainText) {
  inputs_ = test::readyInputs(1);
  inputs_.store.notice = "<b>雲端</b>";
  show();
  EXPECT_TRUE(contains("cloud-connection-status", "<b>雲端</b>"));
}

}  // namespace
}  // namespace jix::radar
