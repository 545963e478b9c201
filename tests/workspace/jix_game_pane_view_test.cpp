#include "workspace/jix_game_pane_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/browser_session_fixture.hpp"
#include "gtk/jix_style.hpp"
#include "support/gtk/fitted_label_lookup.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix {
namespace {

class JixGamePaneViewTest : public test::BrowserSessionTest {
 protected:
  JixGamePaneViewTest() {
    pane_ = std::make_unique<JixGamePane>(
        model_, [](platform::web::WebViewId) -> WebKitWebView* { return nullptr; }, scheduler_);
    window_.set_default_size(1200, 800);
    window_.set_child(*pane_);
  }
  ~JixGamePaneViewTest() override { window_.unset_child(); }

  void render(bool active = true) { pane_->render(model_.state(active)); }
  Gtk::Widget& widget(const std::string& name) {
    Gtk::Widget* found = test::findWidget(*pane_, name);
    EXPECT_NE(found, nullptr) << name;
    return found ? *found : *pane_;
  }
  bool shown(const std::string& name) { return test::shownUnder(*pane_, name); }
  void click(const std::string& name) { g_signal_emit_by_name(widget(name).gobj(), "clicked"); }
  // Runs the main loop until the window is laid out and drawn.
  static void settle() {
    auto context = Glib::MainContext::get_default();
    const gint64 end = g_get_monotonic_time() + 300'000;
    while (g_get_monotonic_time() < end) context->iteration(false);
  }

  JixGamePaneModel model_{session()};
  std::unique_ptr<JixGamePane> pane_;
  Gtk::Window window_;
};

TEST_F(JixGamePaneViewTest, WithoutAWebViewItInvitesToOpenTheGameWebsite) {
  render();
  EXPECT_TRUE(shown("game-empty-state"));
  EXPECT_FALSE(shown("game-webview"));
  EXPECT_EQ(test::shownTexts(widget("game-empty-state")),
            (std::vector<std::string>{"登入網站，開啟支援的遊戲後自動辨識。", "開啟遊戲網站"}));
  EXPECT_EQ(test::labelText(&widget("game-pane-title")), "尚未開啟網站");
  EXPECT_FALSE(shown("game-return-lobby"));
  EXPECT_FALSE(shown("browser-address-bar"));
  EXPECT_FALSE(shown("browser-message"));
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(widget("browser-address-toggle"), "網址", &problem)) << problem;
}

// A long site title first shrinks to fit the bar beside its buttons.
TEST_F(JixGamePaneViewTest, ALongTitleShrinksBeforeItIsCut) {
  JixGamePaneState state = model_.state(true);
  state.title = "戰神賽特 2・黃金之路・極速版・限時活動開放中・官方網站";
  pane_->render(state);
  window_.present();
  settle();
  auto* fitted = dynamic_cast<JixFittedLabel*>(widget("game-pane-title").get_parent());
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->label().get_text().raw(), state.title);
  EXPECT_TRUE(test::shrinksInsteadOfCutting(*fitted->get_parent(), *fitted));
}

TEST_F(JixGamePaneViewTest, TheAddressBarOpensWithTheToggleAndReturnClosesIt) {
  makeReady();
  render();
  click("browser-address-toggle");
  render();
  ASSERT_TRUE(shown("browser-address-bar"));
  auto& entry = dynamic_cast<Gtk::Entry&>(widget("browser-address"));
  EXPECT_EQ(entry.get_placeholder_text(), "輸入 HTTPS 網址");
  entry.set_text("https://portal.example/");
  EXPECT_EQ(session().address(), "https://portal.example/");
  g_signal_emit_by_name(entry.gobj(), "activate");
  render();
  EXPECT_FALSE(shown("browser-address-bar"));
  EXPECT_TRUE(session().activeWebView());
  EXPECT_TRUE(shown("game-webview"));
  EXPECT_FALSE(shown("game-empty-state"));
  EXPECT_TRUE(shown("companion-dock"));
}

