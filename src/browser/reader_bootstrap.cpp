/*
 * Assembles the scripts injected into game pages from reader modules, the symbol catalogue and the
 * program's limits, reading every file afresh on each call. source and earlySource wrap their
 * parts in an immediately invoked arrow function. That function first compares location.origin
 * with origin lists built from the site configuration, then declares the nonce, feature flags and
 * limit constants, then runs the modules in order. The two single-purpose builders hand one
 * module, with its limits, to the refresh and navigation script makers. Any failing step, from a
 * bad nonce to an unreadable module, makes the whole builder return nothing.
 */
#include "browser/reader_bootstrap.hpp"

#include <charconv>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "browser/jix_room_navigation_recovery_script.hpp"
#include "browser/jix_symbol_refresh_script.hpp"
#include "browser/js_literal.hpp"
#include "platform/money.hpp"
#include "platform/text.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix {
namespace {

// Origins as the literal list of a script's guard: single-quoted strings separated by commas.
std::optional<std::string> originList(const std::vector<const std::string*>& origins) {
  // One origin that fails to quote fails the whole list, so a guard never runs with part of its
  // origins missing.
  std::string list;
  for (const auto* origin : origins) {
    auto literal = JsLiteral::singleQuoted(*origin);
    if (!literal) {
      return std::nullopt;
    }
    if (!list.empty()) {
      list += ',';
    }
    list += *literal;
  }
  return list;
}

// The eight live-baccarat sites, in the order of their roles.
std::vector<const std::string*> baccaratOrigins(const platform::SiteConfig& sites) {
  // These are pointers into the configuration, so the list is only usable while the SiteConfig
  // lives.
  const auto& baccarat = sites.baccaratOrigins;
  return {&baccarat.t9Production, &baccarat.t9LegacyTest, &baccarat.t9H5Test, &baccarat.dgMain,
          &baccarat.dgMobile,     &baccarat.dgCdn,        &baccarat.mtFirst,  &baccarat.mtSecond};
}

// The origins in which the main script's modules may run: the ATG slot game, the third slot game,
// the Power-of-Thor site, then the eight live-baccarat sites.
std::optional<std::string> allowedOriginList(const platform::SiteConfig& sites) {
  // The three slot-game origins come first and the eight baccarat origins follow, giving eleven
  // entries in the main guard.
  std::vector<const std::string*> origins{&sites.atgGameOrigin, &sites.thirdSlotGameOrigin, &sites.thorSiteOrigin};
  const auto baccarat = baccaratOrigins(sites);
  origins.insert(origins.end(), baccarat.begin(), baccarat.end());
  return originList(origins);
}

// The origins in which the early script's external-baccarat reader may run: the eight
// live-baccarat sites, whose pages are the only ones it reads.
std::optional<std::string> baccaratOriginList(const platform::SiteConfig& sites) {
  return originList(baccaratOrigins(sites));
}

// One limit of the wrapper's constants: its name and its value as a JavaScript number literal.
struct ReaderLimit {
  std::string_view name;
  std::string value;

  template <class Number>
  requires std::is_integral_v<Number> ReaderLimit(std::string_view limitName, Number number) : name(limitName) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    value.assign(digits, written.ptr);
  }
  // Whole amounts kept as doubles print in fixed notation, so the page reads exactly the value.
  ReaderLimit(std::string_view limitName, double number) : name(limitName) {
    char digits[32];
    // Without a precision, this gives the shortest digits that read back exactly, so 100000000.0
    // prints as 100000000 rather than 1e+08.
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number, std::chars_format::fixed);
    value.assign(digits, written.ptr);
  }
};

// "const name=value,...;" for the limits of one reader.
std::string limitDeclaration(std::initializer_list<ReaderLimit> limits) {
  std::string declaration = "const ";
  // The separator starts empty and becomes a comma after the first limit, so {a,1},{b,2} gives
  // const a=1,b=2;.
  std::string_view separator;
  for (const auto& limit : limits) {
    declaration.append(separator).append(limit.name).append("=").append(limit.value);
    separator = ",";
  }
  return declaration + ';';
}

}  // namespace

