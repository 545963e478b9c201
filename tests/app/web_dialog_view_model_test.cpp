/*
 * Checks WebDialogViewModel: the display state it derives for each dialog kind, and that confirm
 * and cancel answer only through the Respond callback it was built with. Presenter stands in for
 * the workspace that owns the shown dialog. Its respond callback takes the published dialog out
 * before answering it, so the first press answers and any later press finds nothing. The tests
 * then read the answers the dialog's completion wrote into page.
 */
#include "app/web_dialog_view_model.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace jix {
namespace {

using Answer = std::pair<bool, std::string>;

// The presenter of the workspace: clears the published dialog, then answers it.
struct Presenter {
  // The dialog currently shown; it is set by publish and reset to null by the first answer.
  std::shared_ptr<WebDialog> published;
  std::vector<Answer> page;

  // Each call replaces the published dialog with a new one whose completion records into page, and
  // it returns that same pointer for the view model to hold.
  std::shared_ptr<WebDialog> publish(WebDialog::Kind kind, std::string initial = "") {
    published = std::make_shared<WebDialog>(
        "a.test", "message", kind, std::move(initial),
        [this](bool accepted, const std::string& text) { page.emplace_back(accepted, text); });
    return published;
  }

  WebDialogViewModel::Respond respond() {
    return [this](bool accepted, const std::string& text) {
      // std::exchange clears published before the dialog is answered, so a second press through
      // this callback sees null and sends nothing.
      auto dialog = std::exchange(published, nullptr);
      if (dialog) dialog->respond(accepted, text);
    };
  }
};

TEST(WebDialogViewModel, ShowsWhatEachKindNeeds) {
  struct Row {
    const char* name;
    WebDialog::Kind kind;
    bool textField;
    bool cancel;
    std::string initialText;
  };
  // A text field appears only for prompts, and a cancel button appears for confirm and prompt but
  // not alert; the title, placeholder and button labels are the same for every kind.
  const Row rows[] = {
      {"alert", WebDialog::Kind::alert, false, false, ""},
      {"confirm", WebDialog::Kind::confirm, false, true, ""},
      {"prompt", WebDialog::Kind::prompt, true, true, "bob"},
  };
  for (const auto& row : rows) {
    Presenter presenter;
    // Only the prompt is published with initial text "bob"; the other kinds get an empty string.
    const WebDialogViewModel model(presenter.publish(row.kind, row.kind == WebDialog::Kind::prompt ? "bob" : ""),
                                   presenter.respond());
    const auto& state = model.state();
    EXPECT_EQ(state.title, "網頁訊息") << row.name;
    EXPECT_EQ(state.origin, "a.test") << row.name;
    EXPECT_EQ(state.message, "message") << row.name;
    EXPECT_EQ(state.showsTextField, row.textField) << row.name;
    EXPECT_EQ(state.placeholder, "輸入內容") << row.name;
    EXPECT_EQ(state.initialText, row.initialText) << row.name;
    EXPECT_EQ(state.showsCancel, row.cancel) << row.name;
    EXPECT_EQ(state.cancelTitle, "取消") << row.name;
    EXPECT_EQ(state.confirmTitle, "確定") << row.name;
  }
}

TEST(WebDialogViewModel, AnswersThroughThePresenterOnceAndDropsTypedTextOnCancel) {
  struct Row {
    const char* name;
    WebDialog::Kind kind;
    bool confirm;
    std::string typed;
    Answer expected;
  };
  // Cancelling a prompt after typing still sends empty text, and a confirm dialog never forwards
  // typed text, so "stray" becomes an empty answer.
  const Row rows[] = {
      {"alert confirmed", WebDialog::Kind::alert, true, "", {true, ""}},
      {"confirm confirmed", WebDialog::Kind::confirm, true, "", {true, ""}},
      {"confirm cancelled", WebDialog::Kind::confirm, false, "", {false, ""}},
      {"prompt confirmed", WebDialog::Kind::prompt, true, "alice", {true, "alice"}},
      {"prompt cancelled after typing", WebDialog::Kind::prompt, false, "alice", {false, ""}},
      {"confirm has no text to send", WebDialog::Kind::confirm, true, "stray", {true, ""}},
  };
  for (const auto& row : rows) {
    Presenter presenter;
    WebDialogViewModel model(presenter.publish(row.kind), presenter.respond());
    if (row.confirm) {
      model.confirm(row.typed);
    } else {
      model.cancel();
    }
    // The model's answer went through the presenter, which cleared its published dialog.
    EXPECT_EQ(presenter.published, nullptr) << row.name;
    // This second press must not add an answer: page still holds only the expected row.
    model.confirm("second press");
    EXPECT_EQ(presenter.page, (std::vector<Answer>{row.expected})) << row.name;
  }
}

}  // namespace
}  // namespace jix