TEST_F(JixGamePaneViewTest, TheMessageStripOffersCloseOrReconnect) {
  session().setMessage("請輸入有效的 HTTPS 網址。");
  render();
  ASSERT_TRUE(shown("browser-message"));
  EXPECT_EQ(test::shownTexts(widget("browser-message")), std::vector<std::string>{"請輸入有效的 HTTPS 網址。"});
  EXPECT_TRUE(shown("browser-message-close"));
  EXPECT_FALSE(shown("browser-reconnect"));
  click("browser-message-close");
  render();
  EXPECT_FALSE(shown("browser-message"));
}

// The game page at the smallest window the application allows (1040 wide, less the compact
// sidebar's 76). A message line beside a button taller than one line of text once took only the
// width of its longest character run that fit in two lines, and broke a short sentence in half.
TEST_F(JixGamePaneViewTest, AMessageLineTakesTheStripsWidthAtTheMinimumWindowWidth) {
  ASSERT_TRUE(JixStyle::install(Gdk::Display::get_default()).loaded);
  window_.set_default_size(964, 656);
  struct Row {
    const char* name;
    bool portalUnreachable;  // the reconnect button instead of the close button
    const char* button;
  };
  const Row rows[] = {
      {"load failure with the close button", false, "browser-message-close"},
      {"unreachable portal with the reconnect button", true, "browser-reconnect"},
  };
  for (const Row& row : rows) {
    if (row.portalUnreachable) {
      session().open(test::kPortalUrl);
      const auto portal = *session().activeWebView();
      engine_.setViewState(portal, {test::kPortalUrl, "", 1.0, false}, platform::web::ViewStateField::url);
      for (const auto event : {platform::web::LoadEvent::started, platform::web::LoadEvent::committed,
                               platform::web::LoadEvent::finished}) {
        engine_.reportLoad(portal, event);
      }
      engine_.reportLoadFailure(portal, {platform::web::LoadFailure::Kind::other, true, "failed"});
      ASSERT_TRUE(session().canReconnectPortal()) << row.name;
    } else {
      session().setMessage("網頁載入失敗，請確認網路或重試。");
    }
    render();
    window_.present();
    settle();
    ASSERT_TRUE(shown(row.button)) << row.name;
    // The strip's first item is the message line.
    auto& message = dynamic_cast<Gtk::Label&>(*widget("browser-message").get_first_child());
    EXPECT_EQ(message.get_layout()->get_line_count(), 1) << row.name;
    // The line reaches the button, but for the two gaps of 10 and the 4-point space between them
    // (and the button's own margin).
    Gtk::Widget& strip = widget("browser-message");
    graphene_rect_t line;
    graphene_rect_t button;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(message.gobj()), GTK_WIDGET(strip.gobj()), &line));
    ASSERT_TRUE(gtk_widget_compute_bounds(widget(row.button).gobj(), GTK_WIDGET(strip.gobj()), &button));
    EXPECT_GE(line.origin.x + line.size.width, button.origin.x - 30) << row.name;
  }
}

TEST_F(JixGamePaneViewTest, AGameWindowShowsTheLobbyButtonWhichATableSwitchDisables) {
  makeReady();
  const auto game = openGameWindow(test::kRsgGameUrl);
  access().setDetectedGame("PowerOfThor");
  render();
  EXPECT_TRUE(shown("game-return-lobby"));
  EXPECT_EQ(test::labelText(&widget("game-pane-title")), session().detectedTitle());
  EXPECT_TRUE(widget("game-return-lobby").get_sensitive());
  beginTableSwitch(game);
  render();
  EXPECT_FALSE(widget("game-return-lobby").get_sensitive());
  EXPECT_FALSE(widget("browser-address-toggle").get_sensitive());
  EXPECT_FALSE(widget("game-webview").get_can_target());
}

TEST_F(JixGamePaneViewTest, TheDockToggleExpandsTheDock) {
  makeReady();
  session().openGameWebsite();
  render();
  click("companion-toggle");
  EXPECT_TRUE(model_.companionExpanded());
  render();
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(widget("companion-toggle"), "收合輔助列", &problem)) << problem;
}

