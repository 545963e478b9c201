#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_config.hpp"
#include "platform/url.hpp"

namespace jix {

// The host names the address rules compare with, taken from the site configuration so that tests
// can supply their own.
struct BrowserAddressHosts {
  std::vector<std::string> portalHosts;  // the game-portal hosts, lowercase
  std::string t9LegacyGameHost;          // the host of the T9 table client

  [[nodiscard]] static BrowserAddressHosts from(const platform::SiteConfig& sites) {
    return BrowserAddressHosts{sites.portalHosts, sites.t9LegacyGameHost};
  }
};

// Every rule the browser applies to URLs: the typed address, the address shown for a page, the
// game-portal hosts, the portal page to reload after an outage and the T9 desktop table page with
// its user agent. Values in, values out; the session decides when to apply them.
struct BrowserAddress {
  BrowserAddress() = delete;

  // A user agent longer than this is not rewritten; a real one is a few hundred bytes.
  static constexpr std::size_t kMaxUserAgentBytes = 512;

  // The HTTPS URL of text typed into the address field, or nothing when the text is refused:
  // white space inside it, a scheme other than https, a user name or password, no host, or a host
  // ending in ".". Text without ":" is taken as "https://" + text.
  [[nodiscard]] static std::optional<platform::Url> parse(std::string_view typed);

  // The address field's text for a loaded page: "https://" + host, the port when the URL names
  // one, and the path unless it is "/". Query and fragment are never shown. "" without a URL or
  // without a host.
  [[nodiscard]] static std::string display(const std::optional<platform::Url>& url);

  // True when `host` is exactly one of the game-portal hosts.
  [[nodiscard]] static bool isGamePortal(const BrowserAddressHosts& hosts, std::string_view host);

  // The portal page to reload after an outage: "https://" + the lowercased portal host + "/", or a
  // "/Categories/<name>" page with at most its one valid "gamePlatformId" item. Nothing when the URL
  // is not an https portal page on port 443 without user or password.
  [[nodiscard]] static std::optional<platform::Url> portalRecoveryURL(const BrowserAddressHosts& hosts,
                                                                      const std::optional<platform::Url>& url);

  // The T9 desktop table page for a T9 mobile table page: "platform=Mobile" becomes
  // "platform=PC", "forcePlatform" is forced to "true", "unityApp=true" becomes "unityApp=false"
  // and the path becomes the desktop page; every other query component keeps its order and
  // encoding. Nothing for any other page or for a query it cannot rewrite unambiguously.
  [[nodiscard]] static std::optional<platform::Url> t9DesktopURL(const BrowserAddressHosts& hosts,
                                                                 const platform::Url& url);

  // The desktop user agent to set for the T9 desktop page: the page's own Macintosh user agent
  // with "Mac OS" written "macOS". Nothing when it is over kMaxUserAgentBytes, lacks "Macintosh"
  // or holds a line break, so the user agent is then left alone.
  [[nodiscard]] static std::optional<std::string> t9DesktopUserAgent(std::string_view userAgent);

  // The text of a URL, for loading it and for comparing addresses: scheme, user information
  // (%-encoded), host (an IPv6 address in brackets), port when named, path, query and fragment as
  // the URL holds them. The URL type has no writer of its own.
  [[nodiscard]] static std::string text(const platform::Url& url);
};

}  // namespace jix
