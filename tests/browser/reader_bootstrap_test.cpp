#include "browser/reader_bootstrap.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "baccarat/store/baccarat_store.hpp"
#include "browser/jix_room_navigation_recovery_script.hpp"
#include "browser/jix_symbol_refresh_script.hpp"
#include "browser/page_sandbox.hpp"
#include "platform/build_config.hpp"
#include "platform/money.hpp"
#include "slots/store/public_assets_store.hpp"
#include "slots/store/room_scout_store.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/slot_ledger_intake.hpp"
#include "support/temp_dir.hpp"
#include "symbols/store/jix_symbol_art.hpp"
#include "symbols/store/slot_symbol_store.hpp"

namespace jix {
namespace {

namespace fs = std::filesystem;

// 48 lowercase hexadecimal characters. The malformed-nonce test derives its bad nonces from this
// one: an uppercase first character, one character short, one too many, and the empty string.
const std::string kNonce = "00112233445566778899aabbccddeeff0011223344556677";

// The modules in the order the main script must run them, written out here rather than taken
// from the code under test.
const std::vector<std::string> kOrder = {
    "slot-profiles",
    "slot-ledger",
    "observers",
    "room-adapters",
    "mobile-rooms",
    "mobile-thor",
    "mobile-rsg-hud",
    "rsg-round-ledger",
    "mobile-rsg-rounds",
    "mobile-public-assets",
    "live-baccarat-events",
    "external-baccarat",
    "t9-observer",
    "t9-webkit-bridge",
    "t9-visible-identity",
    "t9-h5-observer",
    "confirmed-room-navigation",
    "slot-symbols",
    "rsg-feature-quote",
    "mobile-reader",
};

// The limits the wrappers declare, as the modules see them: the early script the live-baccarat
// readers' alone, the symbol reinstall script the room number's and the symbol reader's, the
// room navigation script the room number's alone, the main script all.
const std::string kLiveBaccaratLimits =
    "const jixTableEventBudget=4000,jixMaxRoadTokens=128,jixMaxTables=64,jixMaxRoadTextChars=4096;";
// Room number limits, carried by the main script inside kLimits and by both command scripts, but
// not by the early script.
const std::string kRoomNumberLimits = "const jixRoomNumberDigits=6,jixMaxRoomNumber=999999;";
// Symbol limits, used by the symbol reinstall script after the room number limits and by the main
// script inside kLimits.
const std::string kSymbolLimits =
    "const jixSymbolPacketBudget=150000,jixMaxSymbolArtText=120000,jixMaxSymbolArtBytes=90000,"
    "jixMinSymbolArtSide=8,jixMaxSymbolArtSide=160,jixMaxSymbolBoardIdChars=100;";
// The main script's declarations in the exact order the wrapper writes them. The live-baccarat
// limits come first, then money, room number and the per-reader limits, with the symbol limits and
// the feature quote budget last. The tests compare text byte for byte, so any reordering or
// spacing change fails them.
const std::string kLimits =
    kLiveBaccaratLimits + "const jixMaxCents=999999999999,jixAmountLimitUnits=10000000000;" + kRoomNumberLimits +
    "const jixSlotPacketBudget=30000,jixMaxSlotPacketRecords=20,jixMaxDigitSpinIdChars=80;"
    "const jixRsgPacketBudget=30000,jixMaxRsgPacketRecords=20,jixMaxRsgSerialChars=80;"
    "const jixRoomMessageBudget=90000,jixMaxRoomPageEntries=50,jixMaxRooms=10000,jixMaxRoomFreeGap=1000000000,"
    "jixMaxRoomAmount=1000000000000,jixMaxPeriodLabelChars=40,jixMaxDiagnosticKeys=20,jixMaxDiagnosticFieldTypes=16,"
    "jixMaxDiagnosticKeyChars=50,jixMaxRoomListPages=100,jixMaxDiagnosticStatusCode=1000000,"
    "jixMaxDiagnosticSenderArity=12,jixMaxDiagnosticListCount=10000;"
    "const jixRsgDisplayBudget=4000;"
    "const jixPublicAssetsBudget=60000,jixMaxPublicAssets=96,jixMaxAssetOriginChars=260,jixMaxAssetPathChars=300,"
    "jixMaxGameLabelChars=60;" +
    kSymbolLimits + "const jixFeatureQuoteBudget=4000;";

// The limits each module reads, which its stand-in below records as it runs.
const std::map<std::string, std::vector<std::string>> kModuleLimits = {
    {"slot-ledger",
     {"jixSlotPacketBudget", "jixMaxSlotPacketRecords", "jixAmountLimitUnits", "jixMaxDigitSpinIdChars",
      "jixRoomNumberDigits"}},
    {"rsg-round-ledger",
     {"jixRsgPacketBudget", "jixMaxRsgPacketRecords", "jixMaxCents", "jixAmountLimitUnits", "jixMaxRsgSerialChars"}},
    {"mobile-rooms",
     {"jixRoomMessageBudget", "jixMaxRoomPageEntries", "jixMaxRooms", "jixMaxRoomFreeGap", "jixMaxRoomAmount",
      "jixMaxPeriodLabelChars", "jixMaxDiagnosticKeys", "jixMaxDiagnosticFieldTypes", "jixMaxDiagnosticKeyChars",
      "jixMaxRoomListPages", "jixMaxDiagnosticStatusCode", "jixMaxDiagnosticSenderArity", "jixMaxDiagnosticListCount",
      "jixRoomNumberDigits"}},
    {"mobile-rsg-hud", {"jixRsgDisplayBudget"}},
    {"mobile-public-assets",
     {"jixPublicAssetsBudget", "jixMaxPublicAssets", "jixMaxAssetOriginChars", "jixMaxAssetPathChars",
      "jixMaxGameLabelChars"}},
    {"live-baccarat-events", {"jixTableEventBudget", "jixMaxRoadTokens", "jixMaxTables"}},
    {"external-baccarat", {"jixMaxRoadTokens", "jixMaxRoadTextChars", "jixMaxTables"}},
    {"confirmed-room-navigation", {"jixRoomNumberDigits", "jixMaxRoomNumber"}},
    {"slot-symbols",
     {"jixSymbolPacketBudget", "jixMaxSymbolArtText", "jixMaxSymbolArtBytes", "jixMinSymbolArtSide",
      "jixMaxSymbolArtSide", "jixMaxSymbolBoardIdChars", "jixRoomNumberDigits"}},
    {"rsg-feature-quote", {"jixFeatureQuoteBudget"}},
};

// Every configured site gets a distinct test origin, so the expected guard text shows which
// origins each script takes from the configuration.
platform::SiteConfig testSites() {
  platform::SiteConfig sites;
  sites.atgGameOrigin = "https://atg.test";
  sites.thirdSlotGameOrigin = "https://third.test";
  sites.thorSiteOrigin = "https://thor.test";
  sites.rsgGameWebOriginPattern = R"(^https://rsg-web[0-9]{2}\.rsg\.test$)";
  sites.baccaratOrigins = {
      .t9Production = "https://t9.test",
      .t9LegacyTest = "https://t9-legacy.test",
      .t9H5Test = "https://t9-h5.test",
      .dgMain = "https://dg.test",
      .dgMobile = "https://m.dg.test",
      .dgCdn = "https://cdn.dg.test",
      .mtFirst = "https://mt1.test",
      .mtSecond = "https://mt2.test",
  };
  return sites;
}

// Creates any missing parent directories and writes in binary mode, so the undecodable-file test
// gets exactly the bytes it asks for.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Each module records that it ran and the limits it reads; the last one also records the
// wrapper's constants.
std::string moduleText(const std::string& name, const std::string& tag = "") {
  // Appends the tagged name to window.__ran, so a run's report lists the modules in execution
  // order. The dir: tag shows which directory each one came from.
  std::string text = "window.__ran=(window.__ran||[]).concat(['" + tag + name + "']);";
  if (const auto limits = kModuleLimits.find(name); limits != kModuleLimits.end()) {
    // Spreads the earlier modules' entries in and records each listed limit as a shorthand
    // property. A limit the wrapper did not declare throws a ReferenceError when this line runs,
    // and runInPage reports that as an error instead of a report.
    text += "\nwindow.__limits={...window.__limits,'" + name + "':{";
    for (const auto& limit : limits->second) {
      text += limit + ",";
    }
    text += "}};";
  }
  if (name == "external-baccarat") {
    text += "\nfunction installJixExternalBaccarat(n,f,d){window.__early=[n,f,d];}";
  }
  if (name == "confirmed-room-navigation") {
    text += "\nfunction installJixConfirmedRoomNavigation(){}";
  }
  if (name == "mobile-reader") {
    // Captures the wrapper's own constants. module reads back as undefined because the wrapper
    // declares const module=undefined ahead of every module.
    text +=
        "\nwindow.__constants=[module,jixNonce,jixDebugDiagnostics,jixT9Control,jixT9IdleRecovery,"
        "jixSymbolProfiles];";
  }
  return text;
}

class ReaderBootstrapTest : public testing::Test {
 protected:
  // resources_ is built from temp_'s path, so temp_ must stay declared before resources_ for its
  // directory to exist when this initialiser runs.
  ReaderBootstrapTest() : resources_((temp_.path() / "resources").string()) {
    // Modules go under Reader in the resource root and the catalogue under Symbols, the layout
    // every script reads when no reader directory is given.
    for (const auto& name : kOrder) {
      write(temp_.path() / "resources/Reader" / (name + ".js"), moduleText(name));
    }
    write(temp_.path() / "resources/Symbols/catalog.json", kCatalog);
  }

