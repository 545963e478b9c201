/*
 * Takes absolute URLs apart with GLib's GUri parser, then refuses what a URL-standard reader such
 * as a browser engine could read differently. It also offers query decoding, default ports and
 * https-origin checks over the result. Url::parse first screens the raw text, then hands a
 * NUL-terminated copy to g_uri_parse. It copies the fields out, lowercasing scheme and host, and
 * vets the host with hostIsAcceptable. The query and fragment are cut from the original text
 * rather than taken from GLib, and defaultPort is the one table behind isSpecial, effectivePort,
 * originText and the https checks.
 */
#include "platform/url.hpp"

#include <algorithm>
#include <charconv>
#include <memory>

#include <glib.h>

namespace jix::platform {
namespace {

// Lets std::unique_ptr release a GUri with GLib's unref, so every early return in Url::parse drops
// the parsed URI.
struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

struct CharDeleter {
  void operator()(char* text) const { g_free(text); }
};

constexpr int kHttpsPort = 443;

// Expects a lowercase scheme: "HTTPS" gets nullopt, which is why parse lowercases the scheme
// first.
std::optional<int> defaultPort(std::string_view scheme) {
  if (scheme == "https" || scheme == "wss") return kHttpsPort;
  if (scheme == "http" || scheme == "ws") return 80;
  return std::nullopt;
}

// Schemes the URL standard parses with hosts, IPv4 numbers and backslashes of its own.
bool isSpecial(std::string_view scheme) { return defaultPort(scheme).has_value(); }

// Maps only A to Z and leaves bytes from 0x80 up untouched, so the result does not depend on the C
// locale.
std::string lowerAscii(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered;
}

std::optional<std::string> optionalText(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

// The unsigned cast keeps bytes above 0x7f from comparing as negative and being taken for control
// bytes.
bool isForbiddenHostCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte == 0x7f) return true;
  return std::string_view(" #%/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty text passes, so a bare "0x" label counts as a hexadecimal number, as the URL standard
// reads it (zero).
bool isHexDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return g_ascii_isxdigit(c); });
}

// The URL standard reads a host whose last label is a number ("127.1", "0x7f.0.0.1", "1.2.3")
// as an IPv4 address. Only the plain four-part decimal form means the same to every reader.
bool isAmbiguousNumericHost(std::string_view host) {
  std::string_view labels = host;
  if (!labels.empty() && labels.back() == '.') labels.remove_suffix(1);
  const auto lastDot = labels.rfind('.');
  const auto last = lastDot == std::string_view::npos ? labels : labels.substr(lastDot + 1);
  const bool hexNumber =
      last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') && isHexDigits(last.substr(2));
  if (!isDigits(last) && !hexNumber) return false;

  if (labels.size() != host.size()) return true;  // a trailing dot after a number
  int parts = 0;
  std::size_t start = 0;
  // Walks every dot-separated part of the full host; an empty part, as in "1..2.3", fails isDigits
  // and so makes the host ambiguous.
  while (start <= host.size()) {
    const auto end = std::min(host.find('.', start), host.size());
    const auto part = host.substr(start, end - start);
    int value = 0;
    const auto [next, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    const bool canonical = isDigits(part) && error == std::errc{} && next == part.data() + part.size() &&
                           value <= 255 && (part.size() == 1 || part[0] != '0');
    if (!canonical) return true;
    ++parts;
    start = end + 1;
  }
  return parts != 4;
}

// Whether the host of `text` is written as a bracketed literal: GLib hands the host back without
// its brackets and with percent escapes decoded, so a colon alone does not tell an IPv6 literal
// from an escaped ":" in a name.
bool writesBracketedHost(std::string_view text) {
  const auto start = text.find("//");
  if (start == std::string_view::npos) return false;
  auto authority = text.substr(start + 2);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  const auto at = authority.rfind('@');
  return authority.substr(at == std::string_view::npos ? 0 : at + 1).starts_with('[');
}

// Non-special schemes pass untouched, since the checks below follow the host rules of http, https,
// ws and wss.
bool hostIsAcceptable(std::string_view scheme, std::string_view host, bool bracketed) {
  if (!isSpecial(scheme)) return true;
  if (host.empty()) return false;
  // An IPv6 literal, which GLib validated itself, only when the text wrote one.
  if (host.find(':') != std::string_view::npos) return bracketed;
  if (std::any_of(host.begin(), host.end(), isForbiddenHostCharacter)) return false;
  return !isAmbiguousNumericHost(host);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads "+" as a space before %-decoding, so "a+b%2B" becomes "a b+". A "%" without two hex digits
// after it is kept as a literal character.
std::string decodeComponent(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  // Valid UTF-8 is returned as is; otherwise GLib builds a copy with bad sequences replaced by
  // U+FFFD, which CharDeleter frees.
  if (g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) return bytes;
  const std::unique_ptr<char, CharDeleter> valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return std::string(valid.get());
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  // Covers the whole text, query and fragment included, before GLib sees any of it.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return std::nullopt;
  }
  const auto fragmentStart = text.find('#');
  const auto beforeFragment = text.substr(0, fragmentStart);
  const auto queryStart = beforeFragment.find('?');
  // The engine reads a backslash as a slash in special URLs; GLib keeps it as a path character.
  if (beforeFragment.substr(0, queryStart).find('\\') != std::string_view::npos) return std::nullopt;

  // g_uri_parse needs a NUL-terminated string, which a string_view does not promise.
  const std::string terminated(text);
  // Splits the password from the user and keeps the escapes of path, query and fragment; user and
  // password come back %-decoded.
  const auto flags = static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED_PATH |
                                            G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT);
  const std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(terminated.c_str(), flags, nullptr));
  // Relative references and other text GLib refuses end here.
  if (!uri) return std::nullopt;

  Url url;
  url.scheme = lowerAscii(g_uri_get_scheme(uri.get()));
  url.user = optionalText(g_uri_get_user(uri.get()));
  url.password = optionalText(g_uri_get_password(uri.get()));
  const char* host = g_uri_get_host(uri.get());
  url.host = host != nullptr ? lowerAscii(host) : std::string();
  if (!hostIsAcceptable(url.scheme, url.host, writesBracketedHost(text))) return std::nullopt;
  // GLib gives -1 when the text names no port, which leaves port empty; an explicit ":443" is
  // kept.
  if (const int port = g_uri_get_port(uri.get()); port >= 0) url.port = port;
  url.path = g_uri_get_path(uri.get());
  if (url.path.empty() && isSpecial(url.scheme)) url.path = "/";
  // GLib normalises the escapes of the query and fragment; callers get them as the text has them.
  if (queryStart != std::string_view::npos) url.query = std::string(beforeFragment.substr(queryStart + 1));
  // The query is sought only before the first "#", so a "?" inside the fragment starts no query,
  // and a later "#" stays in the fragment.
  if (fragmentStart != std::string_view::npos) url.fragment = std::string(text.substr(fragmentStart + 1));
  return url;
}

