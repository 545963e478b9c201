#include "workspace/jix_game_pane_view.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include "app/browser_session_fixture.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

class JixGamePaneViewTest : public test::BrowserSessionTest {
 protected:
  JixGamePaneViewTest() {
    pane_ = std::make_unique<JixGamePane>(model_, [](platform::web::WebViewId) -> WebKitWebView* { return nullptr; });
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
  bool shown(const std::string& name) {
    for (Gtk::Widget* w = test::findWidget(*pane_, name); w != nullptr; w = w->get_parent()) {
      if (!w->get_visible()) return false;
      if (w == pane_.get()) return true;
    }
    return false;
  }
  void click(const std::string& name) { g_signal_emit_by_name(widget(name).gobj(), "clicked"); }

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

}  // namespace
}  // namespace jix