  // An empty directory means the modules come from the resources. t9Video sets both T9 constants
  // of the main script.
  [[nodiscard]] ReaderBootstrapConfig config(std::string directory = "", bool t9Video = false) const {
    return ReaderBootstrapConfig{resources_, std::move(directory), sites_, t9Video};
  }

  // A reader directory holding every module with its own text, and a catalogue of its own that
  // must never be used.
  fs::path makeOverride() {
    // Override modules sit at the directory's top level, not under Reader, and carry a dir: tag.
    // Both catalogue copies name another game, so a test can tell if either one is read.
    const auto directory = temp_.path() / "override";
    for (const auto& name : kOrder) {
      write(directory / (name + ".js"), moduleText(name, "dir:"));
    }
    write(directory / "Symbols/catalog.json", R"([{"game":"egyptian-mythology"}])");
    write(directory / "Reader/catalog.json", R"([{"game":"egyptian-mythology"}])");
    return directory;
  }

  // The only catalogue the scripts may embed; it names golden-seth alone.
  static constexpr const char* kCatalog = R"([{"game":"golden-seth"}])";
  test::TempDir temp_;
  platform::Resources resources_;
  platform::SiteConfig sites_ = testSites();
};

std::string expectedPrefix(const std::string& gate) {
  return "(()=>{if(!['https://atg.test','https://third.test','https://thor.test','https://t9.test',"
         "'https://t9-legacy.test','https://t9-h5.test','https://dg.test','https://m.dg.test',"
         "'https://cdn.dg.test','https://mt1.test','https://mt2.test'].includes(location.origin)&&!"
         R"(/^https:\/\/rsg-web[0-9]{2}\.rsg\.test$/.test(location.origin))return;)"
         "const module=undefined;const jixNonce='" +
         kNonce + "';const jixDebugDiagnostics=false;const jixT9Control=" + gate + ";const jixT9IdleRecovery=" + gate +
         ";" + kLimits + "\n";
}

TEST_F(ReaderBootstrapTest, MainScriptWrapsTheCatalogueAndEveryModuleInOrder) {
  // The catalogue is inlined as a constant right after the limits. Each module follows on its own
  // line in kOrder, then the wrapper closes.
  std::string expected = expectedPrefix("false") + "const jixSymbolProfiles=" + kCatalog + ";";
  for (const auto& name : kOrder) {
    expected += "\n" + moduleText(name);
  }
  expected += "\n})();";
  // source returns an optional string, so comparing with a string checks both that it is set and
  // its exact text.
  EXPECT_EQ(ReaderBootstrap::source(config(), kNonce), expected);
}

TEST_F(ReaderBootstrapTest, MainScriptTakesBothT9ConstantsFromTheVideoGate) {
  const auto on = ReaderBootstrap::source(config("", true), kNonce);
  ASSERT_TRUE(on);
  // The video gate sets jixT9Control and jixT9IdleRecovery together, to the same value.
  EXPECT_TRUE(on->starts_with(expectedPrefix("true")));
  const auto off = ReaderBootstrap::source(config("", false), kNonce);
  ASSERT_TRUE(off);
  EXPECT_TRUE(off->starts_with(expectedPrefix("false")));
}

TEST_F(ReaderBootstrapTest, EarlyScriptInstallsTheExternalBaccaratReaderBehindTheBaccaratOriginGuard) {
  // The early guard lists only the eight baccarat origins and declares only the live-baccarat
  // limits, with no nonce constant. The nonce reaches the reader as the installer's first
  // argument, followed by null and false.
  EXPECT_EQ(ReaderBootstrap::earlySource(config(), kNonce),
            "(()=>{if(!['https://t9.test','https://t9-legacy.test','https://t9-h5.test','https://dg.test',"
            "'https://m.dg.test','https://cdn.dg.test','https://mt1.test','https://mt2.test']"
            ".includes(location.origin))return;const module=undefined;" +
                kLiveBaccaratLimits + "\n" + moduleText("live-baccarat-events") + "\n" +
                moduleText("external-baccarat") + "\ninstallJixExternalBaccarat('" + kNonce + "',null,false);})();");
}

TEST_F(ReaderBootstrapTest, CommandScriptsAreBuiltFromTheirOneModule) {
  const std::string catalogText = kCatalog;
  // Each command script must equal what its own script class builds from the nonce, the frame id,
  // the game and the limits-prefixed module text. The symbol script also gets the catalogue, and
  // both get the ATG origin.
  EXPECT_EQ(ReaderBootstrap::symbolRefreshSource(config(), kNonce, "owner1", "golden-seth"),
            JixSymbolRefreshScript::make(kNonce, "owner1", "golden-seth", catalogText,
                                         kRoomNumberLimits + kSymbolLimits + "\n" + moduleText("slot-symbols"),
                                         "https://atg.test"));
  EXPECT_EQ(ReaderBootstrap::roomNavigationRecoverySource(config(), kNonce, "owner1", "golden-seth", "v1.1.5_8"),
            JixRoomNavigationRecoveryScript::make(kNonce, "owner1", "golden-seth", "v1.1.5_8",
                                                  kRoomNumberLimits + "\n" + moduleText("confirmed-room-navigation"),
                                                  "https://atg.test"));
  // The symbol script for a game other than golden-seth and the navigation script for version v1
  // are both refused under this configuration.
  EXPECT_FALSE(ReaderBootstrap::symbolRefreshSource(config(), kNonce, "owner1", "egyptian-mythology"));
  EXPECT_FALSE(ReaderBootstrap::roomNavigationRecoverySource(config(), kNonce, "owner1", "golden-seth", "v1"));
}

TEST_F(ReaderBootstrapTest, MalformedNonceYieldsNoScriptOfAnyKind) {
  // Every builder must refuse all four malformed nonces, so no script ever carries a nonce of
  // another form.
  for (const std::string& nonce : {"A" + kNonce.substr(1), kNonce.substr(1), kNonce + "0", std::string()}) {
    EXPECT_FALSE(ReaderBootstrap::source(config(), nonce)) << nonce;
    EXPECT_FALSE(ReaderBootstrap::earlySource(config(), nonce)) << nonce;
    EXPECT_FALSE(ReaderBootstrap::symbolRefreshSource(config(), nonce, "owner1", "golden-seth")) << nonce;
    EXPECT_FALSE(ReaderBootstrap::roomNavigationRecoverySource(config(), nonce, "owner1", "golden-seth", "v1.1.5_8"))
        << nonce;
  }
}

// Each module is moved away and back in turn, so exactly one is missing at each check; moving it
// back keeps the later iterations valid.
TEST_F(ReaderBootstrapTest, AnyMissingModuleOrCatalogueYieldsNoMainScript) {
  for (const auto& name : kOrder) {
    const auto path = temp_.path() / "resources/Reader" / (name + ".js");
    fs::rename(path, path.string() + ".away");
    EXPECT_FALSE(ReaderBootstrap::source(config(), kNonce)) << name;
    fs::rename(path.string() + ".away", path);
  }
  // Without the catalogue, only the main and symbol scripts, which inline it, are refused.
  fs::remove(temp_.path() / "resources/Symbols/catalog.json");
  EXPECT_FALSE(ReaderBootstrap::source(config(), kNonce));
  EXPECT_FALSE(ReaderBootstrap::symbolRefreshSource(config(), kNonce, "owner1", "golden-seth"));
  // The early and navigation scripts do not need the catalogue.
  EXPECT_TRUE(ReaderBootstrap::earlySource(config(), kNonce));
  EXPECT_TRUE(ReaderBootstrap::roomNavigationRecoverySource(config(), kNonce, "owner1", "golden-seth", "v1.1.5_8"));
}

TEST_F(ReaderBootstrapTest, MissingModuleFailsEachScriptThatUsesIt) {
  // The early script needs live-baccarat-events. After that module is restored, removing
  // external-baccarat refuses the early script again.
  fs::remove(temp_.path() / "resources/Reader/live-baccarat-events.js");
  EXPECT_FALSE(ReaderBootstrap::earlySource(config(), kNonce));
  write(temp_.path() / "resources/Reader/live-baccarat-events.js", moduleText("live-baccarat-events"));
  EXPECT_TRUE(ReaderBootstrap::earlySource(config(), kNonce));
  fs::remove(temp_.path() / "resources/Reader/external-baccarat.js");
  // slot-symbols and confirmed-room-navigation are removed as well, so each command script loses
  // the one module it is built from.
  fs::remove(temp_.path() / "resources/Reader/slot-symbols.js");
  fs::remove(temp_.path() / "resources/Reader/confirmed-room-navigation.js");
  EXPECT_FALSE(ReaderBootstrap::earlySource(config(), kNonce));
  EXPECT_FALSE(ReaderBootstrap::symbolRefreshSource(config(), kNonce, "owner1", "golden-seth"));
  EXPECT_FALSE(ReaderBootstrap::roomNavigationRecoverySource(config(), kNonce, "owner1", "golden-seth", "v1.1.5_8"));
}

TEST_F(ReaderBootstrapTest, UndecodableCatalogueOrModuleYieldsNoMainScript) {
  // A module that is not valid UTF-8, and then a catalogue holding a truncated UTF-8 sequence,
  // each stop the main script.
  write(temp_.path() / "resources/Reader/t9-observer.js", "\xff\xfe");
  EXPECT_FALSE(ReaderBootstrap::source(config(), kNonce));
  write(temp_.path() / "resources/Reader/t9-observer.js", moduleText("t9-observer"));
  write(temp_.path() / "resources/Symbols/catalog.json", "[\xc3]");
  EXPECT_FALSE(ReaderBootstrap::source(config(), kNonce));
}

// Nothing is cached: a module changed between two calls shows up only in the second script.
TEST_F(ReaderBootstrapTest, ReadsEveryFileAgainAtEachCall) {
  const auto before = ReaderBootstrap::source(config(), kNonce);
  write(temp_.path() / "resources/Reader/mobile-thor.js", "window.__changed=true;");
  const auto after = ReaderBootstrap::source(config(), kNonce);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->find("window.__changed=true;"), std::string::npos);
  EXPECT_NE(after->find("window.__changed=true;"), std::string::npos);
}

// An absolute reader directory supplies the modules for every script, while the catalogue still
// comes from the resources.
TEST_F(ReaderBootstrapTest, AbsoluteReaderDirectoryReplacesTheModulesButNeverTheCatalogue) {
  const auto directory = makeOverride();
  const auto script = ReaderBootstrap::source(config(directory.string()), kNonce);
  ASSERT_TRUE(script);
  std::string expected = expectedPrefix("false") + "const jixSymbolProfiles=" + kCatalog + ";";
  for (const auto& name : kOrder) {
    expected += "\n" + moduleText(name, "dir:");
  }
  EXPECT_EQ(*script, expected + "\n})();");

  const auto early = ReaderBootstrap::earlySource(config(directory.string()), kNonce);
  ASSERT_TRUE(early);
  EXPECT_NE(early->find("dir:external-baccarat"), std::string::npos);
  const auto symbols =
      ReaderBootstrap::symbolRefreshSource(config(directory.string()), kNonce, "owner1", "golden-seth");
  ASSERT_TRUE(symbols);
  EXPECT_NE(symbols->find("dir:slot-symbols"), std::string::npos);
  // The directory's own catalogue has only the other game.
  EXPECT_NE(symbols->find(R"(jixSymbolProfiles=[{"game":"golden-seth"}])"), std::string::npos);
}

// Once a reader directory is given, a module missing from it is not taken from the resources. A
// directory that does not exist yields no script either.
TEST_F(ReaderBootstrapTest, ReaderDirectoryLackingAModuleYieldsNoScriptDespiteTheResources) {
  const auto directory = makeOverride();
  fs::remove(directory / "rsg-feature-quote.js");
  EXPECT_FALSE(ReaderBootstrap::source(config(directory.string()), kNonce));
  fs::remove(directory / "slot-symbols.js");
  EXPECT_FALSE(ReaderBootstrap::symbolRefreshSource(config(directory.string()), kNonce, "owner1", "golden-seth"));
  EXPECT_FALSE(ReaderBootstrap::source(config((temp_.path() / "missing").string()), kNonce));
}

// A dotted absolute path, a relative path, a bare name and an absolute path with .. inside a name
// are all ignored. Each gives the same script as no setting at all.
TEST_F(ReaderBootstrapTest, RelativeOrDottedReaderDirectoryFallsBackToTheResources) {
  const auto directory = makeOverride();
  const auto fromResources = ReaderBootstrap::source(config(), kNonce);
  ASSERT_TRUE(fromResources);
  const std::string dotted = (temp_.path() / "resources/../override").string();
  const std::string relative = fs::relative(directory, fs::current_path()).string();
  for (const std::string& setting : {dotted, relative, std::string("override"), std::string("/a..b")}) {
    EXPECT_EQ(ReaderBootstrap::source(config(setting), kNonce), fromResources) << setting;
  }
}

TEST_F(ReaderBootstrapTest, ConfigurationValuesStayInsideTheirLiterals) {
  // The origin tries to close the origin array and the pattern tries to end the regex early. Both
  // must come out as literal text, with the quote written as \' and every slash as \/.
  sites_.thorSiteOrigin = "https://thor.test'].includes(1))alert(1);//";
  sites_.rsgGameWebOriginPattern = "^https://x/.test(1))alert(1);//$";
  const auto script = ReaderBootstrap::source(config(), kNonce);
  ASSERT_TRUE(script);
  EXPECT_NE(script->find(R"('https://thor.test\'].includes(1))alert(1);//')"), std::string::npos);
  EXPECT_NE(script->find(R"(/^https:\/\/x\/.test(1))alert(1);\/\/$/.test(location.origin))"), std::string::npos);
  // A pattern that cannot be written as a literal leaves the page without readers rather than
  // with a guard that does not mean what the configuration says.
  sites_.rsgGameWebOriginPattern = "^https://[a$";
  EXPECT_FALSE(ReaderBootstrap::source(config(), kNonce));
}

// runs says whether the guard should let the modules execute in that frame's origin.
struct OriginRun {
  const char* name;
  std::string href;
  bool runs;
};

TEST_F(ReaderBootstrapTest, MainScriptRunsItsModulesOnlyInSupportedGameOrigins) {
  if (!test::nodeAvailable()) {
    GTEST_SKIP() << "node is not installed";
  }
  const auto script = ReaderBootstrap::source(config("", true), kNonce);
  ASSERT_TRUE(script);
  // Hosts that differ from an allowed one only in digit count, a trailing domain, the scheme or
  // the port must all be rejected. The guard compares whole origins and the RSG pattern is
  // anchored at both ends.
  const OriginRun cases[] = {
      {"ATG game", "https://atg.test/egames/x", true},
      {"third slot game", "https://third.test/", true},
      {"Thor site", "https://thor.test/", true},
      {"last baccarat origin", "https://mt2.test/table", true},
      {"RSG game web host", "https://rsg-web07.rsg.test/Web/SlotGame5", true},
      {"RSG host with one digit", "https://rsg-web7.rsg.test/", false},
      {"RSG host under another domain", "https://rsg-web07.rsg.test.evil.example/", false},
      {"RSG host over http", "http://rsg-web07.rsg.test/", false},
      {"allowed host on another port", "https://atg.test:8443/", false},
      {"allowed host over http", "http://atg.test/", false},
      {"portal", "https://portal.test/", false},
  };
  for (const auto& row : cases) {
    // asyncBody keeps its default of false, so the main script runs as a plain script.
    const auto outcome = test::runInPage({.script = *script, .href = row.href, .setup = "", .report = "window.__ran"});
    ASSERT_TRUE(outcome) << row.name;
    if (!row.runs) {
      // When the guard returns, no module sets window.__ran, so both report and result are null.
      EXPECT_EQ(outcome->dump(), R"({"report":null,"result":null})") << row.name;
      continue;
    }
    // Every module runs, once each and in kOrder.
    EXPECT_EQ(outcome->at("report"), nlohmann::json(kOrder)) << row.name << ": " << outcome->dump();
  }
  const auto constants =
      test::runInPage({.script = *script, .href = "https://atg.test/", .setup = "", .report = "window.__constants"});
  ASSERT_TRUE(constants);
  // module appears as null because JSON.stringify writes undefined in an array as null. Both T9
  // constants are true because this script was built with t9Video on, and the catalogue arrives
  // already parsed.
  EXPECT_EQ(constants->at("report").dump(), "[null,\"" + kNonce + R"(",false,true,true,[{"game":"golden-seth"}]])");
  // The early script hands the nonce to a reader only in the live-baccarat origins.
  const auto early = ReaderBootstrap::earlySource(config(), kNonce);
  ASSERT_TRUE(early);
  const OriginRun earlyCases[] = {
      {"baccarat origin", "https://dg.test/ddnewpc/index.html", true},
      {"slot game origin", "https://atg.test/egames/x", false},
      {"third-party frame", "https://any.test/", false},
      {"baccarat host on another port", "https://dg.test:8443/", false},
  };
  for (const auto& row : earlyCases) {
    const auto installed =
        test::runInPage({.script = *early, .href = row.href, .setup = "", .report = "window.__early"});
    ASSERT_TRUE(installed) << row.name;
    EXPECT_EQ(installed->at("report").dump(), row.runs ? "[\"" + kNonce + "\",null,false]" : "null") << row.name;
  }
}