std::vector<UrlQueryItem> Url::decodeQuery(std::string_view query) {
  std::vector<UrlQueryItem> items;
  std::size_t start = 0;
  // The <= lets the piece after the last "&" be read: "a=1&&b" gives {a,1} and {b,""}, skipping
  // the empty middle piece.
  while (start <= query.size()) {
    const auto end = std::min(query.find('&', start), query.size());
    const auto piece = query.substr(start, end - start);
    if (!piece.empty()) {
      // Only the first "=" splits, so "k=a=b" gives value "a=b".
      const auto equals = piece.find('=');
      if (equals == std::string_view::npos) {
        items.push_back({decodeComponent(piece), std::string()});
      } else {
        items.push_back({decodeComponent(piece.substr(0, equals)), decodeComponent(piece.substr(equals + 1))});
      }
    }
    start = end + 1;
  }
  return items;
}

std::vector<UrlQueryItem> Url::queryItems() const {
  if (!query) return {};
  return decodeQuery(*query);
}

std::optional<std::string> Url::queryValue(std::string_view name) const {
  for (auto& item : queryItems()) {
    // Moves the value out of the temporary vector queryItems() built, which lives until the loop
    // ends.
    if (item.name == name) return std::move(item.value);
  }
  return std::nullopt;
}

std::optional<int> Url::effectivePort() const {
  if (port) return port;
  return defaultPort(scheme);
}

std::string Url::originText() const {
  if (host.empty()) return {};
  std::string origin = scheme + "://";
  if (host.find(':') != std::string::npos) {
    // A zone identifier's "%" must be escaped again inside brackets.
    origin += '[';
    // For "fe80::1%eth0" this yields "[fe80::1%25eth0]".
    for (const char c : host) {
      if (c == '%') {
        origin += "%25";
      } else {
        origin += c;
      }
    }
    origin += ']';
  } else {
    origin += host;
  }
  if (port && port != defaultPort(scheme)) origin += ':' + std::to_string(*port);
  return origin;
}

bool isPlainHttps(const Url& url, HttpsPorts ports) {
  if (url.scheme != "https" || url.user || url.password) return false;
  // With defaultOnly, no port and an explicit 443 both pass; 8443 fails.
  return ports == HttpsPorts::any || !url.port || *url.port == kHttpsPort;
}

bool isPlainHttpsOn(const Url& url, std::string_view host) {
  return isPlainHttps(url, HttpsPorts::defaultOnly) && url.host == host;
}

std::string httpsOrigin(std::string_view host) {
  std::string origin(kHttpsOriginPrefix);
  origin += host;
  return origin;
}

bool isPlainHttpsAt(const Url& url, std::string_view origin) {
  return !url.host.empty() && isPlainHttps(url, HttpsPorts::defaultOnly) && httpsOrigin(url.host) == origin;
}

}  // namespace jix::platform