// The logo's art is three times as wide as high with the game's name across it; fitted into a
// small frame, the name shrinks below what anyone can read.
TEST_F(JixGamePaneViewTest, TheTopBarDrawsTheGameLogoLargeEnoughToRead) {
  ASSERT_TRUE(JixStyle::install(Gdk::Display::get_default()).loaded);
  window_.set_default_size(1040, 720);
  makeReady();
  openGameWindow(test::kRsgGameUrl);
  access().setDetectedGame("PowerOfThor");
  render();
  window_.present();
  settle();
  ASSERT_TRUE(shown("game-pane-logo"));
  EXPECT_GE(test::drawnPictureHeight(widget("game-pane-logo")), 32);
}

// Clicking the header's toggle moves the dock (beside the game, or below it), and the toggle keeps
// what the click left on it: the pointer's hover, the press, the focus. None of them may turn the
// header into the stock theme's grey slab.
TEST_F(JixGamePaneViewTest, TheDockHeaderKeepsItsColoursInEveryStateAClickLeavesOnIt) {
  const test::SteadyDarkTheme theme;
  ASSERT_TRUE(JixStyle::install(Gdk::Display::get_default()).loaded);
  makeReady();
  session().openGameWebsite();
  render();
  window_.present();
  settle();
  click("companion-toggle");
  render();
  settle();
  Gtk::Widget& toggle = widget("companion-toggle");
  ASSERT_GT(toggle.get_height(), 8);
  // A point in the toggle's own padding, clear of its icons and texts.
  const auto sample = [&] {
    const auto pixels = test::WindowPixels::capture(window_);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? pixels->fillOf(toggle) : test::WindowPixel{};
  };
  toggle.unset_state_flags(Gtk::StateFlags::PRELIGHT | Gtk::StateFlags::ACTIVE | Gtk::StateFlags::FOCUSED);
  settle();
  const test::WindowPixel resting = sample();
  const struct {
    const char* name;
    Gtk::StateFlags flags;
  } states[] = {
      {"hover", Gtk::StateFlags::PRELIGHT},
      {"pressed", Gtk::StateFlags::PRELIGHT | Gtk::StateFlags::ACTIVE},
      {"focused", Gtk::StateFlags::FOCUSED | Gtk::StateFlags::FOCUS_VISIBLE},
  };
  for (const auto& state : states) {
    toggle.set_state_flags(state.flags, false);
    settle();
    const test::WindowPixel seen = sample();
    toggle.unset_state_flags(state.flags);
    const int change = std::max(
        {std::abs(seen.red - resting.red), std::abs(seen.green - resting.green), std::abs(seen.blue - resting.blue)});
    EXPECT_LE(change, 16) << state.name << ": rgb(" << seen.red << ", " << seen.green << ", " << seen.blue
                          << ") over rgb(" << resting.red << ", " << resting.green << ", " << resting.blue << ")";
  }
}

TEST_F(JixGamePaneViewTest, TheExpandedDockShowsTheSymbolLineOfTheDetectedGameWhileItsRuleIsOn) {
  makeReady();
  openGameWindow(test::kRsgGameUrl);
  access().setDetectedGame("PowerOfThor");
  model_.setCompanionExpanded(true);
  render();
  EXPECT_FALSE(shown("symbol-dock-status"));  // no rule yet

  symbols::JixSymbolSettings rule;
  rule.enabled = true;
  rule.conditions = {{"hammer", 3}};
  ASSERT_TRUE(session().slotSymbols().set(rule, "PowerOfThor", std::nullopt));
  settle();
  EXPECT_TRUE(shown("symbol-dock-status"));  // the store's change alone brings it
  model_.setCompanionExpanded(false);
  render();
  EXPECT_FALSE(shown("symbol-dock-status"));
  model_.setCompanionExpanded(true);
  render();
  ASSERT_TRUE(session().slotSymbols().pause("PowerOfThor"));
  settle();
  EXPECT_FALSE(shown("symbol-dock-status"));
}

}  // namespace
}  // namespace jix
