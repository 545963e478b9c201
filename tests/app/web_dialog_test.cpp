/*
 * Checks WebDialog: its completion reaches the page exactly once, whether by respond or cancel,
 * and later answers are dropped. Cancel yields a false answer with empty text, a null completion
 * still lets the dialog complete, and each dialog gets a distinct ID that reports version 4.
 * forPage turns an engine script dialog into a WebDialog: it maps the kind, keeps only the
 * origin's host, and keeps the default text only for prompts.
 */
#include "app/web_dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace jix {
namespace {

using Answer = std::pair<bool, std::string>;

TEST(WebDialog, ReachesItsPageExactlyOnceWhateverAnswersFollow) {
  std::vector<Answer> page;
  // "bob" is the prompt's initial text; the completion appends every answer it receives, so any
  // extra call would show up in page.
  WebDialog dialog("a.test", "name?", WebDialog::Kind::prompt, "bob",
                   [&](bool accepted, const std::string& text) { page.emplace_back(accepted, text); });
  EXPECT_FALSE(dialog.completed());
  dialog.respond(true, "alice");
  EXPECT_TRUE(dialog.completed());
  // Neither the cancel nor the second respond may reach the page once the first answer has
  // completed the dialog.
  dialog.cancel();
  dialog.respond(true, "again");
  EXPECT_EQ(page, (std::vector<Answer>{{true, "alice"}}));
}

TEST(WebDialog, CancelGivesTheNegativeAnswerAndEachDialogHasItsOwnId) {
  std::vector<Answer> page;
  WebDialog first("", "sure?", WebDialog::Kind::confirm, "",
                  [&](bool accepted, const std::string& text) { page.emplace_back(accepted, text); });
  // A null completion is allowed: responding still marks the dialog completed, with nothing to
  // call.
  WebDialog second("", "sure?", WebDialog::Kind::confirm, "", nullptr);
  first.cancel();
  second.respond(true, "");  // no completion: nothing to call, still completed
  EXPECT_EQ(page, (std::vector<Answer>{{false, ""}}));
  EXPECT_TRUE(second.completed());
  EXPECT_NE(first.id(), second.id());
  EXPECT_EQ(first.id().version(), 4);
}

TEST(WebDialog, ForPageTakesTheOriginHostAndKeepsDefaultTextOnlyForPrompts) {
  struct Row {
    const char* name;
    platform::web::ScriptDialog::Kind engineKind;
    WebDialog::Kind kind;
    std::string initial;
  };
  // The engine always supplies defaultText "default", yet only the prompt row expects it as
  // initial; alert and confirm drop it.
  const Row rows[] = {
      {"alert", platform::web::ScriptDialog::Kind::alert, WebDialog::Kind::alert, ""},
      {"confirm", platform::web::ScriptDialog::Kind::confirm, WebDialog::Kind::confirm, ""},
      {"prompt", platform::web::ScriptDialog::Kind::prompt, WebDialog::Kind::prompt, "default"},
  };
  for (const auto& row : rows) {
    platform::web::ScriptDialog engine;
    engine.kind = row.engineKind;
    engine.message = "text";
    engine.defaultText = "default";
    // The origin carries scheme, host and port, but only the host "games.example" is kept.
    engine.origin = platform::web::SecurityOrigin{"https", "games.example", 8443};
    std::vector<Answer> page;
    const auto dialog =
        WebDialog::forPage(engine, [&](bool accepted, const std::string& text) { page.emplace_back(accepted, text); });
    EXPECT_EQ(dialog->kind(), row.kind) << row.name;
    EXPECT_EQ(dialog->origin(), "games.example") << row.name;
    EXPECT_EQ(dialog->message(), "text") << row.name;
    EXPECT_EQ(dialog->initial(), row.initial) << row.name;
    dialog->respond(true, "x");
    EXPECT_EQ(page, (std::vector<Answer>{{true, "x"}})) << row.name;
  }
  platform::web::ScriptDialog hostless;
  // An origin with an empty host gives an empty origin string, and forPage accepts a null
  // completion here too.
  hostless.origin = platform::web::SecurityOrigin{"about", "", 0};
  EXPECT_EQ(WebDialog::forPage(hostless, nullptr)->origin(), "");
}

}  // namespace
}  // namespace jix
