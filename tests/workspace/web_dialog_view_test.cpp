/*
 * Checks how WebDialogView presents a page's alert, confirm and prompt dialogs: which widgets each
 * kind shows, their labels, and which answer reaches the page. The fixture's show() builds a
 * WebDialog whose own callback appends every answer to page_. It also builds a view whose response
 * callback acts as the presenter, taking dialog_ out before answering it. Widgets are found by
 * name and buttons are pressed by emitting their clicked signal, so the tests depend on the view's
 * widget names.
 */
#include "workspace/web_dialog_view.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

using Answer = std::pair<bool, std::string>;

// Looks a widget up by name and casts it to the wanted type; a widget of another type comes back
// as null, and so does a null lookup result.
template <typename Widget>
Widget* findNamed(Gtk::Widget& root, const std::string& name) {
  return dynamic_cast<Widget*>(test::findWidget(root, name));
}

// What a pointer click on the button ends in.
void click(Gtk::Button* button) {
  // An ASSERT failing here returns only from click, so the calling test goes on and fails at its
  // own checks.
  ASSERT_NE(button, nullptr);
  g_signal_emit_by_name(button->gobj(), "clicked");
}

class WebDialogViewTest : public testing::Test {
 protected:
  // Each call replaces dialog_, so only the newest dialog can be answered through the presenter.
  std::unique_ptr<WebDialogView> show(WebDialog::Kind kind, std::string initial = "") {
    dialog_ = std::make_shared<WebDialog>(
        "games.example", "繼續嗎？", kind, std::move(initial),
        [this](bool accepted, const std::string& text) { page_.emplace_back(accepted, text); });
    // The presenter swaps dialog_ for null before responding, so a second button press finds
    // nothing to answer and page_ keeps its single entry.
    auto view = std::make_unique<WebDialogView>(dialog_, [this](bool accepted, const std::string& text) {
      // The presenter: clears the published dialog, then answers it.
      if (auto dialog = std::exchange(dialog_, nullptr)) dialog->respond(accepted, text);
    });
    view->present();
    return view;
  }

  std::shared_ptr<WebDialog> dialog_;
  std::vector<Answer> page_;
};

TEST_F(WebDialogViewTest, AlertShowsOnlyTheConfirmButtonAndReleasesThePage) {
  auto view = show(WebDialog::Kind::alert);
  EXPECT_EQ(view->get_title(), "網頁訊息");
  EXPECT_TRUE(view->get_modal());
  ASSERT_NE(findNamed<Gtk::Label>(*view, "web-dialog-origin"), nullptr);
  EXPECT_EQ(findNamed<Gtk::Label>(*view, "web-dialog-origin")->get_text(), "games.example");
  EXPECT_EQ(findNamed<Gtk::Label>(*view, "web-dialog-message")->get_text(), "繼續嗎？");
  EXPECT_FALSE(findNamed<Gtk::Entry>(*view, "web-dialog-text")->get_visible());
  EXPECT_FALSE(findNamed<Gtk::Button>(*view, "web-dialog-cancel")->get_visible());
  auto* confirm = findNamed<Gtk::Button>(*view, "web-dialog-confirm");
  EXPECT_EQ(confirm->get_label(), "確定");

  view->close();  // no gesture dismisses the sheet
  EXPECT_TRUE(view->get_visible());
  // An alert answers true with empty text.
  click(confirm);
  EXPECT_EQ(page_, (std::vector<Answer>{{true, ""}}));
}

TEST_F(WebDialogViewTest, ConfirmAnswersTrueOrFalse) {
  for (const bool accept : {true, false}) {
    page_.clear();
    auto view = show(WebDialog::Kind::confirm);
    auto* cancel = findNamed<Gtk::Button>(*view, "web-dialog-cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->get_visible());
    EXPECT_EQ(cancel->get_label(), "取消");
    click(findNamed<Gtk::Button>(*view, accept ? "web-dialog-confirm" : "web-dialog-cancel"));
    EXPECT_EQ(page_, (std::vector<Answer>{{accept, ""}}));
  }
}

TEST_F(WebDialogViewTest, PromptStartsWithItsDefaultTextAndCancelDropsWhatWasTyped) {
  auto view = show(WebDialog::Kind::prompt, "bob");
  auto* text = findNamed<Gtk::Entry>(*view, "web-dialog-text");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->get_visible());
  EXPECT_EQ(text->get_text(), "bob");
  EXPECT_EQ(text->get_placeholder_text(), "輸入內容");
  text->set_text("alice");
  click(findNamed<Gtk::Button>(*view, "web-dialog-cancel"));
  click(findNamed<Gtk::Button>(*view, "web-dialog-confirm"));  // too late: answered once
  // Cancel answers false with empty text, even though "alice" had been typed.
  EXPECT_EQ(page_, (std::vector<Answer>{{false, ""}}));

  page_.clear();
  // A fresh dialog and view, since the first one has already been answered.
  auto second = show(WebDialog::Kind::prompt, "bob");
  findNamed<Gtk::Entry>(*second, "web-dialog-text")->set_text("alice");
  click(findNamed<Gtk::Button>(*second, "web-dialog-confirm"));
  EXPECT_EQ(page_, (std::vector<Answer>{{true, "alice"}}));
}

}  // namespace
}  // namespace jix