std::string ReaderBootstrap::liveBaccaratLimitConstants() {
  namespace live = platform::web::reader::liveBaccarat;
  // These four names are the whole live-baccarat declaration, used on its own by the early script
  // and at the head of limitConstants.
  return limitDeclaration({{"jixTableEventBudget", live::kEventBudgetBytes},
                           {"jixMaxRoadTokens", live::kMaxRoadTokens},
                           {"jixMaxTables", live::kMaxTables},
                           {"jixMaxRoadTextChars", live::kMaxRoadTextCharacters}});
}

std::string ReaderBootstrap::roomNumberLimitConstants() {
  namespace room = platform::web::reader::roomNumber;
  return limitDeclaration({{"jixRoomNumberDigits", room::kMaxDigits}, {"jixMaxRoomNumber", room::kMaxValue}});
}

std::string ReaderBootstrap::symbolLimitConstants() {
  namespace symbols = platform::web::reader::slotSymbols;
  return limitDeclaration({{"jixSymbolPacketBudget", symbols::kBodyBudgetBytes},
                           {"jixMaxSymbolArtText", symbols::kMaxArtTextBytes},
                           {"jixMaxSymbolArtBytes", symbols::kMaxArtBytes},
                           {"jixMinSymbolArtSide", symbols::kMinArtSide},
                           {"jixMaxSymbolArtSide", symbols::kMaxArtSide},
                           {"jixMaxSymbolBoardIdChars", symbols::kMaxBoardIdCharacters}});
}

std::string ReaderBootstrap::limitConstants() {
  namespace reader = platform::web::reader;
  namespace money = platform::money;
  // Each call adds its own const statement inside one wrapper scope, so a name declared twice
  // anywhere in this chain would stop the whole script from parsing.
  return liveBaccaratLimitConstants() +
         limitDeclaration({{"jixMaxCents", money::kMaxCents}, {"jixAmountLimitUnits", money::kAmountLimitUnits}}) +
         roomNumberLimitConstants() +
         limitDeclaration({{"jixSlotPacketBudget", reader::slotLedger::kPacketBudgetBytes},
                           {"jixMaxSlotPacketRecords", reader::slotLedger::kMaxRecordsPerPacket},
                           {"jixMaxDigitSpinIdChars", reader::slotLedger::kMaxDigitSpinIdCharacters}}) +
         limitDeclaration({{"jixRsgPacketBudget", reader::rsgRounds::kPacketBudgetBytes},
                           {"jixMaxRsgPacketRecords", reader::rsgRounds::kMaxPacketRecords},
                           {"jixMaxRsgSerialChars", reader::rsgRounds::kMaxSerialCharacters}}) +
         limitDeclaration({{"jixRoomMessageBudget", reader::rooms::kBodyBudgetBytes},
                           {"jixMaxRoomPageEntries", reader::rooms::kMaxPageEntries},
                           {"jixMaxRooms", reader::rooms::kMaxRooms},
                           {"jixMaxRoomFreeGap", reader::rooms::kMaxFreeGap},
                           {"jixMaxRoomAmount", reader::rooms::kMaxAmount},
                           {"jixMaxPeriodLabelChars", reader::rooms::kMaxPeriodLabelCharacters},
                           {"jixMaxDiagnosticKeys", reader::rooms::kMaxDiagnosticKeys},
                           {"jixMaxDiagnosticFieldTypes", reader::rooms::kMaxDiagnosticFieldTypes},
                           {"jixMaxDiagnosticKeyChars", reader::rooms::kMaxDiagnosticKeyCharacters},
                           {"jixMaxRoomListPages", reader::rooms::kMaxListPages},
                           {"jixMaxDiagnosticStatusCode", reader::rooms::kMaxDiagnosticStatusCode},
                           {"jixMaxDiagnosticSenderArity", reader::rooms::kMaxDiagnosticSenderArity},
                           {"jixMaxDiagnosticListCount", reader::rooms::kMaxDiagnosticListCount}}) +
         limitDeclaration({{"jixRsgDisplayBudget", reader::rsgDisplay::kBodyBudgetBytes}}) +
         limitDeclaration({{"jixPublicAssetsBudget", reader::publicAssets::kBodyBudgetBytes},
                           {"jixMaxPublicAssets", reader::publicAssets::kMaxAssets},
                           {"jixMaxAssetOriginChars", reader::publicAssets::kMaxOriginCharacters},
                           {"jixMaxAssetPathChars", reader::publicAssets::kMaxPathCharacters},
                           {"jixMaxGameLabelChars", reader::publicAssets::kMaxGameLabelCharacters}}) +
         symbolLimitConstants() + limitDeclaration({{"jixFeatureQuoteBudget", reader::featureQuote::kBodyBudgetBytes}});
}

