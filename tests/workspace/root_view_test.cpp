/*
 * Builds the real GTK root view over the workspace fixture and checks what appears on screen. It
 * covers the preparing screen before the workspace, the header and sidebar, each page's panels,
 * the Ctrl+digit shortcuts, the clear-data confirmation, the simulation and web-dialog sheets, and
 * an idle workspace that stops drawing. Widgets are looked up by name with find, clicks are
 * emitted as signals, and turn runs the main loop so the model's posted work and the view's
 * rebuild happen. Most tests present the window and take two turns before checking the workspace.
 */
#include "workspace/root_view.hpp"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/passwordentry.h>

#include <gdkmm/display.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtk/jix_style.hpp"
#include "support/gtk/frames_drawn.hpp"
#include "workspace/workspace_view_fixture.hpp"

namespace jix {
namespace {

// Adds nothing to the fixture and only groups these tests.
class RootViewTest : public test::WorkspaceViewTest {};

// Runs the window's Ctrl+digit shortcut as the key press would.
bool pressControlDigit(Gtk::Window& window, char digit) {
  // GTK prints a trigger as "<Control>" followed by the key name, so pressing '3' looks for the
  // trigger string "<Control>3".
  const std::string wanted = std::string("<Control>") + digit;
  // The observed list and each item taken from it hold references, which is why every controller,
  // shortcut and the list itself are unreffed below.
  GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(window.gobj()));
  bool ran = false;
  for (guint i = 0; i < g_list_model_get_n_items(controllers) && !ran; ++i) {
    auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
    // Only capture-phase shortcut controllers are searched, and both loops stop at the first
    // shortcut that runs.
    if (GTK_IS_SHORTCUT_CONTROLLER(controller) &&
        gtk_event_controller_get_propagation_phase(controller) == GTK_PHASE_CAPTURE) {
      GListModel* shortcuts = G_LIST_MODEL(controller);
      for (guint j = 0; j < g_list_model_get_n_items(shortcuts) && !ran; ++j) {
        auto* shortcut = static_cast<GtkShortcut*>(g_list_model_get_item(shortcuts, j));
        char* trigger = gtk_shortcut_trigger_to_string(gtk_shortcut_get_trigger(shortcut));
        if (wanted == trigger) {
          // An exclusive activation returns false when the action does not run, so a matching
          // shortcut that refuses counts as not pressed.
          ran = gtk_shortcut_action_activate(gtk_shortcut_get_action(shortcut), GTK_SHORTCUT_ACTION_EXCLUSIVE,
                                             GTK_WIDGET(window.gobj()), nullptr);
        }
        g_free(trigger);
        g_object_unref(shortcut);
      }
    }
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  // False both when no trigger matches and when a match did not run.
  return ran;
}

TEST_F(RootViewTest, BeforeTheWorkspaceIsReadyOnlyThePreparingScreenIsBuilt) {
  makeRoot();
  window_->present();
  ASSERT_NE(find("workspace-preparing"), nullptr);
  EXPECT_EQ(find("jix-workspace"), nullptr);
  EXPECT_EQ(find("workspace-sidebar"), nullptr);
  EXPECT_EQ(test::shownTexts(*find("workspace-preparing")), std::vector<std::string>{"正在開啟會員空間…"});
  // No workspace is built yet, so Ctrl+3 finds no shortcut that runs.
  EXPECT_FALSE(pressControlDigit(*window_, '3'));
}

TEST_F(RootViewTest, AFailedPreparationShowsTheMessageAndRetries) {
  // The baccarat store refuses a profile key that is not 24 lowercase hex digits.
  profiles_.key = "not-a-profile-key";
  // The first turn runs the failing launch task, and the second rebuilds the preparing screen with
  // the failure title, the message and the retry button.
  makeRoot();
  window_->present();
  turn();  // the launch task
  turn();
  EXPECT_EQ(test::shownTexts(*find("workspace-preparing")),
            (std::vector<std::string>{"會員資料尚未準備好", "百家樂紀錄尚未保存，請檢查儲存空間後重試。", "重新確認"}));
  profiles_.key = test::kProfileKey;
  // The retry uses the restored key, and one turn later the workspace is built and mapped.
  click("workspace-preparing-retry");
  turn();
  ASSERT_NE(find("jix-workspace"), nullptr);
  EXPECT_TRUE(find("jix-workspace")->get_mapped());
}

TEST_F(RootViewTest, TheWorkspaceShowsHeaderSidebarAndTheCloudRadar) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  turn();
  ASSERT_NE(find("jix-workspace"), nullptr);
  // The header and the sidebar's heading plus its five row titles are the only visible texts. Each
  // tab also carries its title as accessible label and tooltip.
  EXPECT_EQ(test::shownTexts(*find("workspace-header")), (std::vector<std::string>{"Zidozid 電子百家補助程式"}));
  EXPECT_EQ(test::shownTexts(*find("workspace-sidebar")),
            (std::vector<std::string>{"遊戲工作台", "選房雷達", "打法", "遊戲", "我的戰報", "設定"}));
  for (const char* id : {"radar-tab", "strategy-tab", "browser-tab", "history-tab", "settings-tab"}) {
    EXPECT_NE(find(id), nullptr) << id;
  }
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(*find("strategy-tab"), "打法", &problem)) << problem;
  EXPECT_EQ(find("strategy-tab")->get_tooltip_text(), "打法");
  ASSERT_NE(find("jix-cloud-radar"), nullptr);
  // The game pane is built but fully transparent, untargetable and hidden from accessibility while
  // another page is in front.
  EXPECT_EQ(find("game-pane")->get_opacity(), 0);
  EXPECT_FALSE(find("game-pane")->get_can_target());
  EXPECT_TRUE(test::isHiddenFromAccessibility(*find("game-pane")));
}

