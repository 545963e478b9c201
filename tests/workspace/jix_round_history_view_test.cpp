// The round records page over a session whose two ledgers load fixture files; each state is also
// saved as a PNG in the build tree (screenshots/history-*.png) for a look.
#include "workspace/jix_round_history_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include "app/browser_session_fixture.hpp"
#include "companion/round_history_fixture.hpp"
#include "gtk/jix_style.hpp"
#include "platform/build_config.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix::slots {
namespace {

// Each test builds the round records page in a real window, over a session whose two ledgers read
// files written into the member folder.
class JixRoundHistoryViewTest : public jix::test::BrowserSessionTest {
 protected:
  JixRoundHistoryViewTest() {
    const auto display = Gdk::Display::get_default();
    // Dark theme is preferred before the style is installed, so the screenshots show the dark
    // look; the install must report loaded.
    Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
    EXPECT_TRUE(JixStyle::install(display).loaded);
    window_.add_css_class("jix-window");
  }
  ~JixRoundHistoryViewTest() override {
    // The view is taken out of the window before it is destroyed, because the window still holds
    // it as its child.
    window_.unset_child();
    view_.reset();
  }

  // The ledger files for the test profile live in members/<profile key> under the session's data
  // folder.
  std::filesystem::path folder() const { return data_.path() / "members" / jix::test::kProfileKey; }
  void openLedgers() {
    // Switching both ledgers to the profile makes them read that folder; flushSaves waits for the
    // background reads, so records() is complete when loadPlay asserts on it.
    session().companion().switchMember(jix::test::kProfileKey, std::nullopt);
    session().rsgRounds().switchMember(jix::test::kProfileKey, std::nullopt);
    // Both ledgers read their files in the background.
    session().companion().flushSaves();
    session().rsgRounds().flushSaves();
  }
  // A fortnight of play: companion and RSG rounds, one of each held for review.
  void loadPlay() {
    // Six companion rounds, one, two and up to six hours back; odd rounds lose 150 and even ones
    // win 1234, with IDs 881000 to 881005.
    const std::int64_t now = clock_.nowMs();
    std::vector<ReaderRecord> companion;
    for (int i = 0; i < 6; ++i) {
      auto record = test::companionRecord("88100" + std::to_string(i), now - 3'600'000 * (i + 1), i % 2 ? -150 : 1234);
      // Round 2 also awards eight free spins, and the extra 2,000 is added to payout, balance
      // after and net together, so its net is 3,234.
      if (i == 2) record.freeAwarded = 8, record.payout += 2'000, record.after += 2'000, record.net += 2'000;
      companion.push_back(record);
    }
    std::vector<RsgRecordedRound> rsg;
    // Five RSG rounds at half an hour, one and a half, two and a half hours back and so on; round
    // 1 breaks even, the rest lose 250, and only even rounds carry a second ID.
    for (int i = 0; i < 5; ++i) {
      rsg.push_back(test::rsgRecord("A12345678" + std::to_string(i), now - 1'800'000 * (2 * i + 1), i == 1 ? 0 : -250,
                                    i % 2 ? std::nullopt : std::optional<std::string>("B9876543" + std::to_string(i))));
    }
    // companion[3] and rsg[4] are written as held for review, which is why the page later counts
    // two rows to check.
    test::writeLedgerFiles(folder(), companion, rsg, {companion[3]}, {rsg[4]});
    openLedgers();
    ASSERT_EQ(session().companion().records().size(), 6U);
    ASSERT_EQ(session().rsgRounds().records().size(), 5U);
  }
  void show(int width, int height) {
    // The actions only raise flags, so a test can tell the page asked to clear the game or open
    // baccarat.
    view_ = std::make_unique<JixRoundHistoryView>(
        session(), scheduler_,
        JixRoundHistoryActions{.clearGame = [this] { cleared_ = true; }, .openBaccarat = [this] { baccarat_ = true; }});
    window_.set_default_size(width, height);
    window_.set_child(*view_);
    window_.present();
    settle();
  }
  void settle() {
    auto context = Glib::MainContext::get_default();
    // Four turns of running posted tasks, forcing a render and spinning the main loop for 100 ms
    // each let follow-up work and GTK layout finish before anything is read.
    for (int turn = 0; turn < 4; ++turn) {
      scheduler_.runPosted();
      view_->renderNow();
      const gint64 end = g_get_monotonic_time() + 100'000;
      while (g_get_monotonic_time() < end) context->iteration(false);
    }
  }
  JixRoundHistoryCard card(const std::string& rowID) {
    for (const auto& shownCard : view_->shown().cards) {
      if (shownCard.rowID == rowID) return shownCard;
    }
    // A missing card is a non-fatal failure; the default card returned lets the test go on and
    // report its other checks.
    ADD_FAILURE() << "no card " << rowID;
    return {};
  }
  Gtk::Widget* find(const std::string& name) { return jix::test::findWidget(*view_, name); }
  bool shown(const std::string& name) { return jix::test::shownUnder(*view_, name); }
  std::string text(const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(find(name));
    return label ? std::string(label->get_text()) : std::string("<none>");
  }
  void click(const std::string& name) {
    Gtk::Widget* widget = find(name);
    ASSERT_NE(widget, nullptr) << name;
    // The "clicked" signal is emitted directly on the widget, so no pointer or focus is needed,
    // and settle lets the page rebind.
    g_signal_emit_by_name(widget->gobj(), "clicked");
    settle();
  }
  void shoot(const std::string& name) {
    const auto screenshots = std::filesystem::path(build::kBuildDirectory) / "screenshots";
    std::filesystem::create_directories(screenshots);
    settle();
    // For example shoot("normal") writes screenshots/history-normal.png in the build directory.
    const std::string path = (screenshots / ("history-" + name + ".png")).string();
    ASSERT_TRUE(jix::test::saveWindowPng(window_, path)) << path;
  }

