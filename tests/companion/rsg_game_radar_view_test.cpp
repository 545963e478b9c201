// The RSG game radar over the session's ledger, regular and compact; each state is also saved as a
// PNG in the build tree (screenshots/rsg-radar-*.png) for a look.
#include "companion/rsg_game_radar_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include "app/browser_session_fixture.hpp"
#include "companion/page_view_support.hpp"

namespace jix::slots {
namespace {

// Uses the session, scheduler and clock of BrowserSessionTest. The view is built from the
// session's RSG ledger, and its page callbacks record their names in `opened_`.
class RsgGameRadarViewTest : public test::BrowserSessionTest {
 protected:
  RsgGameRadarViewTest() { jix::test::styleWindow(window_); }
  ~RsgGameRadarViewTest() override {
    // `window_` is destroyed before `view_` (reverse declaration order), so the child is detached
    // and the view freed here first.
    window_.unset_child();
    view_.reset();
  }

  void build(bool canSetSymbols) {
    // Detaches the previous view before `make_unique` replaces it, so the window never holds a
    // freed widget.
    window_.unset_child();
    view_ =
        std::make_unique<RsgGameRadarView>(RsgGameRadarInputs{.game = "PowerOfThor",
                                                              .title = "雷神之鎚",
                                                              .canSetSymbols = canSetSymbols,
                                                              .openGame = [this] { opened_.push_back("game"); },
                                                              .openPlans = [this] { opened_.push_back("plans"); },
                                                              .openHistory = [this] { opened_.push_back("history"); },
                                                              .openSethRadar = [this] { opened_.push_back("seth"); }},
                                           session().rsgRounds(), scheduler_);
    window_.set_child(*view_);
  }