TEST_F(RootViewTest, TheCloudRadarPageDrivesTheSessionsRadar) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  turn();
  ASSERT_NE(find("jix-cloud-radar"), nullptr);
  // The cloud radar's buttons write straight to the session's radar, and the turn after refresh
  // lets the view report the radar visible.
  click("cloud-game-golden-seth");
  EXPECT_EQ(session().cloudRadar().game(), "golden-seth");
  click("cloud-refresh-button");
  EXPECT_TRUE(session().cloudRadar().hasRequestedRooms());
  turn();
  EXPECT_EQ(session().cloudRadar().radarVisible(), true);
}

TEST_F(RootViewTest, TheLiveBaccaratRadarIsTheBaccaratPanelAndItsPagesAreReachable) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  turn();
  // The detected game reaches the view only through the session's changed signal, and a turn then
  // rebuilds the radar page.
  access().setDetectedGame("T9-Baccarat");
  session().changed.emit();
  turn();
  ASSERT_NE(find("jix-radar-workbench"), nullptr);
  EXPECT_NE(find("baccarat-multi-table-radar"), nullptr) << "the workbench opens on the radar";
  ASSERT_NE(find("baccarat-radar-empty-reason"), nullptr);
  EXPECT_EQ(test::shownTexts(*find("baccarat-radar-empty-reason")),
            std::vector<std::string>{"先在支援的平台開啟任一百家樂桌，JIX 才能讀取桌台資料；不用下注。"});
  // Tabs are clicked out of order, ending on the first, so each page has to be built by its own
  // tab.
  const std::pair<const char*, const char*> pages[] = {{"baccarat-workspace-tab-3", "baccarat-probability-analysis"},
                                                       {"baccarat-workspace-tab-2", "baccarat-history"},
                                                       {"baccarat-workspace-tab-1", "baccarat-multi-table-radar"}};
  for (const auto& [button, page] : pages) {
    click(button);
    turn();
    EXPECT_NE(find(page), nullptr) << page;
  }
  // None of the workbench's visible texts is the under-construction placeholder.
  for (const std::string& text : test::shownTexts(*find("jix-radar-workbench"))) {
    EXPECT_NE(text, "此頁面尚在建置中");
  }
}