  std::unique_ptr<JixRoundHistoryView> view_;
  Gtk::Window window_;
  bool cleared_ = false;
  bool baccarat_ = false;
};

TEST_F(JixRoundHistoryViewTest, ListsBothLedgersWithTotalsAndOpensOneRowAtATime) {
  loadPlay();
  show(760, 980);
  EXPECT_FALSE(view_->shown().compact);
  ASSERT_EQ(view_->shown().content, JixRoundHistoryContent::list);
  // Eleven cards are the six companion rounds plus the five RSG rounds.
  EXPECT_EQ(view_->shown().cards.size(), 11U);
  EXPECT_TRUE(shown("history-round-sl2602:77:881000"));
  EXPECT_TRUE(shown("history-round-PowerOfThor2:A123456781"));
  EXPECT_FALSE(shown("history-game-filter"));
  EXPECT_FALSE(shown("history-storage-notice"));
  EXPECT_TRUE(shown("unresolved-count"));
  // The two rows held for review give the count of 2.
  EXPECT_EQ(text("unresolved-count"), "有 2 筆資料待核對。");

  click("history-round-PowerOfThor2:A123456781");
  // For the RSG ID A123456781 the card shows the record number #23456781.
  EXPECT_EQ(card("PowerOfThor2:A123456781").roundNumber, "紀錄 #23456781");
  EXPECT_TRUE(card("PowerOfThor2:A123456781").open);
  shoot("normal");
  click("history-round-sl2602:77:881000");
  // Opening the companion card closes the RSG card, so at most one card is open.
  EXPECT_FALSE(card("PowerOfThor2:A123456781").open);
  EXPECT_TRUE(card("sl2602:77:881000").open);
}

// Opening a card binds the list again: every card stays the widget it was, only the closed card's
// details go and the opened card's come.
TEST_F(JixRoundHistoryViewTest, OpeningACardKeepsEveryCardWidget) {
  loadPlay();
  show(760, 980);
  const std::string first = "history-round-PowerOfThor2:A123456781";
  const std::string second = "history-round-sl2602:77:881000";
  click(first);
  Gtk::Widget* firstButton = find(first);
  Gtk::Widget* secondButton = find(second);
  ASSERT_NE(firstButton, nullptr);
  ASSERT_NE(secondButton, nullptr);
  ASSERT_TRUE(jix::test::showsText(*firstButton->get_parent(), "紀錄 #23456781"));
  click(second);
  // The same pointers come back after the second click, so the cards were kept and not rebuilt.
  ASSERT_EQ(find(first), firstButton);
  ASSERT_EQ(find(second), secondButton);
  EXPECT_FALSE(jix::test::showsText(*firstButton->get_parent(), "紀錄 #23456781"));
  EXPECT_TRUE(jix::test::showsText(*secondButton->get_parent(), card("sl2602:77:881000").roundNumber));
}

TEST_F(JixRoundHistoryViewTest, BelowFourHundredPointsTheLayoutIsCompact) {
  loadPlay();
  // At 520 by 360 the page switches to its compact spacing of 8 and padding of 10.
  show(520, 360);
  EXPECT_TRUE(view_->shown().compact);
  EXPECT_EQ(view_->shown().spacing, 8);
  EXPECT_EQ(view_->shown().padding, 10);
  shoot("compact");

  // Switching both ledgers to no member empties them, which turns the list into the empty content
  // and hides the count.
  session().companion().switchMember(std::nullopt, std::nullopt);
  session().rsgRounds().switchMember(std::nullopt, std::nullopt);
  settle();
  EXPECT_EQ(view_->shown().content, JixRoundHistoryContent::empty);
  EXPECT_FALSE(shown("unresolved-count"));
  shoot("compact-empty");
}

TEST_F(JixRoundHistoryViewTest, UnreadableLedgerFilesAreSaidOnThePage) {
  loadPlay();
  // Both state files are cut off mid-JSON and the ledgers reopened, so neither can be read.
  test::writeFile(folder() / RsgRoundStore::kStateFile, "{\"schema\":");
  test::writeFile(folder() / "slot-state-v1.json", "{\"schema\":");
  openLedgers();
  show(760, 720);
  // Unreadable files show the empty content together with the storage notice, not a list.
  EXPECT_EQ(view_->shown().content, JixRoundHistoryContent::empty);
  EXPECT_TRUE(shown("history-storage-notice"));
  EXPECT_EQ(text("history-storage-notice"), JixRoundHistoryState::kStorageNotice);
  shoot("unreadable");
}

TEST_F(JixRoundHistoryViewTest, ARequestedGameNarrowsTheListAndItsButtonClearsIt) {
  loadPlay();
  show(760, 720);
  // Narrowing to thor2 leaves the five RSG cards, and the count drops to 1 because only rsg[4] is
  // held among them.
  view_->update(strategy::JixStrategyGame::thor2, std::nullopt);
  settle();
  EXPECT_TRUE(shown("history-game-filter"));
  EXPECT_EQ(view_->shown().cards.size(), 5U);
  EXPECT_EQ(text("unresolved-count"), "有 1 筆資料待核對。");
  click("history-clear-game-filter");
  // The clear button only calls the clearGame action; the test checks that the action ran.
  EXPECT_TRUE(cleared_);
  shoot("requested");
}

}  // namespace
}  // namespace jix::slots