// The readers cut their messages, and hold the page's values, to the program's own limits: each
// script gives every module it carries the values its receiving store checks against, and each
// budget stays under its store's cap.
TEST_F(ReaderBootstrapTest, EveryScriptGivesItsModulesTheirStoresLimits) {
  namespace reader = platform::web::reader;
  using baccarat::BaccaratStore;
  using slots::PublicAssetsStore;
  using slots::RoomScoutStore;
  using slots::RsgRoundStore;
  using slots::SlotLedgerIntake;
  using symbols::JixSymbolArt;
  using symbols::SlotSymbolStore;
  // These comparisons run before the node check, so the budgets are checked even where the engine
  // part is skipped.
  const struct {
    const char* name;
    std::size_t budget;
    std::size_t cap;
  } budgets[] = {
      {"table event", reader::liveBaccarat::kEventBudgetBytes, BaccaratStore::kMaxEventBytes},
      {"slot packet", reader::slotLedger::kPacketBudgetBytes, SlotLedgerIntake::kMaxMessageBytes},
      {"RSG round packet", reader::rsgRounds::kPacketBudgetBytes, RsgRoundStore::kMaxMessageBytes},
      {"room message", reader::rooms::kBodyBudgetBytes, RoomScoutStore::kMaxRoomMessageBytes},
      {"RSG display reading", reader::rsgDisplay::kBodyBudgetBytes, RoomScoutStore::kMaxThorMessageBytes},
      {"public assets", reader::publicAssets::kBodyBudgetBytes, PublicAssetsStore::kMaxMessageBytes},
      {"symbol packet", reader::slotSymbols::kBodyBudgetBytes, SlotSymbolStore::kMaxPacketBytes},
      {"feature quote", reader::featureQuote::kBodyBudgetBytes, SlotSymbolStore::kMaxPacketBytes},
  };
  for (const auto& row : budgets) {
    EXPECT_LT(row.budget, row.cap) << row.name;
  }
  if (!test::nodeAvailable()) {
    GTEST_SKIP() << "node is not installed";
  }
  using slots::RoomReaderDiagnostic;
  // The machine number's form has no constant of its own in the stores: each builds its check
  // from the protocol's.
  constexpr auto kRoomDigits = reader::roomNumber::kMaxDigits;
  // The expected __limits per script are built from the C++ constants, so a limit in a wrapper
  // that falls out of step with its store fails here.
  const nlohmann::json liveBaccarat = {{"live-baccarat-events",
                                        {{"jixTableEventBudget", reader::liveBaccarat::kEventBudgetBytes},
                                         {"jixMaxRoadTokens", BaccaratStore::kMaxRoadTokens},
                                         {"jixMaxTables", BaccaratStore::kMaxTables}}},
                                       {"external-baccarat",
                                        {{"jixMaxRoadTokens", BaccaratStore::kMaxRoadTokens},
                                         {"jixMaxRoadTextChars", reader::liveBaccarat::kMaxRoadTextCharacters},
                                         {"jixMaxTables", BaccaratStore::kMaxTables}}}};
  const nlohmann::json symbols = {{"slot-symbols",
                                   {{"jixSymbolPacketBudget", reader::slotSymbols::kBodyBudgetBytes},
                                    {"jixMaxSymbolArtText", JixSymbolArt::kMaxTextBytes},
                                    {"jixMaxSymbolArtBytes", JixSymbolArt::kMaxBytes},
                                    {"jixMinSymbolArtSide", JixSymbolArt::kMinSide},
                                    {"jixMaxSymbolArtSide", JixSymbolArt::kMaxSide},
                                    {"jixMaxSymbolBoardIdChars", reader::slotSymbols::kMaxBoardIdCharacters},
                                    {"jixRoomNumberDigits", kRoomDigits}}}};
  const nlohmann::json navigation = {
      {"confirmed-room-navigation",
       {{"jixRoomNumberDigits", kRoomDigits}, {"jixMaxRoomNumber", reader::roomNumber::kMaxValue}}}};
  // The main script carries every module, so its expectation is the main-only modules' set merged
  // with the three shared sets.
  nlohmann::json all = {
      {"slot-ledger",
       {{"jixSlotPacketBudget", reader::slotLedger::kPacketBudgetBytes},
        {"jixMaxSlotPacketRecords", SlotLedgerIntake::kMaxRecordsPerPacket},
        {"jixAmountLimitUnits", platform::money::kAmountLimitUnits},
        {"jixMaxDigitSpinIdChars", reader::slotLedger::kMaxDigitSpinIdCharacters},
        {"jixRoomNumberDigits", kRoomDigits}}},
      {"rsg-round-ledger",
       {{"jixRsgPacketBudget", reader::rsgRounds::kPacketBudgetBytes},
        {"jixMaxRsgPacketRecords", RsgRoundStore::kMaxPacketRecords},
        {"jixMaxCents", platform::money::kMaxCents},
        {"jixAmountLimitUnits", platform::money::kAmountLimitUnits},
        {"jixMaxRsgSerialChars", reader::rsgRounds::kMaxSerialCharacters}}},
      {"mobile-rooms",
       {{"jixRoomMessageBudget", reader::rooms::kBodyBudgetBytes},
        {"jixMaxRoomPageEntries", RoomScoutStore::kMaxPageEntries},
        {"jixMaxRooms", RoomScoutStore::kMaxRooms},
        {"jixMaxRoomFreeGap", RoomScoutStore::kMaxFreeGap},
        {"jixMaxRoomAmount", slots::RoomTotals::kMaxAmount},
        {"jixMaxPeriodLabelChars", RoomScoutStore::kMaxPeriodLabelCharacters},
        {"jixMaxDiagnosticKeys", RoomReaderDiagnostic::kMaxKeys},
        {"jixMaxDiagnosticFieldTypes", RoomReaderDiagnostic::kMaxFieldTypes},
        {"jixMaxDiagnosticKeyChars", RoomReaderDiagnostic::kMaxKeyCharacters},
        {"jixMaxRoomListPages", RoomReaderDiagnostic::kMaxPages},
        {"jixMaxDiagnosticStatusCode", RoomReaderDiagnostic::kMaxStatusCode},
        {"jixMaxDiagnosticSenderArity", RoomReaderDiagnostic::kMaxSenderArity},
        {"jixMaxDiagnosticListCount", RoomReaderDiagnostic::kMaxListCount},
        {"jixRoomNumberDigits", kRoomDigits}}},
      {"mobile-rsg-hud", {{"jixRsgDisplayBudget", reader::rsgDisplay::kBodyBudgetBytes}}},
      {"mobile-public-assets",
       {{"jixPublicAssetsBudget", reader::publicAssets::kBodyBudgetBytes},
        {"jixMaxPublicAssets", PublicAssetsStore::kMaxAssets},
        {"jixMaxAssetOriginChars", slots::PublicStaticAsset::kMaxOriginCharacters},
        {"jixMaxAssetPathChars", slots::PublicStaticAsset::kMaxPathCharacters},
        {"jixMaxGameLabelChars", PublicAssetsStore::kMaxGameLabelCharacters}}},
      {"rsg-feature-quote", {{"jixFeatureQuoteBudget", reader::featureQuote::kBodyBudgetBytes}}},
  };
  // update adds the other sets' module names as top-level keys. None of them is already present,
  // so nothing is overwritten.
  all.update(liveBaccarat);
  all.update(symbols);
  all.update(navigation);

  const auto main = ReaderBootstrap::source(config(), kNonce);
  const auto early = ReaderBootstrap::earlySource(config(), kNonce);
  const auto symbolRefresh = ReaderBootstrap::symbolRefreshSource(config(), kNonce, "owner1", "golden-seth");
  ASSERT_TRUE(main && early && symbolRefresh);
  const struct {
    const char* name;
    const std::string& script;
    std::string href;
    const nlohmann::json& expected;
  } scripts[] = {
      {"main", *main, "https://dg.test/ddnewpc/index.html", all},
      {"early", *early, "https://dg.test/ddnewpc/index.html", liveBaccarat},
      {"symbol reinstall", *symbolRefresh, "https://atg.test/egames/slot?gn=golden-seth", symbols},
  };
  for (const auto& row : scripts) {
    // The setup leaves a slot reader that owns any frame, standing in for a page object an earlier
    // reader would have left behind.
    const auto run = test::runInPage({.script = row.script,
                                      .href = row.href,
                                      .setup = "window.__jixMobileSlotReaderV1={jixOwns:()=>true};",
                                      .report = "window.__limits"});
    ASSERT_TRUE(run) << row.name;
    EXPECT_EQ(run->at("report"), row.expected) << row.name;
  }
  // The navigation script is the body of an asynchronous call, and installs its module only for a
  // command meant for this frame, its slot reader and its game.
  const auto navigationScript =
      ReaderBootstrap::roomNavigationRecoverySource(config(), kNonce, "owner1", "golden-seth", "v1.1.5_8");
  ASSERT_TRUE(navigationScript);
  // JixSlotProfiles.fromUrl is stubbed to give the same game, version and origin the command
  // names, and the command carries this script's nonce and frame id.
  const auto navigationRun = test::runInPage(
      {.script = *navigationScript,
       .href = "https://atg.test/egames/slot?gn=golden-seth",
       .setup = "window.__jixMobileSlotReaderV1={jixOwns:()=>true};window.JixSlotProfiles={fromUrl:()=>({"
                "id:'golden-seth',version:'v1.1.5_8',provider:'ATG',origin:'https://atg.test'})};",
       .report = "window.__limits",
       .asyncBody = true,
       .command = "{nonce:'" + kNonce + "',frameID:'owner1',game:'golden-seth',version:'v1.1.5_8'}"});
  ASSERT_TRUE(navigationRun);
  EXPECT_EQ(navigationRun->at("report"), navigation) << navigationRun->dump();
}