TEST_F(RootViewTest, AnRsgGameGetsItsRadarPageWhoseButtonsSwitchPages) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  turn();
  // An RSG game window together with its detected id switches the radar page to the RSG radar.
  openGameWindow(test::kRsgGameUrl);
  access().setDetectedGame("PowerOfThor");
  session().changed.emit();
  turn();
  ASSERT_NE(find("rsg-game-radar"), nullptr);
  EXPECT_NE(find("thor-local-30day-summary"), nullptr);
  EXPECT_NE(find("rsg-radar-open-symbols"), nullptr) << "the shipped catalogue has symbols of this game";
  // The history button moves the model to the history page.
  click("rsg-radar-open-history");
  turn();
  EXPECT_EQ(root_->model().page(), RootViewModel::kHistory);

  root_->model().select(RootViewModel::kRadar);
  turn();
  // The seth button enters browse mode on the cloud radar, so the RSG radar is torn down.
  click("rsg-radar-open-seth");
  turn();
  EXPECT_EQ(find("rsg-game-radar"), nullptr);
  EXPECT_NE(find("jix-cloud-radar"), nullptr);
}

TEST_F(RootViewTest, ControlDigitsSelectPagesAndTheGamePageStaysBuilt) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  turn();
  // Kept to compare identity: finding the same widget after page changes shows the game page is
  // never rebuilt.
  Gtk::Widget* pane = find("game-pane");
  ASSERT_NE(pane, nullptr);

  // Ctrl+3 selects the third sidebar row, the game page. The pane turns opaque and targetable, and
  // the cloud radar is removed.
  ASSERT_TRUE(pressControlDigit(*window_, '3'));
  turn();
  EXPECT_EQ(root_->model().page(), RootViewModel::kGame);
  EXPECT_EQ(find("game-pane"), pane);
  EXPECT_EQ(pane->get_opacity(), 1);
  EXPECT_TRUE(pane->get_can_target());
  EXPECT_EQ(find("jix-cloud-radar"), nullptr);
  // Compact: icons only.
  EXPECT_EQ(test::shownTexts(*find("workspace-sidebar")), std::vector<std::string>{});

  // A symbol request set before Ctrl+2 is cleared by that selection, as select does for the
  // strategy page.
  root_->model().openSymbols();
  ASSERT_TRUE(pressControlDigit(*window_, '2'));
  turn();
  EXPECT_EQ(root_->model().page(), RootViewModel::kStrategy);
  EXPECT_FALSE(root_->model().state().strategyOpensSymbols);
  EXPECT_NE(find("jix-strategy-library"), nullptr);
  EXPECT_EQ(find("game-pane"), pane);
}

TEST_F(RootViewTest, TheRecordsPageShowsTheRequestedGameAndItsButtonsChangeIt) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  root_->model().openHistory(strategy::JixStrategyGame::thor2);
  turn();
  ASSERT_NE(find("jix-round-history"), nullptr);
  ASSERT_NE(find("history-game-filter"), nullptr);
  // openHistory with thor2 shows the game filter. Clearing it hides the filter and drops the
  // model's game.
  EXPECT_TRUE(find("history-game-filter")->get_visible());

  click("history-clear-game-filter");
  turn();
  EXPECT_FALSE(root_->model().state().historyGame);
  EXPECT_FALSE(find("history-game-filter")->get_visible());

  // The baccarat button makes baccarat the game, and the page then shows the baccarat records
  // heading.
  click("history-open-baccarat");
  turn();
  EXPECT_EQ(root_->model().state().historyGame, strategy::JixStrategyGame::baccarat);
  const auto texts = test::shownTexts(*find("jix-round-history"));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "百家樂公開觀察紀錄"), texts.end());
}