  // Shows the page `width` points wide and lays it out for that width.
  void showAt(int width) {
    jix::test::showAtWidth(window_, *view_, width, 860);
    // Forces the layout for the new width before the main loop runs, so the width-dependent state
    // is current when the test reads it.
    view_->layoutNow();
    jix::test::runMainLoop(200'000);
  }

  // Settles one verified spin of PowerOfThor in the ledger: a started spin, then its record.
  void settle(std::int64_t cost, std::int64_t payout) {
    const std::string nonce(48, 'd');
    const auto start = clock_.nowMs() - 1'000;
    auto running = rsgReport(nonce, "PowerOfThor", "running");
    // The pending stake is converted from hundredths to currency units, which is the form a
    // running report uses. The spin is dated one second before now.
    running["pending"] = {{"cost", static_cast<double>(cost) / 100}, {"freeGame", false}, {"startedAt", start}};
    // An ASSERT here only leaves `settle`; the calling test goes on.
    ASSERT_TRUE(receive(running, nonce));
    clock_.advanceMs(1'000);
    auto settled = rsgReport(nonce);
    settled["records"].push_back({{"game", "PowerOfThor"},
                                  {"version", RsgSourcePolicy::profiles().at("PowerOfThor").version},
                                  {"serial", "S" + std::to_string(++serial_)},
                                  {"before", 100'000},
                                  {"after", 100'000 - cost + payout},
                                  {"cost", cost},
                                  {"payout", payout},
                                  {"net", payout - cost},
                                  {"freeGame", false},
                                  {"startedAt", start},
                                  {"settledAt", clock_.nowMs()}});
    ASSERT_TRUE(receive(settled, nonce));
    // Moves the clock on so the next report is dated later than this one.
    clock_.advanceMs(1'000);
  }
  // True only when the ledger accepted the body.
  bool receive(const platform::json::Value& body, const std::string& nonce) {
    return session()
        .rsgRounds()
        .receive(body, test::kRsgOrigin, platform::Url::parse(test::kRsgGameUrl), nonce)
        .accepted();
  }

  Gtk::Widget* find(const std::string& name) { return jix::test::findWidget(*view_, name); }
  bool shown(const std::string& name) { return jix::test::shownUnder(*view_, name); }
  void shoot(const std::string& name) { jix::test::saveScreenshot(window_, "rsg-radar-" + name); }

  std::unique_ptr<RsgGameRadarView> view_;
  Gtk::Window window_;
  std::vector<std::string> opened_;
  int serial_ = 0;
};

TEST_F(RsgGameRadarViewTest, TheReportSumsTheVerifiedRoundsAndTheButtonsSwitchPages) {
  // 1'000 + 2'500 staked gives "35.00"; 0 + 12'345 paid out gives "123.45". At 900 points the page
  // is regular and the button pair fits side by side.
  makeReady();
  settle(1'000, 0);
  settle(2'500, 12'345);
  build(true);
  showAt(900);
  EXPECT_FALSE(view_->content().compact());
  EXPECT_TRUE(view_->content().buttonsSideBySide());
  EXPECT_EQ(jix::test::shownTexts(*find("thor-local-30day-summary")),
            (std::vector<std::string>{"本機近30天戰報", "逐局記錄中", "已記錄", "2 局", "投入", "35.00", "派彩",
                                      "123.45", "只統計這位會員在本機記錄的本遊戲完整回合。"}));
  EXPECT_TRUE(shown("rsg-room-unavailable"));
  EXPECT_FALSE(shown("rsg-room-overview"));
  shoot("regular");

  // The symbols button runs the `openPlans` callback, so the clicks in this order record plans,
  // history, game and seth.
  for (const char* id :
       {"rsg-radar-open-symbols", "rsg-radar-open-history", "rsg-radar-return-game", "rsg-radar-open-seth"}) {
    Gtk::Widget* button = find(id);
    ASSERT_NE(button, nullptr) << id;
    g_signal_emit_by_name(button->gobj(), "clicked");
  }
  EXPECT_EQ(opened_, (std::vector<std::string>{"plans", "history", "game", "seth"}));
}

TEST_F(RsgGameRadarViewTest, BelowSixHundredPointsThePageIsCompactAndWithoutSymbolsNoAlertButton) {
  // No spins are settled and `makeReady` is not called, so the summary shows the waiting status
  // and the empty note. `canSetSymbols` false hides the symbols button.
  build(false);
  showAt(600);
  EXPECT_FALSE(view_->content().compact());
  showAt(599);
  EXPECT_TRUE(view_->content().compact());
  EXPECT_FALSE(shown("rsg-radar-open-symbols"));
  EXPECT_EQ(jix::test::labelText(find("thor-local-30day-status")), "等待遊戲連線");
  EXPECT_EQ(jix::test::labelText(find("thor-local-30day-note")), "從啟用紀錄後開始累積；尚無完整結算回合。");
  shoot("compact");
}

// The two bottom buttons stand side by side exactly when their measured natural widths and the
// spacing fit the content column; below that they stack, each the full width, and each button
// exists once under its name.
TEST_F(RsgGameRadarViewTest, TheBottomButtonsStackWhenTheirMeasuredPairDoesNotFit) {
  // Large text, as a user may set it, makes the pair wider than the narrowest page.
  auto largeText = Gtk::CssProvider::create();
  // User priority puts the 30px labels above the theme's styles. The provider is removed at the
  // end so later tests get the default text size.
  largeText->load_from_data("#rsg-radar-open-history label, #rsg-radar-return-game label { font-size: 30px; }");
  const auto display = Gdk::Display::get_default();
  Gtk::StyleContext::add_provider_for_display(display, largeText, GTK_STYLE_PROVIDER_PRIORITY_USER);
  build(false);
  showAt(599);
  Gtk::Widget* history = find("rsg-radar-open-history");
  Gtk::Widget* returnGame = find("rsg-radar-return-game");
  ASSERT_NE(history, nullptr);
  ASSERT_NE(returnGame, nullptr);
  // Starts at 10 for the spacing between the two buttons, then adds each button's natural width
  // measured without a height limit (-1).
  int pair = 10;
  for (Gtk::Widget* button : {history, returnGame}) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    button->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    pair += natural;
  }
  Gtk::Widget* row = find("rsg-radar-button-pair");
  // The compact column's padding on both sides.
  const int inset = view_->get_width() - row->get_width();
  EXPECT_EQ(inset, 2 * 16);
  // First the exact width at which the pair fits, then one point less, where the buttons must
  // stack.
  for (const int width : {pair + inset, pair + inset - 1}) {
    showAt(width);
    const bool sideBySide = width == pair + inset;
    EXPECT_EQ(view_->content().buttonsSideBySide(), sideBySide) << width;
    for (Gtk::Widget* button : {history, returnGame}) {
      graphene_rect_t bounds;
      ASSERT_TRUE(gtk_widget_compute_bounds(button->gobj(), row->gobj(), &bounds));
      // A stacked button fills the row's full width; buttons side by side never do.
      EXPECT_EQ(graphene_rect_get_width(&bounds) == static_cast<float>(row->get_width()), !sideBySide) << width;
    }
    shoot(sideBySide ? "buttons-side-by-side" : "buttons-stacked");
  }
  Gtk::StyleContext::remove_provider_for_display(display, largeText);
}

}  // namespace
}  // namespace jix::slots
