/*
 * Checks the public-asset reports that game frames post and keeps the latest accepted one as an
 * in-memory inventory. receiveReport runs its checks cheapest first: the origin, the session nonce
 * and the frame's address, then the body's shape and size, then a parse into PublicAssetEvent,
 * then the channel, version, nonce, frame id, clock, page path, assets and game label. Only when
 * every check passes does it replace inventory_ and announce the change within one batch, so a
 * refused report leaves the inventory and its observers untouched. PublicStaticAsset::valid
 * decides each asset, and name turns a verdict into text.
 */
#include "slots/store/public_assets_store.hpp"

#include <exception>
#include <set>
#include <utility>

#include "platform/text.hpp"

namespace jix::slots {

namespace {

namespace json = platform::json;
using Verdict = PublicAssetsVerdict;

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Only A to Z are lowered; other bytes pass through unchanged, and kPath already limits paths to
// ASCII.
std::string asciiLowerCased(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// The origin of a public file: https on the default port, with nothing but scheme, host and an
// optional ":443". The parser reads an empty path as "/", so the text itself must end at the
// authority: "https://host/" names a path, which an origin has not.
bool isPlainOrigin(std::string_view origin) {
  const auto url = platform::Url::parse(origin);
  // A parse failure, an empty host, another scheme or a port other than the default all refuse the
  // origin.
  if (!url || url->host.empty() || !platform::isPlainHttps(*url, platform::HttpsPorts::defaultOnly)) return false;
  if (url->query || url->fragment) return false;
  constexpr auto kPrefix = platform::kHttpsOriginPrefix;
  return origin.starts_with(kPrefix) && origin.find('/', kPrefix.size()) == std::string_view::npos;
}

struct PublicAssetEvent {
  std::string channel;
  std::int64_t protocolVersion = 0;
  std::string nonce;
  std::string frameID;
  std::int64_t checkedAt = 0;
  std::string pagePath;
  std::optional<std::string> gameLabel;
  std::vector<PublicStaticAsset> assets;

  // A missing or mistyped key ends the parse, and receiveReport catches the exception as
  // notAReport.
  static PublicAssetEvent fromJson(const json::Value& value) {
    const json::ObjectReader reader(value);
    PublicAssetEvent event;
    event.channel = reader.requireString("channel");
    event.protocolVersion = reader.requireInt("protocolVersion");
    event.nonce = reader.requireString("nonce");
    event.frameID = reader.requireString("frameID");
    event.checkedAt = reader.requireInt("checkedAt");
    event.pagePath = reader.requireString("pagePath");
    event.gameLabel = reader.optionalString("gameLabel");
    // Each asset is only parsed here; valid() judges it later in receiveReport.
    for (const auto& asset : reader.requireArray("assets")) event.assets.push_back(PublicStaticAsset::fromJson(asset));
    return event;
  }
};

// The game label the frame was opened with: the first "dir" query item, when its value has the
// form of a game id; absent in every other case.
std::optional<std::string> gameLabelOf(const platform::Url& frame) {
  // A letter followed by at most kMaxGameLabelCharacters - 1 more, so a label is 1 to
  // kMaxGameLabelCharacters characters long.
  static const platform::text::Pattern kLabel(
      "[A-Za-z][A-Za-z0-9_]{0," + platform::text::formatInt(PublicAssetsStore::kMaxGameLabelCharacters - 1) + "}");
  auto value = frame.queryValue("dir");
  // A "dir" value of another form counts as no label, so the report must then leave gameLabel out.
  if (!value || !kLabel.matches(*value)) return std::nullopt;
  return value;
}

}  // namespace

bool PublicStaticAsset::valid() const {
  static const platform::text::Pattern kPath("/[A-Za-z0-9_./-]{1," +
                                             platform::text::formatInt(PublicStaticAsset::kMaxPathCharacters) + "}");
  // A path that could carry a credential or a session would make the inventory a place where
  // one is kept; such a word anywhere, even inside a longer word, refuses it.
  static const platform::text::Pattern kSensitive("(?i)token|cookie|pass|auth|secret|session|credential");
  // Any kind other than these two is refused before its origin or path is looked at.
  if (kind != "script" && kind != "style") return false;
  // The origin's length is counted in code points, not bytes.
  if (platform::text::codePointCount(origin) > kMaxOriginCharacters || !isPlainOrigin(origin)) return false;
  // kPath admits dots, so ".." is refused separately: "/a/../b.js" fails.
  if (!kPath.matches(path) || path.find("..") != std::string::npos || kSensitive.containsMatch(path)) return false;
  const std::string lowered = asciiLowerCased(path);
  // Comparing the lowercased path accepts ".JS" and ".CSS"; "/signalr/hubs" is the only script
  // path without an extension.
  if (kind == "script") return endsWith(lowered, ".js") || lowered == "/signalr/hubs";
  return endsWith(lowered, ".css");
}

PublicStaticAsset PublicStaticAsset::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  return {reader.requireString("kind"), reader.requireString("origin"), reader.requireString("path")};
}

json::Value PublicStaticAsset::toJson() const {
  return json::Value{{"kind", kind}, {"origin", origin}, {"path", path}};
}

PublicAssetInventory PublicAssetInventory::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  PublicAssetInventory inventory;
  inventory.checkedAt = reader.requireInt("checkedAt");
  inventory.sourceOrigin = reader.requireString("sourceOrigin");
  inventory.pagePath = reader.requireString("pagePath");
  inventory.gameLabel = reader.optionalString("gameLabel");
  for (const auto& asset : reader.requireArray("assets"))
    inventory.assets.push_back(PublicStaticAsset::fromJson(asset));
  return inventory;
}

