#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jix::platform {

struct UrlQueryItem {
  std::string name;
  std::string value;

  friend bool operator==(const UrlQueryItem&, const UrlQueryItem&) = default;
};

// An absolute URL taken apart. Parsing is strict and refuses what other parsers (the web engine's
// among them) could read differently, because a decision made on our reading of a URL must hold
// for the engine's:
// - relative references, text with spaces, control characters or a backslash before the query;
// - for http, https, ws and wss: an empty host, a host with a character the URL standard forbids
//   in hosts (such as "@" in "https://a@b@c/"), and a host that the standard would read as an IPv4
//   number although it is not a plain dotted quad ("0x7f.1", "1.2.3", "127.1");
// - bad %-escapes anywhere.
struct Url {
  std::string scheme{};                   // lowercase
  std::optional<std::string> user{};      // %-decoded
  std::optional<std::string> password{};  // %-decoded
  // Lowercase ASCII: an internationalised name is in its "xn--" form; an IPv6 address is given
  // without its brackets. Empty when the URL has no authority (as in "about:blank").
  std::string host{};
  std::optional<int> port{};  // only when the text names one, even if it is the scheme's default
  // %-encoded, with dot segments removed and unreserved characters decoded; "/" rather than empty
  // for http, https, ws and wss.
  std::string path{};
  std::optional<std::string> query{};     // exactly as in the text, without the "?"
  std::optional<std::string> fragment{};  // exactly as in the text, without the "#"

  // Returns nullopt when `text` is not an acceptable absolute URL (see above).
  [[nodiscard]] static std::optional<Url> parse(std::string_view text);

  // Splits a query the way HTML forms and the URL standard's search parameters do: pieces
  // between "&", empty pieces skipped, the name up to the first "=", "+" read as a space, then
  // %-decoding, with invalid UTF-8 and NUL bytes replaced by U+FFFD (so a
  // value never ends early when handed to a C interface).
  [[nodiscard]] static std::vector<UrlQueryItem> decodeQuery(std::string_view query);

  // The items of `query`, in order; empty without a query.
  [[nodiscard]] std::vector<UrlQueryItem> queryItems() const;
  // The value of the first item named `name`.
  [[nodiscard]] std::optional<std::string> queryValue(std::string_view name) const;

  // The port the URL names, or else its scheme's default (443 for https and wss, 80 for http and
  // ws); nullopt for other schemes without a port.
  [[nodiscard]] std::optional<int> effectivePort() const;
  // "scheme://host", with ":port" only when the port differs from the scheme's default and an
  // IPv6 host in brackets. Empty when the URL has no host.
  [[nodiscard]] std::string originText() const;

  friend bool operator==(const Url&, const Url&) = default;
};

// Which ports isPlainHttps lets an address name.
enum class HttpsPorts {
  defaultOnly,  // none, or 443 written out
  any,          // any port: an address the user types may name one; what the engine then shows is
                // judged again by the rules of the page
};

// The rule for an address the program treats as a trusted game or portal page: scheme https, no
// user name or password (the engine would send them along, and a page could read them), and with
// HttpsPorts::defaultOnly no port but 443. Scheme and host are compared as parse() gives them.
[[nodiscard]] bool isPlainHttps(const Url& url, HttpsPorts ports);
// The same with the default port, on exactly `host` (lower case, compared byte for byte).
[[nodiscard]] bool isPlainHttpsOn(const Url& url, std::string_view host);

// What an https origin's text starts with; the host follows it directly.
inline constexpr std::string_view kHttpsOriginPrefix = "https://";

// The origin of a page served over https from `host` on the default port: "https://" + host.
// Stores, readers and the configuration compare origins as this text, byte for byte, so `host`
// is taken as given: lower case, as parse() and the engine give it, and never bracketed.
[[nodiscard]] std::string httpsOrigin(std::string_view host);
// isPlainHttps with the default port, on a host whose httpsOrigin is exactly `origin`: a frame's
// own address agrees with the origin the engine reported for it. An empty host never agrees.
[[nodiscard]] bool isPlainHttpsAt(const Url& url, std::string_view origin);

}  // namespace jix::platform
