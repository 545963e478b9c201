/*
 * Checks JixSymbolRefreshScript, which builds a self-running JavaScript expression from a nonce,
 * an owner, a game, a JSON catalogue of symbol profiles and a reader module. make refuses
 * malformed identities, games outside its table, and catalogues or modules that are malformed or
 * too large; the catalogue is parsed and written back compactly into the script. In the page the
 * script checks the address and the ownership of the slot reader and of any previous symbol reader
 * before it runs the module. It then installs the new reader, stops the old one and answers with
 * the new frame id, and any exception ends as failed.
 */
#include "browser/jix_symbol_refresh_script.hpp"

#include <gtest/gtest.h>

#include "browser/page_sandbox.hpp"

namespace jix {
namespace {

// 48 lowercase hexadecimal characters, the only nonce form the cases below accept.
const std::string kNonce = "0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kOwner = "owner1";
const std::string kAtgOrigin = "https://atg-game.example";
// Two entries, the second without a version; its spacing is gone once the script embeds it.
const std::string kCatalog = R"([ {"game": "golden-seth", "version": "v1"}, {"game": "egyptian-mythology"} ])";

// A symbol reader module that installs a reader owned by the given nonce and slot reader.
const std::string kReader =
    "window.__moduleRan=true;\n"
    "function installJixSlotSymbols(nonce,profiles,owner){\n"
    "  window.__installed=[nonce,profiles.length,owner];\n"
    "  window.__jixSlotSymbolsV1={jixFrameID:'sym42',jixOwns:(n,o)=>n===nonce&&o===owner,stop(){}};\n"
    "  return true;\n"
    "}";

std::optional<std::string> make(const std::string& game = "golden-seth", const std::string& catalog = kCatalog,
                                const std::string& reader = kReader, const std::string& nonce = kNonce,
                                const std::string& owner = kOwner) {
  return JixSymbolRefreshScript::make(nonce, owner, game, catalog, reader, kAtgOrigin);
}

// A JSON array of count copies of one golden-seth entry, used to probe the limit of eight
// profiles.
std::string profiles(int count) {
  std::string list = "[";
  for (int i = 0; i < count; ++i) {
    list += (i == 0 ? "" : ",") + std::string(R"({"game":"golden-seth"})");
  }
  return list + "]";
}

TEST(JixSymbolRefreshScript, DeclaresItsConstantsFirstAndCatchesEveryException) {
  const auto script = make();
  ASSERT_TRUE(script);
  // The body sits inside an arrow function that is called at once within try, and the constants
  // come first with module still undefined.
  const std::string prefix =
      "(()=>{try{\n  const jixNonce=\"" + kNonce +
      "\",jixOwner=\"owner1\",jixGame=\"golden-seth\","
      R"(jixSymbolProfiles=[{"game":"golden-seth","version":"v1"},{"game":"egyptian-mythology"}],module=undefined;)";
  EXPECT_EQ(script->substr(0, prefix.size()), prefix);
  // Any exception, including one thrown by the module text, becomes {state:'failed'}.
  EXPECT_TRUE(script->ends_with("}catch(_){return {state:'failed'};}})()"));
  // The old reader is stopped only after the new module text has run.
  const auto moduleAt = script->find(kReader);
  ASSERT_NE(moduleAt, std::string::npos);
  // Ownership is refused before the module text, so a page that is not owned never runs it.
  EXPECT_LT(script->find("return {state:'wrong-owner'}"), moduleAt);
  // Because the stop comes after the module text, a module that throws first leaves the old reader
  // in place.
  EXPECT_GT(script->find("if(old)old.stop();"), moduleAt);
}

TEST(JixSymbolRefreshScript, RefusesMalformedIdentitiesGamesCataloguesAndModules) {
  // Owners may not contain a hyphen, be empty or exceed 80 characters. Games outside the table are
  // refused, such as sl2602 or an RSG game. A catalogue must be a non-empty JSON array of at most
  // eight profiles and 32,000 bytes, whose game fields are strings and which includes the
  // requested game.
  const struct {
    const char* name;
    std::optional<std::string> script;
  } cases[] = {
      {"nonce with an uppercase letter", make("golden-seth", kCatalog, kReader, "A" + kNonce.substr(1))},
      {"nonce of 47 digits", make("golden-seth", kCatalog, kReader, kNonce.substr(1))},
      {"owner with a hyphen", make("golden-seth", kCatalog, kReader, kNonce, "own-er")},
      {"owner of 81 characters", make("golden-seth", kCatalog, kReader, kNonce, std::string(81, 'a'))},
      {"empty owner", make("golden-seth", kCatalog, kReader, kNonce, "")},
      {"another slot game", make("sl2602")},
      {"an RSG game", make("PowerOfThor", R"([{"game":"PowerOfThor"}])")},
      {"nine profiles", make("golden-seth", profiles(9))},
      {"empty catalogue", make("golden-seth", "[]")},
      {"catalogue without the game", make("egyptian-mythology", R"([{"game":"golden-seth"},{}])")},
      {"game that is not a string", make("golden-seth", R"([{"game":["golden-seth"]}])")},
      {"entry that is not an object", make("golden-seth", R"([{"game":"golden-seth"},"x"])")},
      {"catalogue that is an object", make("golden-seth", R"({"game":"golden-seth"})")},
      {"catalogue that is not JSON", make("golden-seth", R"([{"game":"golden-seth"})")},
      {"catalogue over 32,000 bytes",
       make("golden-seth", R"([{"game":"golden-seth","pad":")" + std::string(32'000, 'x') + "\"}]")},
      {"module over 50,000 bytes", make("golden-seth", kCatalog, std::string(50'001, ';'))},
      {"module that is not UTF-8", make("golden-seth", kCatalog, "\xff")},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(row.script, std::nullopt) << row.name;
  }
}

TEST(JixSymbolRefreshScript, AcceptsTheLimitsThemselves) {
  // Eight profiles, a 50,000-byte module and a 32,000-byte catalogue all build, so each bound is
  // inclusive.
  EXPECT_TRUE(make("golden-seth", profiles(8)));
  EXPECT_TRUE(make("golden-seth", kCatalog, std::string(50'000, ';')));
  std::string catalog = R"([{"game":"golden-seth","pad":""}])";
  // Inserts the padding inside the empty pad string, ahead of its closing quote, brace and
  // bracket, so the text becomes exactly 32,000 bytes.
  catalog.insert(catalog.size() - 3, std::string(32'000 - catalog.size(), 'x'));
  ASSERT_EQ(catalog.size(), 32'000u);
  EXPECT_TRUE(make("golden-seth", catalog));
  // Entries that are empty or lack a game are skipped, not refused.
  EXPECT_TRUE(make("egyptian-mythology", R"([{},{"title":"x"},{"game":"egyptian-mythology"}])"));
}

// A slot reader that owns the frame, and a previous symbol reader that it owns and can stop.
const std::string kOwnedSetup = "window.__jixMobileSlotReaderV1={jixOwns:(n,o)=>n==='" + kNonce +
                                "'&&o==='owner1'};\n"
                                "window.__jixSlotSymbolsV1={jixOwns:()=>true,stop(){window.__oldStopped=true;}};";

TEST(JixSymbolRefreshScript, ReplacesTheSymbolReaderOnlyOnTheOwnedGamePage) {
  if (!test::nodeAvailable()) {
    GTEST_SKIP() << "node is not installed";
  }
  // Extra query parameters such as lang are allowed. The rows require the exact origin with no
  // port or user name, a path under /egames/, and a single gn naming the game.
  const std::string page = "https://atg-game.example/egames/play?gn=golden-seth&lang=zh";
  // These three modules never set __moduleRan, so their rows expect the report to be false even
  // though the script runs them.
  const std::string throwing = "throw new Error('broken');";
  const std::string refusing = "function installJixSlotSymbols(){return false;}";
  // A frame id of 'Sym' is refused where 'sym42' is accepted.
  const std::string badFrame =
      "function installJixSlotSymbols(n,p,o){window.__jixSlotSymbolsV1={jixFrameID:'Sym',jixOwns:()=>true};"
      "return true;}";
  const struct {
    const char* name;
    std::string href;
    std::string setup;
    std::string reader;
    std::string expected;  // the answer, as JSON
    bool moduleRuns;
  } cases[] = {
      {"owned game page", page, kOwnedSetup, kReader, R"({"frameID":"sym42","state":"installed"})", true},
      {"no previous symbol reader", page, "window.__jixMobileSlotReaderV1={jixOwns:()=>true};", kReader,
       R"({"frameID":"sym42","state":"installed"})", true},
      {"another origin", "https://other.example/egames/play?gn=golden-seth", kOwnedSetup, kReader,
       R"({"state":"wrong-game"})", false},
      {"explicit port", "https://atg-game.example:8443/egames/play?gn=golden-seth", kOwnedSetup, kReader,
       R"({"state":"wrong-game"})", false},
      {"user name", "https://u@atg-game.example/egames/play?gn=golden-seth", kOwnedSetup, kReader,
       R"({"state":"wrong-game"})", false},
      {"path outside the games", "https://atg-game.example/egame/play?gn=golden-seth", kOwnedSetup, kReader,
       R"({"state":"wrong-game"})", false},
      {"two game parameters", page + "&gn=golden-seth", kOwnedSetup, kReader, R"({"state":"wrong-game"})", false},
      {"another game", "https://atg-game.example/egames/play?gn=egyptian-mythology", kOwnedSetup, kReader,
       R"({"state":"wrong-game"})", false},
      {"no slot reader", page, "", kReader, R"({"state":"wrong-owner"})", false},
      {"slot reader of another frame", page, "window.__jixMobileSlotReaderV1={jixOwns:()=>false};", kReader,
       R"({"state":"wrong-owner"})", false},
      {"slot reader answering truthy but not true", page, "window.__jixMobileSlotReaderV1={jixOwns:()=>1};", kReader,
       R"({"state":"wrong-owner"})", false},
      {"previous symbol reader of another owner", page,
       "window.__jixMobileSlotReaderV1={jixOwns:()=>true};window.__jixSlotSymbolsV1={jixOwns:()=>false,stop(){}};",
       kReader, R"({"state":"wrong-owner"})", false},
      {"previous symbol reader without stop", page,
       "window.__jixMobileSlotReaderV1={jixOwns:()=>true};window.__jixSlotSymbolsV1={jixOwns:()=>true};", kReader,
       R"({"state":"wrong-owner"})", false},
      {"module that throws", page, kOwnedSetup, throwing, R"({"state":"failed"})", false},
      {"installer that refuses", page, kOwnedSetup, refusing, R"({"state":"failed"})", false},
      {"new reader with a bad frame id", page, kOwnedSetup, badFrame, R"({"state":"failed"})", false},
  };
  // Each row embeds its own module but keeps the default identity and catalogue.
  for (const auto& row : cases) {
    const auto script = make("golden-seth", kCatalog, row.reader);
    ASSERT_TRUE(script) << row.name;
    const auto outcome = test::runInPage(
        {.script = *script, .href = row.href, .setup = row.setup, .report = "window.__moduleRan===true"});
    ASSERT_TRUE(outcome) << row.name;
    // Keys come out sorted when dumped, so frameID precedes state.
    EXPECT_EQ(outcome->value("result", nlohmann::json()).dump(), row.expected) << row.name << ": " << outcome->dump();
    EXPECT_EQ(outcome->value("report", false), row.moduleRuns) << row.name;
  }
}

TEST(JixSymbolRefreshScript, StopsThePreviousReaderAndHandsTheNewOneTheWholeCatalogue) {
  if (!test::nodeAvailable()) {
    GTEST_SKIP() << "node is not installed";
  }
  const auto script = make();
  ASSERT_TRUE(script);
  // A bare /egames/ path is accepted; the report pairs whether the old reader's stop ran with the
  // arguments the installer received.
  const auto outcome = test::runInPage({.script = *script,
                                        .href = "https://atg-game.example/egames/?gn=golden-seth",
                                        .setup = kOwnedSetup,
                                        .report = "[window.__oldStopped===true,window.__installed]"});
  ASSERT_TRUE(outcome);
  // The installer receives the nonce, both catalogue entries including egyptian-mythology, and the
  // owner.
  EXPECT_EQ(outcome->at("report").dump(), "[true,[\"" + kNonce + "\",2,\"owner1\"]]") << outcome->dump();
}

}  // namespace
}  // namespace jix