json::Value PublicAssetInventory::toJson() const {
  json::Value assetList = json::Value::array();
  for (const auto& asset : assets) assetList.push_back(asset.toJson());
  json::Value value{{"checkedAt", checkedAt}, {"sourceOrigin", sourceOrigin}, {"pagePath", pagePath}};
  // An absent label is left out rather than written as null, matching optionalString when the
  // inventory is read back.
  if (gameLabel) value["gameLabel"] = *gameLabel;
  value["assets"] = std::move(assetList);
  return value;
}

std::string_view name(PublicAssetsVerdict verdict) {
  switch (verdict) {
    case Verdict::accepted: return "accepted";
    case Verdict::wrongOrigin: return "wrongOrigin";
    case Verdict::badExpectedNonce: return "badExpectedNonce";
    case Verdict::badFrame: return "badFrame";
    case Verdict::notObject: return "notObject";
    case Verdict::tooLarge: return "tooLarge";
    case Verdict::notAReport: return "notAReport";
    case Verdict::wrongChannel: return "wrongChannel";
    case Verdict::wrongVersion: return "wrongVersion";
    case Verdict::wrongNonce: return "wrongNonce";
    case Verdict::badFrameID: return "badFrameID";
    case Verdict::clockSkew: return "clockSkew";
    case Verdict::wrongPagePath: return "wrongPagePath";
    case Verdict::badAssets: return "badAssets";
    case Verdict::wrongGameLabel: return "wrongGameLabel";
  }
  // Reached only for a value outside the enumerators.
  return "unknown";
}

PublicAssetsStore::PublicAssetsStore(platform::Clock& clock, std::string thorSiteOrigin,
                                     std::string_view rsgGameWebOriginPattern)
    : clock_(clock), thorSiteOrigin_(std::move(thorSiteOrigin)), rsgPolicy_(rsgGameWebOriginPattern) {}

bool PublicAssetsStore::receive(const json::Value& body, const std::string& origin,
                                const std::optional<platform::Url>& frameURL, const std::string& expectedNonce) {
  // Only acceptance is reported; receiveReport gives the reason for a refusal.
  return receiveReport(body, origin, frameURL, expectedNonce) == Verdict::accepted;
}

PublicAssetsVerdict PublicAssetsStore::receiveReport(const json::Value& body, const std::string& origin,
                                                     const std::optional<platform::Url>& frameURL,
                                                     const std::string& expectedNonce) {
  // Only the two kinds of game page report assets; anything else is refused before its body is
  // looked at.
  const bool thorSite = !thorSiteOrigin_.empty() && origin == thorSiteOrigin_;
  // An empty thorSiteOrigin_ never matches, so only rsgPolicy_ can admit the origin then.
  if (!thorSite && !rsgPolicy_.isGameOrigin(origin)) return Verdict::wrongOrigin;
  // The session's nonce is checked before the body, so a malformed one refuses every report.
  if (!platform::web::reader::isNonce(expectedNonce)) return Verdict::badExpectedNonce;
  static const platform::text::Pattern kGamePage("/Web/SlotGame[0-9]{1,2}");
  // The frame must be https on the reporting origin itself, with a path of "/Web/SlotGame" and one
  // or two digits.
  if (!frameURL || !platform::isPlainHttpsAt(*frameURL, origin) || !kGamePage.matches(frameURL->path)) {
    return Verdict::badFrame;
  }
  // An array gets past this check and is left to the parse.
  if (!body.is_object() && !body.is_array()) return Verdict::notObject;
  // The size is measured on the re-encoded body, not on the bytes that arrived.
  if (json::canonicalSize(body) > kMaxMessageBytes) return Verdict::tooLarge;
  PublicAssetEvent event;
  try {
    event = PublicAssetEvent::fromJson(body);
  } catch (const std::exception&) {
    return Verdict::notAReport;
  }
  if (event.channel != kChannel) return Verdict::wrongChannel;
  if (event.protocolVersion != kProtocolVersion) return Verdict::wrongVersion;
  if (event.nonce != expectedNonce) return Verdict::wrongNonce;
  if (!platform::web::reader::isAlphanumericFrameID(event.frameID)) return Verdict::badFrameID;
  // checkedAt is converted to double for the skew check.
  if (!platform::web::reader::isWithinClockSkew(static_cast<double>(event.checkedAt), clock_.nowMs())) {
    return Verdict::clockSkew;
  }
  // The page path must equal the frame's parsed path exactly.
  if (event.pagePath != frameURL->path) return Verdict::wrongPagePath;
  if (event.assets.size() > kMaxAssets) return Verdict::badAssets;
  // The defaulted ordering compares kind, origin and path, so a duplicate is an asset equal in all
  // three.
  std::set<PublicStaticAsset> distinct;
  for (const auto& asset : event.assets) {
    if (!asset.valid() || !distinct.insert(asset).second) return Verdict::badAssets;
  }
  auto label = gameLabelOf(*frameURL);
  // Two absent labels are equal; a label on only one side, or two different labels, refuses the
  // report.
  if (event.gameLabel != label) return Verdict::wrongGameLabel;
  auto batch = changes_.batch();
  // The label stored is the one taken from the frame's address, which the check above proved equal
  // to the reported one.
  inventory_ = PublicAssetInventory{event.checkedAt, origin, std::move(event.pagePath), std::move(label),
                                    std::move(event.assets)};
  changes_.markChanged();
  return Verdict::accepted;
}

void PublicAssetsStore::reset() {
  auto batch = changes_.batch();
  // The change is announced even when there was no inventory to drop.
  inventory_.reset();
  changes_.markChanged();
}

}  // namespace jix::slots