ReaderBootstrap::ModuleLocation ReaderBootstrap::readerURL(const ReaderBootstrapConfig& config, std::string_view name) {
  const std::string& directory = config.readerSourcesDirectory;
  // An empty setting fails starts_with and so falls back to the resources. With an override of
  // /opt/reader, the module observers gets root /opt/reader and path observers.js.
  if (directory.starts_with('/') && directory.find("..") == std::string::npos) {
    return {directory, std::string(name) + ".js"};
  }
  // Inside the resources the modules sit under Reader/, so observers becomes Reader/observers.js.
  return {config.resources.root(), "Reader/" + std::string(name) + ".js"};
}

std::optional<std::string> ReaderBootstrap::readModule(const ReaderBootstrapConfig& config, std::string_view name) {
  auto location = readerURL(config, name);
  auto text = platform::Resources(std::move(location.root)).read(location.relativePath, kMaxFileBytes);
  // Modules are spliced into the script text as they are, so text that is not valid UTF-8 is
  // refused here.
  if (!text || !platform::text::isValidUtf8(*text)) {
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> ReaderBootstrap::readCatalog(const ReaderBootstrapConfig& config) {
  // The catalogue is the one the symbol watcher checked at start; a reader directory that
  // replaces the modules never replaces it.
  return config.resources.read(kCatalogPath, kMaxFileBytes);
}

std::optional<std::string> ReaderBootstrap::source(const ReaderBootstrapConfig& config, std::string_view nonce) {
  // The nonce is written between single quotes without escaping, so only text that passes isNonce
  // may reach it.
  if (!platform::web::reader::isNonce(nonce)) {
    return std::nullopt;
  }
  const auto catalog = readCatalog(config);
  // readCatalog leaves the UTF-8 check to its caller, so it is made here before the catalogue
  // becomes code.
  if (!catalog || !platform::text::isValidUtf8(*catalog)) {
    return std::nullopt;
  }
  std::vector<std::string> parts;
  parts.reserve(kModules.size() + 2);
  // The catalogue's text is spliced in raw as the right-hand side of a const declaration, so it
  // must read as a JavaScript expression.
  parts.push_back("const jixSymbolProfiles=" + *catalog + ";");
  for (const auto name : kModules) {
    auto module = readModule(config, name);
    if (!module) {
      return std::nullopt;
    }
    parts.push_back(std::move(*module));
  }
  // mobile-reader is read after the loop, so it always runs after every module in kModules.
  auto last = readModule(config, kLastModule);
  if (!last) {
    return std::nullopt;
  }
  parts.push_back(std::move(*last));

  const auto origins = allowedOriginList(config.sites);
  // The RSG pattern goes through the regex writer; a refused pattern fails the script instead of
  // leaving the guard without it.
  const auto rsgPattern = JsLiteral::regex(config.sites.rsgGameWebOriginPattern);
  if (!origins || !rsgPattern) {
    return std::nullopt;
  }
  // One build flag sets both jixT9Control and jixT9IdleRecovery.
  const std::string_view gate = config.t9Video ? "true" : "false";

  // The 512 bytes cover the fixed wrapper text. The limit constants are not counted, so the string
  // may still grow past the reservation.
  std::size_t size = 512 + origins->size() + rsgPattern->size();
  for (const auto& part : parts) {
    size += part.size() + 1;
  }
  std::string script;
  script.reserve(size);
  script +=
      "(()=>{if(![" + *origins + "].includes(location.origin)&&!" + *rsgPattern + ".test(location.origin))return;";
  // Declaring module as undefined inside the wrapper hides any page global of that name from the
  // modules.
  script += "const module=undefined;const jixNonce='";
  script += nonce;
  script += "';const jixDebugDiagnostics=false;const jixT9Control=";
  script += gate;
  script += ";const jixT9IdleRecovery=";
  script += gate;
  script += ';';
  script += limitConstants();
  script += '\n';
  // A newline between parts, and before the closing brace, keeps a module that ends in a //
  // comment from swallowing the next part or the wrapper's end.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      script += '\n';
    }
    script += parts[i];
  }
  script += "\n})();";
  return script;
}

