/*
 * Reads the site list from the resources and turns it into a SiteConfig, checking every field.
 * Each validator throws ConfigError naming the key; decode catches any exception and hands back
 * its message, and load adds the file name before giving up. A loaded AppConfig pairs that list
 * with the values compiled into the build. The two folder helpers join the user's XDG data or
 * cache directory, as GLib reports it, with the fixed application folder name.
 */
#include "platform/app_config.hpp"

#include <glib.h>
#include <re2/re2.h>

#include "platform/build_config.hpp"
#include "platform/json.hpp"
#include "platform/text.hpp"
#include "platform/url.hpp"

namespace jix::platform {
namespace {

// portalHosts is checked against this exact count only after every entry has passed as a host
// name.
constexpr std::size_t kPortalHostCount = 4;
constexpr const char* kSitesFile = "config/sites.json";

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lowercase DNS names only: configuration is compared byte for byte with what the engine reports,
// which is always lowercase.
bool isHostName(std::string_view host) {
  // Each label is 1 to 63 lowercase letters, digits or hyphens, neither starting nor ending with a
  // hyphen, and labels are joined by single dots. The static pattern is built once, and 253 caps
  // the whole name.
  static const text::Pattern kHost(
      R"((?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)*[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)");
  return host.size() <= 253 && kHost.matches(host);
}

// Used for the keys that hold a bare host rather than an origin; the key must first be readable as
// a string.
std::string requireHost(const json::ObjectReader& reader, std::string_view key) {
  auto host = reader.requireString(key);
  if (!isHostName(host)) {
    throw ConfigError(std::string(key) + " is not a lowercase host name");
  }
  return host;
}

// "https://" + host, with no port, path, query or fragment.
std::string requireOrigin(const json::ObjectReader& reader, std::string_view key) {
  auto origin = reader.requireString(key);
  // Everything after the prefix goes through the host check, so a port, a path or a trailing slash
  // leaves characters that no label may hold.
  if (!origin.starts_with(kHttpsOriginPrefix) ||
      !isHostName(std::string_view(origin).substr(kHttpsOriginPrefix.size()))) {
    throw ConfigError(std::string(key) + " is not an https origin without port or path");
  }
  return origin;
}

// Runs before any required key is read, so a misspelt key is reported as unknown; only the first
// unknown key is named.
void refuseUnknownKeys(const json::ObjectReader& reader, std::initializer_list<std::string_view> known,
                       std::string_view where) {
  auto unknown = reader.unknownKeys(known);
  if (!unknown.empty()) {
    throw ConfigError(std::string(where) + " has an unknown key " + unknown.front());
  }
}

BaccaratOrigins decodeBaccaratOrigins(const json::Value& value) {
  json::ObjectReader reader(value);
  refuseUnknownKeys(reader,
                    {"t9Production", "t9LegacyTest", "t9H5Test", "dgMain", "dgMobile", "dgCdn", "mtFirst", "mtSecond"},
                    "baccaratOrigins");
  return BaccaratOrigins{
      .t9Production = requireOrigin(reader, "t9Production"),
      .t9LegacyTest = requireOrigin(reader, "t9LegacyTest"),
      .t9H5Test = requireOrigin(reader, "t9H5Test"),
      .dgMain = requireOrigin(reader, "dgMain"),
      .dgMobile = requireOrigin(reader, "dgMobile"),
      .dgCdn = requireOrigin(reader, "dgCdn"),
      .mtFirst = requireOrigin(reader, "mtFirst"),
      .mtSecond = requireOrigin(reader, "mtSecond"),
  };
}

SiteConfig decodeSites(const json::Value& value) {
  json::ObjectReader reader(value);
  refuseUnknownKeys(reader,
                    {"schema", "defaultPortalUrl", "portalHosts", "t9LegacyGameHost", "t9StageHost", "atgGameOrigin",
                     "thirdSlotGameOrigin", "thorSiteOrigin", "rsgGameWebOriginPattern", "rsgResourceHostLabel",
                     "rsgBundleDigests", "radarServiceOrigin", "radarStreamOrigin", "baccaratOrigins"},
                    "the file");
  // Only schema 1 is accepted; a later number is refused like any other.
  if (reader.requireInt("schema") != 1) {
    throw ConfigError("schema is not 1");
  }

  SiteConfig config;
  config.defaultPortalUrl = reader.requireString("defaultPortalUrl");
  {
    constexpr auto kPrefix = kHttpsOriginPrefix;
    std::string_view url = config.defaultPortalUrl;
    // The prefix and the final slash are cut off, and what lies between must be a host name, so an
    // address without the final slash, or with a longer path, fails.
    if (!url.starts_with(kPrefix) || !url.ends_with('/') ||
        !isHostName(url.substr(kPrefix.size(), url.size() - kPrefix.size() - 1))) {
      throw ConfigError("defaultPortalUrl is not an https address whose path is /");
    }
  }

  const auto& hosts = reader.requireArray("portalHosts");
  for (const auto& item : hosts) {
    // json::asString gives nothing for a non-string item, which is refused the same way as a bad
    // host.
    auto host = json::asString(item);
    if (!host || !isHostName(*host)) {
      throw ConfigError("portalHosts holds something that is not a lowercase host name");
    }
    config.portalHosts.push_back(*host);
  }
  if (config.portalHosts.size() != kPortalHostCount) {
    throw ConfigError("portalHosts must hold exactly four host names");
  }

  config.t9LegacyGameHost = requireHost(reader, "t9LegacyGameHost");
  config.t9StageHost = requireHost(reader, "t9StageHost");
  config.atgGameOrigin = requireOrigin(reader, "atgGameOrigin");
  config.thirdSlotGameOrigin = requireOrigin(reader, "thirdSlotGameOrigin");
  config.thorSiteOrigin = requireOrigin(reader, "thorSiteOrigin");
  config.radarServiceOrigin = requireOrigin(reader, "radarServiceOrigin");
  config.radarStreamOrigin = requireOrigin(reader, "radarStreamOrigin");

  config.rsgGameWebOriginPattern = reader.requireString("rsgGameWebOriginPattern");
  const auto& pattern = config.rsgGameWebOriginPattern;
  // The expression must start with ^, end with $ and compile under RE2. RE2::Quiet keeps a bad
  // pattern from being logged, and only ok() of the compiled object is used.
  if (!pattern.starts_with('^') || !pattern.ends_with('$') || !RE2(pattern, RE2::Quiet).ok()) {
    throw ConfigError("rsgGameWebOriginPattern is not an anchored regular expression");
  }

  if (auto label = reader.optionalString("rsgResourceHostLabel")) {
    // One label: it replaces the first label of a game-web host and nothing else.
    if (label->find('.') != std::string::npos || !isHostName(*label)) {
      throw ConfigError("rsgResourceHostLabel is not one lowercase host label");
    }
    config.rsgResourceHostLabel = std::move(*label);
  }
  if (const auto* digests = reader.optionalObject("rsgBundleDigests")) {
    // Every value must be 64 lowercase hex digits; the object's keys are taken as the game ids.
    static const text::Pattern kDigest("[0-9a-f]{64}");
    for (const auto& [game, digest] : digests->items()) {
      const auto text = json::asString(digest);
      if (!text || !kDigest.matches(*text)) {
        throw ConfigError("rsgBundleDigests." + game + " is not 64 lowercase hexadecimal digits");
      }
      config.rsgBundleDigests.emplace(game, *text);
    }
  }

  config.baccaratOrigins = decodeBaccaratOrigins(reader.requireObject("baccaratOrigins"));
  // Both keys name the one host of the T9 table client: the table-switch and recovery drivers
  // take frames of the first, the table store takes readers of the second. Two different hosts
  // would switch every T9 control off without a word, so the file is refused instead.
  if (config.baccaratOrigins.t9Production != httpsOrigin(config.t9LegacyGameHost)) {
    throw ConfigError("t9LegacyGameHost and baccaratOrigins.t9Production name different hosts");
  }
  return config;
}

}  // namespace

// Parsing is bounded by kMaxFileBytes. error may be null, and then only the empty result reports
// the failure.
std::optional<SiteConfig> SiteConfig::decode(std::string_view text, std::string* error) {
  json::ParseError parseError;
  auto value = json::parse(text, kMaxFileBytes, &parseError);
  if (!value) {
    if (error) *error = "not valid JSON: " + parseError.reason;
    return std::nullopt;
  }
  try {
    // Any std::exception from decoding, not only ConfigError, becomes nullopt with its message.
    return decodeSites(*value);
  } catch (const std::exception& failure) {
    // DecodeError and ConfigError both name the key, never its value.
    if (error) *error = failure.what();
    return std::nullopt;
  }
}

BuildInfo BuildInfo::compiled() {
  return BuildInfo{
      .appId = build::kAppId,
      .portalUrl = build::kPortalUrl,
      .readerSourcesDirectory = build::kReaderSourcesDirectory,
      .version = build::kVersion,
      .buildNumber = build::kBuildNumber,
  };
}

// The read is capped at the same size as the decode, and each failure message names the file.
std::optional<AppConfig> AppConfig::load(const Resources& resources, std::string* error) {
  std::string readError;
  auto text = resources.read(kSitesFile, SiteConfig::kMaxFileBytes, &readError);
  if (!text) {
    if (error) *error = std::string("cannot read ") + kSitesFile + " in " + resources.root() + ": " + readError;
    return std::nullopt;
  }
  std::string decodeError;
  auto sites = SiteConfig::decode(*text, &decodeError);
  if (!sites) {
    if (error) *error = std::string(kSitesFile) + " is invalid: " + decodeError;
    return std::nullopt;
  }
  return AppConfig(BuildInfo::compiled(), std::move(*sites));
}

// The folder is only named here, not created.
std::string applicationDataFolder() {
  return std::string(g_get_user_data_dir()) + "/" + std::string(kApplicationDataFolder);
}

std::string applicationCacheFolder() {
  return std::string(g_get_user_cache_dir()) + "/" + std::string(kApplicationDataFolder);
}

// The returned reference points into this AppConfig and lives as long as it does.
const std::string& AppConfig::portalUrl() const {
  return build_.portalUrl.empty() ? sites_.defaultPortalUrl : build_.portalUrl;
}

}  // namespace jix::platform