TEST_F(RootViewTest, TheStrategyPageHoldsTheSymbolEditorOfTheGameInView) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  root_->model().openSymbols();
  turn();
  EXPECT_NE(find("jix-strategy-library"), nullptr);
  EXPECT_EQ(find("symbol-plan-picker"), nullptr);  // no game in view

  // With an RSG game detected, reopening symbols builds that game's symbol editor with its
  // symbols.
  openGameWindow(test::kRsgGameUrl);
  access().setDetectedGame("PowerOfThor");
  root_->model().openSymbols();
  turn();
  EXPECT_NE(find("jix-strategy-library"), nullptr);
  EXPECT_NE(find("symbols-PowerOfThor"), nullptr);
  EXPECT_NE(find("symbol-select-hammer"), nullptr);
}

TEST_F(RootViewTest, TheStrategyPageHoldsTheBettingPlanPanelOfLiveBaccarat) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  access().setDetectedGame("T9-Baccarat");
  click("strategy-tab");
  turn();
  ASSERT_NE(find("jix-strategy-library"), nullptr);
  ASSERT_NE(find("baccarat-plan"), nullptr);
  // The panel edits the table store's plan draft, as the baccarat panel's own plan page does.
  auto* unit = dynamic_cast<Gtk::Entry*>(find("baccarat-plan-unit"));
  ASSERT_NE(unit, nullptr);
  // Text typed in the unit field reaches the session's baccarat budget draft after a turn.
  unit->set_text("250");
  turn();
  EXPECT_EQ(session().baccarat().budgetDraft().unit, "250");
  EXPECT_EQ(find("baccarat-plan-unit"), unit) << "the panel outlives the page's redraws";
}

TEST_F(RootViewTest, SettingsShowTheVersionAndOpenTheSimulationSheet) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  turn();
  click("settings-tab");
  turn();
  ASSERT_NE(find("workspace-settings"), nullptr);
  EXPECT_EQ(test::labelText(find("settings-version")), "1.2.3 (45)");
  EXPECT_TRUE(find("settings-clear-website-data")->get_sensitive());
  // The radar credential: nothing to save before something is typed, a malformed one is refused
  // and never kept, a sound one is held and can be forgotten.
  auto* field = dynamic_cast<Gtk::PasswordEntry*>(find("radar-credential-field"));
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(find("radar-credential-save")->get_sensitive());
  // A value holding a line break and an extra header line is refused, and nothing is stored.
  field->set_text("not a credential\r\nX-Injected: 1");
  click("radar-credential-save");
  EXPECT_FALSE(session().radarProfile()->radarCredential());
  // A well-formed value is stored, and the field is emptied.
  field->set_text("abc.def");
  click("radar-credential-save");
  EXPECT_EQ(session().radarProfile()->radarCredential(), "abc.def");
  EXPECT_EQ(field->get_text(), "") << "what was typed is not kept on screen";
  click("radar-credential-forget");
  EXPECT_FALSE(session().radarProfile()->radarCredential());

  // The simulation opens as a separate sheet window. Its close button destroys the sheet and
  // clears the model's flag.
  click("simulation-tab");
  turn();
  ASSERT_NE(root_->simulationSheet(), nullptr);
  EXPECT_EQ(root_->simulationSheet()->get_title(), "三段式模擬");
  Gtk::Widget* close = test::findWidget(*root_->simulationSheet(), "simulation-close");
  ASSERT_NE(close, nullptr);
  g_signal_emit_by_name(close->gobj(), "clicked");
  turn();
  EXPECT_EQ(root_->simulationSheet(), nullptr);
  EXPECT_FALSE(root_->model().state().showsSimulation);
}

// The settings page on screen changes its word on logins when the engine makes a store it keeps
// in memory only.
TEST_F(RootViewTest, SettingsTellWhenLoginsAreKeptOnlyUntilTheApplicationQuits) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  click("settings-tab");
  turn();
  EXPECT_EQ(test::labelText(find(SettingsState::kWebsiteNoteId)), SettingsState::kWebsiteNote);

  // The keeping is set before the web view is made, so the new store reports thisRun and the label
  // changes on the next turn.
  engine_.setSharedWebsiteDataKeeping(platform::web::WebsiteDataKeeping::thisRun);
  session().makeWebView();
  turn();
  EXPECT_EQ(test::labelText(find(SettingsState::kWebsiteNoteId)), SettingsState::kWebsiteNoteThisRun);
}

