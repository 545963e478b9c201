/*
 * Implements the web layer's value types. A security origin is parsed from a URL with GLib's URI
 * parser, then compared and printed by scheme, host and effective port. Content-world names and
 * script argument names are checked, and local-resource addresses are built.
 */
#include "platform/web/web_types.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/json.hpp"

namespace jix::platform::web {

// The web process stops serialising where the UI's parser would refuse the text anyway.
static_assert(bridge::kMaxMessageBodyDepth == json::kMaxDepth);

std::optional<std::uint16_t> SecurityOrigin::defaultPort(std::string_view scheme) {
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "http" || scheme == "ws") return 80;
  return std::nullopt;
}

// A port of zero means none was written; a scheme with no known default then yields zero as well.
std::uint16_t SecurityOrigin::effectivePort() const {
  if (port != 0) return port;
  return defaultPort(scheme).value_or(0);
}

// True when no port was written or it equals the scheme's default, so https on 443 prints without
// a port.
bool SecurityOrigin::usesDefaultPort() const { return port == 0 || defaultPort(scheme) == port; }

std::string SecurityOrigin::toString() const {
  if (scheme.empty() || host.empty()) return "null";
  std::string text = scheme + "://";
  // A literal IPv6 address carries colons; URLs bracket it so the port stays unambiguous.
  const bool bracket = host.find(':') != std::string::npos && host.front() != '[';
  if (bracket) text += '[';
  text += host;
  if (bracket) text += ']';
  if (!usesDefaultPort()) {
    // Eight bytes hold the five digits of the largest uint16 port, so to_chars always has room.
    std::array<char, 8> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), port).ptr;
    text += ':';
    text.append(digits.data(), end);
  }
  return text;
}

std::optional<SecurityOrigin> SecurityOrigin::fromUrl(std::string_view url) {
  const std::string text(url);
  // Null means GLib could not parse the text. The host and scheme strings belong to the GUri, so
  // they are copied before g_uri_unref below.
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return std::nullopt;
  SecurityOrigin origin;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const int port = g_uri_get_port(parsed);
  origin.scheme = scheme != nullptr ? scheme : "";
  std::transform(origin.scheme.begin(), origin.scheme.end(), origin.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(static_cast<char>(c))); });
  origin.host = host != nullptr ? host : "";
  // A missing port comes back negative; that and anything outside 1 to 65535 become 0, the
  // scheme's default.
  origin.port = port > 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
  g_uri_unref(parsed);
  return origin;
}

bool operator==(const SecurityOrigin& a, const SecurityOrigin& b) {
  return a.scheme == b.scheme && a.host == b.host && a.effectivePort() == b.effectivePort();
}

bool ContentWorld::isValid() const {
  // The page world takes no name; every other world needs 1 to 64 ASCII letters, digits, dots,
  // underscores or hyphens.
  if (kind == Kind::page) return name.empty();
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return g_ascii_isalnum(c) || c == '.' || c == '_' || c == '-'; });
}

bool isValidArgumentName(std::string_view name) {
  static constexpr std::array<std::string_view, 46> kReserved = {
      "await",      "break",     "case",     "catch",   "class",     "const",  "continue",   "debugger",
      "default",    "delete",    "do",       "else",    "enum",      "export", "extends",    "false",
      "finally",    "for",       "function", "if",      "import",    "in",     "instanceof", "new",
      "null",       "return",    "super",    "switch",  "this",      "throw",  "true",       "try",
      "typeof",     "var",       "void",     "while",   "with",      "yield",  "let",        "static",
      "implements", "interface", "package",  "private", "protected", "public"};
  if (name.empty() || name.size() > 64) return false;
  // Only ASCII is accepted: a letter, underscore or dollar first, then those or digits.
  const auto start = [](char c) { return g_ascii_isalpha(c) || c == '_' || c == '$'; };
  if (!start(name.front())) return false;
  if (!std::all_of(name.begin(), name.end(), [&](char c) { return start(c) || g_ascii_isdigit(c); })) {
    return false;
  }
  if (name == "arguments" || name == "eval") return false;
  return std::find(kReserved.begin(), kReserved.end(), name) == kReserved.end();
}

std::string localResourceUrl(std::string_view relativePath) {
  // No host: the path alone names the file, so every page of the folder shares one origin.
  std::string url(kLocalResourceScheme);
  // Example: a relativePath of ui/index.html gives <scheme>:///ui/index.html; the path is appended
  // as it is.
  url += ":///";
  url += relativePath;
  return url;
}

// https on 443, written or implied, counts; https on 8443 does not.
bool isPlainHttps(const SecurityOrigin& origin) { return origin.scheme == "https" && origin.usesDefaultPort(); }

}  // namespace jix::platform::web