std::optional<std::string> ReaderBootstrap::earlySource(const ReaderBootstrapConfig& config, std::string_view nonce) {
  if (!platform::web::reader::isNonce(nonce)) {
    return std::nullopt;
  }
  // Both files are read before either is checked; if either one is missing, the result is nothing.
  const auto shared = readModule(config, kLiveBaccaratModule);
  const auto module = readModule(config, kEarlyModule);
  if (!shared || !module) {
    return std::nullopt;
  }
  // Only the eight live-baccarat origins open this guard; the RSG pattern plays no part here.
  const auto origins = baccaratOriginList(config.sites);
  if (!origins) {
    return std::nullopt;
  }
  const auto limits = liveBaccaratLimitConstants();
  std::string script;
  // The extra 192 bytes cover the wrapper text and the install call around the nonce.
  script.reserve(shared->size() + module->size() + origins->size() + limits.size() + 192);
  // The same guard as the main script's, for the live-baccarat sites only: every frame of every
  // origin gets this script, and without the guard each would get the nonce in its own reader.
  script += "(()=>{if(![" + *origins + "].includes(location.origin))return;";
  script += "const module=undefined;";
  script += limits;
  script += '\n';
  // The shared module comes first, so its definitions exist when the external-baccarat module and
  // the install call run.
  script += *shared;
  script += '\n';
  script += *module;
  // The install call runs last, with the nonce as its first argument, inside the same guarded
  // wrapper.
  script += "\ninstallJixExternalBaccarat('";
  script += nonce;
  script += "',null,false);})();";
  return script;
}

std::optional<std::string> ReaderBootstrap::symbolRefreshSource(const ReaderBootstrapConfig& config,
                                                                std::string_view nonce, std::string_view owner,
                                                                std::string_view game) {
  // The catalogue is read first and the symbol module second; if either is missing, nothing is
  // returned before the refresh script is made.
  const auto catalog = readCatalog(config);
  if (!catalog) {
    return std::nullopt;
  }
  const auto module = readModule(config, kSymbolModule);
  if (!module) {
    return std::nullopt;
  }
  // The reinstall script runs the module alone, so its reader's limits go before it.
  return JixSymbolRefreshScript::make(nonce, owner, game, *catalog,
                                      roomNumberLimitConstants() + symbolLimitConstants() + '\n' + *module,
                                      config.sites.atgGameOrigin);
}

std::optional<std::string> ReaderBootstrap::roomNavigationRecoverySource(const ReaderBootstrapConfig& config,
                                                                         std::string_view nonce, std::string_view owner,
                                                                         std::string_view game,
                                                                         std::string_view version) {
  // No catalogue is read here. The navigation script gets only the module, preceded by the room
  // number's limits, and the ATG game origin.
  const auto module = readModule(config, kNavigationModule);
  if (!module) {
    return std::nullopt;
  }
  // The navigation script runs the module alone too, inside its call's body.
  return JixRoomNavigationRecoveryScript::make(nonce, owner, game, version, roomNumberLimitConstants() + '\n' + *module,
                                               config.sites.atgGameOrigin);
}

}  // namespace jix