TEST_F(RootViewTest, ClearingWebsiteDataAsksFirstAndCancelClearsNothing) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  turn();
  click("settings-tab");
  turn();
  click("settings-clear-website-data");
  turn();
  Gtk::Window* confirmation = root_->clearConfirmation();
  ASSERT_NE(confirmation, nullptr);
  // The confirmation is a modal sheet holding the title, the explanation, cancel and confirm.
  EXPECT_TRUE(confirmation->get_modal());
  EXPECT_EQ(test::shownTexts(*confirmation),
            (std::vector<std::string>{"清除這個 App 的網站登入資料？", "下次開啟網站需要重新登入。", "取消",
                                      "清除並登出網站"}));
  confirmation->close();  // the window manager's close is the cancel action
  turn();
  EXPECT_EQ(root_->clearConfirmation(), nullptr);
  EXPECT_FALSE(session().message());

  click("settings-clear-website-data");
  turn();
  // Confirm closes the sheet. Clearing finishes only when the engine reports it, and the message
  // comes one turn later.
  g_signal_emit_by_name(test::findWidget(*root_->clearConfirmation(), "clear-website-data-confirm")->gobj(), "clicked");
  turn();
  EXPECT_EQ(root_->clearConfirmation(), nullptr);
  ASSERT_TRUE(engine_.finishClearWebsiteData());
  turn();
  EXPECT_EQ(session().message(), "已清除這個 App 的網站登入資料。");
}

TEST_F(RootViewTest, APageDialogIsAnsweredOnlyAfterTheSessionForgotIt) {
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  turn();
  std::vector<std::string> answers;
  bool sessionStillHeldIt = true;
  auto dialog = std::make_shared<WebDialog>("games.example", "繼續嗎？", WebDialog::Kind::confirm, "",
                                            [&](bool accepted, const std::string&) {
                                              // Records whether the session still holds the dialog
                                              // when the answer arrives. The sheet must let the
                                              // session drop it before answering.
                                              sessionStillHeldIt = session().dialog() != nullptr;
                                              answers.push_back(accepted ? "accepted" : "declined");
                                            });
  session().setDialog(dialog);
  turn();
  ASSERT_NE(root_->dialogSheet(), nullptr);
  EXPECT_TRUE(root_->dialogSheet()->get_modal());
  // Confirming answers "accepted" once and closes the sheet.
  g_signal_emit_by_name(test::findWidget(*root_->dialogSheet(), "web-dialog-confirm")->gobj(), "clicked");
  turn();
  EXPECT_EQ(answers, std::vector<std::string>{"accepted"});
  EXPECT_FALSE(sessionStillHeldIt);
  EXPECT_EQ(root_->dialogSheet(), nullptr);

  // A dialog the session withdraws itself closes its sheet.
  session().setDialog(
      std::make_shared<WebDialog>("games.example", "?", WebDialog::Kind::alert, "", [](bool, const std::string&) {}));
  turn();
  ASSERT_NE(root_->dialogSheet(), nullptr);
  // Withdrawing the dialog from the session closes its sheet with no answer.
  session().setDialog(nullptr);
  turn();
  EXPECT_EQ(root_->dialogSheet(), nullptr);
}

