#include "app/browser_address.hpp"

#include <algorithm>
#include <memory>

#include <glib.h>

#include "platform/text.hpp"

namespace jix {
namespace {

using platform::Url;

constexpr std::string_view kHttps = "https";
constexpr std::string_view kMobilePath = "/VideoBaccarat/index_Mobile.html";
constexpr std::string_view kMobilePathDoubleSlash = "//VideoBaccarat/index_Mobile.html";
constexpr std::string_view kDesktopPath = "/VideoBaccarat/index.html";

std::string lowerAscii(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered;
}

// An IPv6 address goes back into brackets, so that its colons are not read as a port.
std::string hostText(std::string_view host) {
  if (host.find(':') == std::string_view::npos) {
    return std::string(host);
  }
  std::string bracketed = "[";
  for (const char c : host) {
    bracketed += c == '%' ? std::string("%25") : std::string(1, c);
  }
  return bracketed + "]";
}

std::vector<std::string> valuesNamed(const std::optional<std::string>& query, std::string_view name) {
  std::vector<std::string> values;
  if (!query) {
    return values;
  }
  for (auto& item : Url::decodeQuery(*query)) {
    if (item.name == name) {
      values.push_back(std::move(item.value));
    }
  }
  return values;
}

// Replaces the "&"-separated component `from` of the %-encoded query by `to` when it occurs
// exactly once; the other components, empty ones included, keep their text and order. The
// decoded items said what the query means; this finds where it says so. When the two disagree
// (the item is spelled with escapes, say) nothing is rewritten.
bool replaceComponentOnce(std::string& query, std::string_view from, std::string_view to) {
  std::vector<std::string_view> components;
  std::string_view rest = query;
  while (true) {
    const auto end = rest.find('&');
    components.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(end + 1);
  }
  if (std::count(components.begin(), components.end(), from) != 1) {
    return false;
  }
  std::string joined;
  joined.reserve(query.size() + to.size());
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) {
      joined += '&';
    }
    joined += components[i] == from ? to : components[i];
  }
  query = std::move(joined);
  return true;
}

// An item that must be absent, or present once with one of two values; the second value is
// rewritten to the first textually. Returns false when the query cannot be made to hold.
bool forceBoolean(std::optional<std::string>& query, std::string_view name, std::string_view wanted,
                  std::string_view other) {
  const auto values = valuesNamed(query, name);
  if (values.size() > 1) {
    return false;
  }
  if (values.empty()) {
    return true;
  }
  if (values.front() == wanted) {
    return true;
  }
  if (values.front() != other || !query) {
    return false;
  }
  const std::string key(name);
  return replaceComponentOnce(*query, key + "=" + std::string(other), key + "=" + std::string(wanted));
}

}  // namespace

std::optional<Url> BrowserAddress::parse(std::string_view typed) {
  if (!platform::text::isValidUtf8(typed)) {
    return std::nullopt;
  }
  const std::string trimmed = platform::text::trim(typed);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  // The same white space that trim() removes at the ends: tabs to carriage returns, U+0085 and
  // every Unicode separator.
  static const platform::text::Pattern kWhiteSpace(R"([\t-\r\x{85}\p{Z}])");
  if (kWhiteSpace.containsMatch(trimmed)) {
    return std::nullopt;
  }
  const std::string candidate = trimmed.find(':') == std::string::npos ? "https://" + trimmed : trimmed;
  auto url = Url::parse(candidate);
  if (!url || !platform::isPlainHttps(*url, platform::HttpsPorts::any) || url->host.empty() ||
      url->host.ends_with('.')) {
    return std::nullopt;
  }
  return url;
}

std::string BrowserAddress::display(const std::optional<Url>& url) {
  if (!url || url->host.empty()) {
    return "";
  }
  std::string shown = "https://" + hostText(url->host);
  if (url->port) {
    shown += ':' + platform::text::formatInt(*url->port);
  }
  if (!url->path.empty() && url->path != "/") {
    shown += url->path;
  }
  return shown;
}

bool BrowserAddress::isGamePortal(const BrowserAddressHosts& hosts, std::string_view host) {
  return std::find(hosts.portalHosts.begin(), hosts.portalHosts.end(), host) != hosts.portalHosts.end();
}

