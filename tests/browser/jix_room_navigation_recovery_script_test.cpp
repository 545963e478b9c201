/*
 * Checks JixRoomNavigationRecoveryScript, which builds a JavaScript body from a nonce, an owner, a
 * game, its version and a navigator module, for one game origin. make returns nothing unless the
 * game is in its table at its accepted version and every input passes its format and size checks.
 * The page tests run the built script through node with a command passed in and read back its
 * answer. It reuses an owned navigator already on the page and installs one from the module only
 * when none exists. Otherwise it answers blocked.
 */
#include "browser/jix_room_navigation_recovery_script.hpp"

#include <gtest/gtest.h>

#include "browser/page_sandbox.hpp"

namespace jix {
namespace {

// 48 lowercase hexadecimal characters; the cases below show that 47 characters or an uppercase
// letter are refused.
const std::string kNonce = "fedcba9876543210fedcba9876543210fedcba9876543210";
const std::string kAtgOrigin = "https://atg-game.example";
const std::string kPage = "https://atg-game.example/egames/play?gn=golden-seth";

// A navigator module: installs a navigator owned by the nonce and slot reader it is given.
const std::string kReader =
    "window.__moduleRan=true;\n"
    "function installJixConfirmedRoomNavigation(profile,nonce,owner,options){\n"
    "  window.__options=options;\n"
    "  window.__jixConfirmedRoomNavigationV1={jixOwns:(n,o)=>n===nonce&&o===owner,"
    "execute:async(c)=>({state:'sent',reason:'installed-'+c.target})};\n"
    "}";

// Defaults form a valid golden-seth request, so each case below changes only one input.
std::optional<std::string> make(const std::string& game = "golden-seth", const std::string& version = "v1.1.5_8",
                                const std::string& reader = kReader, const std::string& nonce = kNonce,
                                const std::string& owner = "owner1") {
  return JixRoomNavigationRecoveryScript::make(nonce, owner, game, version, reader, kAtgOrigin);
}

TEST(JixRoomNavigationRecoveryScript, DeclaresTheCommandIdentityFirstAndAwaitsTheNavigatorLast) {
  const auto script = make();
  ASSERT_TRUE(script);
  // The identity is declared as quoted constants before any module text.
  const std::string prefix =
      "const jixNonce=\"" + kNonce + "\",jixOwner=\"owner1\",jixGame=\"golden-seth\",jixVersion=\"v1.1.5_8\";";
  EXPECT_EQ(script->substr(0, prefix.size()), prefix);
  // The script is an async body whose last step awaits the navigator with the command.
  EXPECT_TRUE(script->ends_with("return await navigator.execute(command);"));
  // The navigator is installed with resumeAfterReload false, which the last test confirms from
  // inside the page.
  EXPECT_NE(script->find("installJixConfirmedRoomNavigation(profile,jixNonce,jixOwner,{resumeAfterReload:false});"),
            std::string::npos);
}

TEST(JixRoomNavigationRecoveryScript, AcceptsOnlyTheGameTableWithItsVersions) {
  // Each accepted game has one version, and make refuses a version that belongs to another game.
  EXPECT_EQ(JixRoomNavigationRecoveryScript::acceptedVersion("egyptian-mythology"), "v3.4.31_3");
  EXPECT_EQ(JixRoomNavigationRecoveryScript::acceptedVersion("golden-seth"), "v1.1.5_8");
  // A module of exactly 50,000 bytes builds and one byte more does not, so the size limit is
  // inclusive.
  const struct {
    const char* name;
    std::optional<std::string> script;
    bool built;
  } cases[] = {
      {"golden-seth at its version", make("golden-seth", "v1.1.5_8"), true},
      {"egyptian-mythology at its version", make("egyptian-mythology", "v3.4.31_3"), true},
      {"golden-seth at another version", make("golden-seth", "v1.1.5_9"), false},
      {"golden-seth at the other game's version", make("golden-seth", "v3.4.31_3"), false},
      {"game outside the table", make("PowerOfThor", "v1.1.5_8"), false},
      {"nonce with an uppercase letter", make("golden-seth", "v1.1.5_8", kReader, "F" + kNonce.substr(1)), false},
      {"nonce of 47 digits", make("golden-seth", "v1.1.5_8", kReader, kNonce.substr(1)), false},
      {"owner with an uppercase letter", make("golden-seth", "v1.1.5_8", kReader, kNonce, "Owner"), false},
      {"module of 50,000 bytes", make("golden-seth", "v1.1.5_8", std::string(50'000, ';')), true},
      {"module over 50,000 bytes", make("golden-seth", "v1.1.5_8", std::string(50'001, ';')), false},
      {"module that is not UTF-8", make("golden-seth", "v1.1.5_8", "\xc3"), false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(row.script.has_value(), row.built) << row.name;
  }
}

// A command that matches every identity constant of the default script and names target 12.
const std::string kCommand =
    "{nonce:'" + kNonce + "',frameID:'owner1',game:'golden-seth',version:'v1.1.5_8',target:'12'}";
// A slot reader that claims ownership only for the default nonce and owner1.
const std::string kLedger = "window.__jixMobileSlotReaderV1={jixOwns:(n,o)=>n==='" + kNonce + "'&&o==='owner1'};";
// Profile lookup that recognises only golden-seth URLs; the rows below show that its provider,
// version and origin must each match for the module to run.
const std::string kProfile =
    "window.JixSlotProfiles={fromUrl:(href)=>href.includes('gn=golden-seth')?"
    "{id:'golden-seth',version:'v1.1.5_8',provider:'ATG',origin:'https://atg-game.example'}:null};";
// An installed navigator that owns any nonce and answers 'existing', so that answer shows it was
// reused rather than replaced.
const std::string kNavigator =
    "window.__jixConfirmedRoomNavigationV1={jixOwns:()=>true,execute:async()=>({state:'sent',reason:'existing'})};";

TEST(JixRoomNavigationRecoveryScript, RunsTheOwnedNavigatorAndInstallsOneOnlyWhenNoneExists) {
  // The page sandbox runs scripts in node, so these cases are skipped without it.
  if (!test::nodeAvailable()) {
    GTEST_SKIP() << "node is not installed";
  }
  const auto replace = [](std::string text, const std::string& from, const std::string& to) {
    // Replaces the first occurrence only, which is enough because each replaced value appears once
    // in its text.
    return text.replace(text.find(from), from.size(), to);
  };
  // Answer for any command, page or ownership mismatch; the module never runs in those rows.
  const std::string changed = R"({"reason":"changed","state":"blocked"})";
  // Answer when the page has no profile or its provider, version or origin disagrees with the
  // script.
  const std::string unsupported = R"({"reason":"unsupported","state":"blocked"})";
  const struct {
    const char* name;
    std::string href;
    std::string setup;
    std::string command;
    std::string expected;
    bool moduleRuns;
  } cases[] = {
      {"existing navigator", kPage, kLedger + kNavigator, kCommand, R"({"reason":"existing","state":"sent"})", false},
      {"navigator installed", kPage, kLedger + kProfile, kCommand, R"({"reason":"installed-12","state":"sent"})", true},
      {"command of another nonce", kPage, kLedger + kNavigator, replace(kCommand, kNonce, std::string(48, '0')),
       changed, false},
      {"command of another frame", kPage, kLedger + kNavigator, replace(kCommand, "owner1", "owner2"), changed, false},
      {"command of another game", kPage, kLedger + kNavigator, replace(kCommand, "golden-seth", "egyptian-mythology"),
       changed, false},
      {"command of another version", kPage, kLedger + kNavigator, replace(kCommand, "v1.1.5_8", "v1.1.5_7"), changed,
       false},
      {"no command", kPage, kLedger + kNavigator, "undefined", changed, false},
      {"page of another game", "https://atg-game.example/egames/play?gn=egyptian-mythology", kLedger + kNavigator,
       kCommand, changed, false},
      {"page on an explicit port", "https://atg-game.example:444/egames/play?gn=golden-seth", kLedger + kNavigator,
       kCommand, changed, false},
      {"page with a password", "https://u:p@atg-game.example/egames/play?gn=golden-seth", kLedger + kNavigator,
       kCommand, changed, false},
      {"slot reader of another frame", kPage, "window.__jixMobileSlotReaderV1={jixOwns:()=>false};" + kNavigator,
       kCommand, changed, false},
      {"navigator of another frame", kPage,
       kLedger + "window.__jixConfirmedRoomNavigationV1={jixOwns:()=>false,execute:async()=>({state:'sent'})};",
       kCommand, changed, false},
      {"navigator without execute", kPage, kLedger + "window.__jixConfirmedRoomNavigationV1={jixOwns:()=>true};",
       kCommand, changed, false},
      {"no slot profile", kPage, kLedger, kCommand, unsupported, false},
      {"profile of another provider", kPage, kLedger + replace(kProfile, "'ATG'", "'RSG'"), kCommand, unsupported,
       false},
      {"profile of another version", kPage, kLedger + replace(kProfile, "version:'v1.1.5_8'", "version:'v1'"), kCommand,
       unsupported, false},
      {"profile of another origin", kPage,
       kLedger + replace(kProfile, "origin:'https://atg-game.example'", "origin:'https://x.example'"), kCommand,
       unsupported, false},
  };
  // Each row builds the same default script and runs it against that row's address, setup and
  // command.
  for (const auto& row : cases) {
    const auto script = make();
    ASSERT_TRUE(script);
    // The report tells whether the module text ran, which separates reuse of a navigator from
    // installing one.
    const auto outcome = test::runInPage({.script = *script,
                                          .href = row.href,
                                          .setup = row.setup,
                                          .report = "window.__moduleRan===true",
                                          .asyncBody = true,
                                          .command = row.command});
    ASSERT_TRUE(outcome) << row.name;
    // nlohmann::json sorts object keys when dumping, which is why reason comes before state in the
    // expected text.
    EXPECT_EQ(outcome->value("result", nlohmann::json()).dump(), row.expected) << row.name << ": " << outcome->dump();
    EXPECT_EQ(outcome->value("report", false), row.moduleRuns) << row.name;
  }
}

// Reads back the options the module's installer received.
TEST(JixRoomNavigationRecoveryScript, InstallsTheNavigatorWithoutResumingAfterReload) {
  if (!test::nodeAvailable()) {
    GTEST_SKIP() << "node is not installed";
  }
  const auto script = make();
  ASSERT_TRUE(script);
  const auto outcome = test::runInPage({.script = *script,
                                        .href = kPage,
                                        .setup = kLedger + kProfile,
                                        .report = "window.__options",
                                        .asyncBody = true,
                                        .command = kCommand});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->at("report").dump(), R"({"resumeAfterReload":false})") << outcome->dump();
}

}  // namespace
}  // namespace jix