TEST_F(RootViewTest, AnswerOnASheetANewerDialogReplacedLeavesTheNewerDialogWaiting) {
  std::vector<std::string> answers;
  const auto record = [&answers](std::string name) {
    return [&answers, name](bool accepted, const std::string&) {
      answers.push_back(name + (accepted ? " accepted" : " declined"));
    };
  };
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  turn();
  auto older = std::make_shared<WebDialog>("games.example", "先前", WebDialog::Kind::confirm, "", record("older"));
  session().setDialog(older);
  turn();
  ASSERT_NE(root_->dialogSheet(), nullptr);
  Gtk::Window* olderSheet = root_->dialogSheet();

  // A newer panel replaces the older one before the sheet is redrawn, and the user answers the
  // sheet still showing the older one.
  auto newer = std::make_shared<WebDialog>("games.example", "之後", WebDialog::Kind::confirm, "", record("newer"));
  // Cancelling the older dialog answers it "declined". The click that follows on its stale sheet
  // must not answer the newer one.
  older->cancel();
  session().setDialog(newer);
  g_signal_emit_by_name(test::findWidget(*olderSheet, "web-dialog-confirm")->gobj(), "clicked");
  turn();

  // Only the cancel answered. The stale click went nowhere, and the newer dialog still waits on a
  // rebuilt sheet showing its own message.
  EXPECT_EQ(answers, std::vector<std::string>{"older declined"});
  EXPECT_EQ(session().dialog(), newer);
  ASSERT_NE(root_->dialogSheet(), nullptr);
  const auto* message = dynamic_cast<Gtk::Label*>(test::findWidget(*root_->dialogSheet(), "web-dialog-message"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->get_text(), "之後");

  // The newer sheet answers its own page.
  g_signal_emit_by_name(test::findWidget(*root_->dialogSheet(), "web-dialog-confirm")->gobj(), "clicked");
  turn();
  EXPECT_EQ(answers, (std::vector<std::string>{"older declined", "newer accepted"}));
  EXPECT_EQ(session().dialog(), nullptr);
  EXPECT_EQ(root_->dialogSheet(), nullptr);
}

// Once the workspace has replaced the preparing screen, an idle window draws nothing: the
// preparing screen's spinner, hidden behind the workspace, once kept the whole window redrawing.
TEST_F(RootViewTest, TheIdleWorkspaceDrawsNoFramesOnAnyPage) {
  ASSERT_TRUE(JixStyle::install(Gdk::Display::get_default()).loaded);
  profiles_.key = test::kProfileKey;
  makeRoot();
  window_->present();
  turn();
  // The frame counter sees a redraw that is asked for (on a loaded machine the preparing screen may
  // be gone before a frame of its spinner is counted).
  window_->queue_draw();
  ASSERT_GT(test::framesDrawnIn(*window_, 1000), 0) << "no frame was counted";
  turn();
  ASSERT_NE(find("jix-workspace"), nullptr);
  // The preparing screen stays built behind the workspace, but its spinner must have stopped.
  auto* spinner = dynamic_cast<Gtk::Spinner*>(find("workspace-preparing-progress")->get_first_child());
  ASSERT_NE(spinner, nullptr);
  EXPECT_FALSE(spinner->get_spinning());

  // Each page is checked on its own: select it, take a turn, then count frames.
  for (const int page : {RootViewModel::kRadar, RootViewModel::kStrategy, RootViewModel::kGame, RootViewModel::kHistory,
                         RootViewModel::kSettings}) {
    root_->model().select(page);
    turn();
    // The page change may animate for a moment; then nothing moves. A clock on a page may still
    // redraw once a second; an animation left running draws about sixty frames a second, in every
    // second. A loaded machine may take a few seconds to finish the page change, so the quietest
    // of a few seconds counts.
    test::framesDrawnIn(*window_, 500);
    int fewest = test::framesDrawnIn(*window_, 1000);
    // Up to five one-second windows are sampled, stopping once one draws at most 3 frames. A page
    // passes when its quietest second drew at most 3.
    for (int second = 1; second < 5 && fewest > 3; ++second) {
      fewest = std::min(fewest, test::framesDrawnIn(*window_, 1000));
    }
    EXPECT_LE(fewest, 3) << "page " << page;
  }
}

TEST_F(RootViewTest, AnOpenGameWindowDisablesClearingAndKeepsTheWorkspace) {
  // The game window is open before the root is built, so one turn already shows the workspace, and
  // the settings page's clear button is insensitive.
  access().setGameWindow(true);
  makeRoot();
  window_->present();
  turn();
  ASSERT_NE(find("jix-workspace"), nullptr);
  root_->model().select(RootViewModel::kSettings);
  turn();
  EXPECT_FALSE(find("settings-clear-website-data")->get_sensitive());
}

}  // namespace
}  // namespace jix