std::optional<Url> BrowserAddress::portalRecoveryURL(const BrowserAddressHosts& hosts, const std::optional<Url>& url) {
  if (!url) {
    return std::nullopt;
  }
  // An address built in code may spell its scheme in capitals, which the engine reads alike.
  Url address = *url;
  address.scheme = lowerAscii(address.scheme);
  if (!platform::isPlainHttps(address, platform::HttpsPorts::defaultOnly)) {
    return std::nullopt;
  }
  const std::string host = lowerAscii(url->host);
  if (!isGamePortal(hosts, host)) {
    return std::nullopt;
  }
  Url recovery;
  recovery.scheme = kHttps;
  recovery.host = host;
  recovery.path = "/";
  static const platform::text::Pattern kCategoryPath(R"(\A/Categories/[A-Za-z0-9-]+\z)");
  if (kCategoryPath.matches(url->path)) {
    recovery.path = url->path;
    // Only the platform filter survives, and only when it is unambiguous: any other item could
    // carry a session or a redirect the portal no longer honours after an outage.
    static const platform::text::Pattern kPlatformId(R"(\A[0-9]{1,8}\z)");
    const auto ids = valuesNamed(url->query, "gamePlatformId");
    if (ids.size() == 1 && kPlatformId.matches(ids.front())) {
      recovery.query = "gamePlatformId=" + ids.front();
    }
  }
  return recovery;
}

std::optional<Url> BrowserAddress::t9DesktopURL(const BrowserAddressHosts& hosts, const Url& url) {
  if (!platform::isPlainHttpsOn(url, hosts.t9LegacyGameHost) ||
      (url.path != kMobilePath && url.path != kMobilePathDoubleSlash)) {
    return std::nullopt;
  }
  std::optional<std::string> query = url.query;

  const auto platforms = valuesNamed(query, "platform");
  if (platforms.size() > 1) {
    return std::nullopt;
  }
  if (platforms.size() == 1) {
    if (platforms.front() == "Mobile") {
      if (!query || !replaceComponentOnce(*query, "platform=Mobile", "platform=PC")) {
        return std::nullopt;
      }
    } else if (platforms.front() != "PC") {
      return std::nullopt;
    }
  }

  if (valuesNamed(query, "forcePlatform").empty()) {
    query = query && !query->empty() ? *query + "&forcePlatform=true" : std::string("forcePlatform=true");
  } else if (!forceBoolean(query, "forcePlatform", "true", "false")) {
    return std::nullopt;
  }

  if (!forceBoolean(query, "unityApp", "false", "true")) {
    return std::nullopt;
  }

  Url desktop = url;
  desktop.path = kDesktopPath;
  desktop.query = std::move(query);
  return desktop;
}

std::optional<std::string> BrowserAddress::t9DesktopUserAgent(std::string_view userAgent) {
  if (platform::text::utf8ByteLength(userAgent) > kMaxUserAgentBytes ||
      userAgent.find("Macintosh") == std::string_view::npos ||
      userAgent.find_first_of("\n\r") != std::string_view::npos) {
    return std::nullopt;
  }
  constexpr std::string_view kOld = "Mac OS";
  constexpr std::string_view kNew = "macOS";
  std::string desktop;
  desktop.reserve(userAgent.size());
  std::size_t start = 0;
  for (auto found = userAgent.find(kOld); found != std::string_view::npos; found = userAgent.find(kOld, start)) {
    desktop += userAgent.substr(start, found - start);
    desktop += kNew;
    start = found + kOld.size();
  }
  desktop += userAgent.substr(start);
  return desktop;
}

std::string BrowserAddress::text(const Url& url) {
  const auto flags = static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED_PATH |
                                            G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT);
  const auto optionalText = [](const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; };
  const std::unique_ptr<char, decltype(&g_free)> joined(
      g_uri_join_with_user(flags, url.scheme.c_str(), optionalText(url.user), optionalText(url.password), nullptr,
                           url.host.empty() ? nullptr : url.host.c_str(), url.port.value_or(-1), url.path.c_str(),
                           optionalText(url.query), optionalText(url.fragment)),
      &g_free);
  return joined ? std::string(joined.get()) : std::string();
}

}  // namespace jix