// The modules shipped with the program: every one the scripts name exists, the scripts built from
// them compile, and the page objects the session stops are there with the methods it calls.
TEST(ReaderBootstrapShipped, ShippedModulesBuildEveryScriptAndCreateThePageObjects) {
  const platform::Resources shipped(build::kSourceResourcesDirectory);
  const auto sites = testSites();
  const ReaderBootstrapConfig config{shipped, "", sites, true};
  const auto main = ReaderBootstrap::source(config, kNonce);
  const auto early = ReaderBootstrap::earlySource(config, kNonce);
  const auto navigation =
      ReaderBootstrap::roomNavigationRecoverySource(config, kNonce, "owner1", "egyptian-mythology", "v3.4.31_3");
  // The scripts are built and checked before the node check, so a shipped module that is missing
  // fails even without node.
  ASSERT_TRUE(main);
  ASSERT_TRUE(early);
  ASSERT_TRUE(navigation);
  if (!test::nodeAvailable()) {
    GTEST_SKIP() << "node is not installed";
  }
  // Lists each page object the session stops that lacks a stop method and checks that the restart
  // hooks are functions. It then stops the slot reader, which must remove its own global.
  const std::string report = R"JS((() => {
    const stoppable = ['__jixMobileSlotReaderV1', '__jixRsgRoundsV1', '__jixRsgVisibleHudV1', '__jixPublicAssetsV1',
      '__jixRsgFeatureQuoteV1', '__jixMobileRoomsV1', '__jixAtgReadonly', '__jixT9WebKitBridgeV1',
      '__jixT9H5ObserverV1', '__jixT9VisibleIdentityV1'];
    const missing = stoppable.filter((name) => typeof window[name]?.stop !== 'function');
    const reader = window.__jixMobileSlotReaderV1;
    const restartable = typeof reader.readyForRestart === 'function' && typeof reader.jixOwns === 'function' &&
      typeof window.__jixRsgRoundsV1.readyForRestart === 'function' &&
      typeof window.JixSlotProfiles.fromUrl === 'function';
    reader.stop();
    return { missing, restartable, stopped: window.__jixMobileSlotReaderV1 === undefined };
  })())JS";
  const auto outcome =
      test::runInPage({.script = *main, .href = "https://atg.test/egames/?gn=x", .setup = "", .report = report});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->dump(), R"({"report":{"missing":[],"restartable":true,"stopped":true},"result":null})");
  // any.test fails the early guard, so this run shows only that the shipped early script compiles
  // and returns without error.
  const auto earlyRun = test::runInPage({.script = *early, .href = "https://any.test/", .setup = ""});
  ASSERT_TRUE(earlyRun);
  EXPECT_FALSE(earlyRun->contains("error")) << earlyRun->dump();
  // The shipped main script runs as setup, so the navigation command meets the real slot reader
  // and profiles.
  const auto navigationRun = test::runInPage(
      {.script = *navigation,
       .href = "https://atg.test/egames/?gn=egyptian-mythology",
       .setup = *main,
       .report = "null",
       .asyncBody = true,
       .command = "{nonce:'" + kNonce + "',frameID:'owner1',game:'egyptian-mythology',version:'v3.4.31_3'}"});
  ASSERT_TRUE(navigationRun);
  // The shipped slot reader owns no frame the test names, so the switch is refused before anything runs.
  EXPECT_EQ(navigationRun->value("result", nlohmann::json()).dump(), R"({"reason":"changed","state":"blocked"})");
}

}  // namespace
}  // namespace jix
