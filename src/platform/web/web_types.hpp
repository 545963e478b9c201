#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/web/bridge_protocol.hpp"

// Value types of the web-engine port. Web views and frames are named by ids, never by pointers:
// a pointer can be reused by a later object, an id is never reused while the process runs.
namespace jix::platform::web {

// A web view made by an EnginePort. Ids start at 1 and only grow; 0 names no web view.
struct WebViewId {
  std::uint64_t value = 0;

  [[nodiscard]] bool isValid() const { return value != 0; }
  friend auto operator<=>(const WebViewId&, const WebViewId&) = default;
};

// One frame of one web view. The engine's frame id is 64 bits wide and only unique within one
// web process, so it is always kept together with its web view.
struct FrameRef {
  WebViewId view;
  std::uint64_t frame = 0;

  friend auto operator<=>(const FrameRef&, const FrameRef&) = default;
};

// The frame a script call goes to: a known frame, or the main frame of the view as it is when the
// call arrives.
struct FrameTarget {
  WebViewId view;
  std::optional<std::uint64_t> frame;  // nullopt: the main frame

  [[nodiscard]] static FrameTarget mainFrame(WebViewId view) { return {view, std::nullopt}; }
  [[nodiscard]] static FrameTarget of(const FrameRef& ref) { return {ref.view, ref.frame}; }
  friend bool operator==(const FrameTarget&, const FrameTarget&) = default;
};

// The origin of a frame as scheme, host and port. Port 0 means the URL named no port, so the
// scheme's default applies. Scheme and host are kept as the engine gave them (lower case).
struct SecurityOrigin {
  std::string scheme;
  std::string host;
  std::uint16_t port = 0;

  // The well-known port of a scheme (http 80, https 443, ws 80, wss 443), or nullopt.
  [[nodiscard]] static std::optional<std::uint16_t> defaultPort(std::string_view scheme);
  // The port in use: the explicit one, else the scheme's default, else 0.
  [[nodiscard]] std::uint16_t effectivePort() const;
  // True when no port was given or the given one is the scheme's default.
  [[nodiscard]] bool usesDefaultPort() const;
  // "scheme://host" with ":port" only when it is not the default; an IPv6 host is bracketed.
  // An origin without scheme or host (about:blank, data:) prints as "null", as browsers do.
  [[nodiscard]] std::string toString() const;
  // Scheme and host of an absolute URL with its explicit port; nullopt when the text is not an
  // absolute URL. "about:blank" gives scheme "about" and an empty host.
  [[nodiscard]] static std::optional<SecurityOrigin> fromUrl(std::string_view url);

  // Two origins are the same when scheme, host and effective port agree: https://a and
  // https://a:443 are one origin.
  friend bool operator==(const SecurityOrigin& a, const SecurityOrigin& b);
};

// The rule for the origin the engine reports for a frame of a trusted game or portal page, which
// carries no credentials: scheme https, and no port or 443.
[[nodiscard]] bool isPlainHttps(const SecurityOrigin& origin);

// What the engine reports about the frame a message came from. The page cannot set any of this.
struct FrameInfo {
  FrameRef frame;
  bool isMainFrame = false;
  std::string url;
  SecurityOrigin securityOrigin;

  friend bool operator==(const FrameInfo&, const FrameInfo&) = default;
};

// One message posted by a page through window.webkit.messageHandlers.<name>.postMessage(body).
struct ScriptMessage {
  // Bodies above this are refused by the engine bridge before they reach any receiver.
  static constexpr std::size_t kMaxBodyBytes = bridge::kMaxMessageBodyBytes;

  std::string name;  // the handler the page posted to
  WebViewId webView;
  FrameInfo frame;
  std::string body;  // the posted value as JSON text, at most kMaxBodyBytes

  friend bool operator==(const ScriptMessage&, const ScriptMessage&) = default;
};

// The JavaScript world a script runs in: the page's own, or an isolated one that shares the DOM
// but none of the page's variables.
struct ContentWorld {
  enum class Kind { page, isolated };

  Kind kind = Kind::page;
  std::string name;  // isolated worlds only; empty for the page world

  [[nodiscard]] static ContentWorld page() { return {}; }
  [[nodiscard]] static ContentWorld isolated(std::string name) { return {Kind::isolated, std::move(name)}; }
  // The page world, or an isolated world named by 1 to 64 characters of [A-Za-z0-9._-].
  [[nodiscard]] bool isValid() const;
  friend bool operator==(const ContentWorld&, const ContentWorld&) = default;
};

enum class InjectionTime { documentStart, documentEnd };
enum class InjectedFrames { allFrames, mainFrameOnly };

struct UserScript {
  std::string source;
  InjectionTime injectionTime = InjectionTime::documentEnd;
  InjectedFrames frames = InjectedFrames::allFrames;
  ContentWorld world;

  friend bool operator==(const UserScript&, const UserScript&) = default;
};

// The outcome of a script evaluation or an async call in a frame.
struct ScriptResult {
  bool succeeded = false;
  std::string json;   // when succeeded: the value as JSON text ("null" for undefined)
  std::string error;  // otherwise: "frame-gone", "view-gone", the page's exception text, ...

  [[nodiscard]] static ScriptResult value(std::string json) { return {true, std::move(json), {}}; }
  [[nodiscard]] static ScriptResult failure(std::string error) { return {false, {}, std::move(error)}; }
  friend bool operator==(const ScriptResult&, const ScriptResult&) = default;
};

// Which network session (cookies, storage, cache) a web view uses.
enum class SessionKind {
  shared,     // the one persistent session all ordinary web views share
  ephemeral,  // one in-memory session, forgotten when the process ends
};

// Where the shared session keeps its website data, logins included.
enum class WebsiteDataKeeping {
  device,   // in the application's own folders, from one run to the next
  thisRun,  // in memory until the application quits: its folders could not be used
};

struct WebViewOptions {
  SessionKind session = SessionKind::shared;
  bool scriptsCanOpenWindows = false;

  friend bool operator==(const WebViewOptions&, const WebViewOptions&) = default;
};

// The observable load state of a web view.
struct ViewState {
  std::string url;
  std::string title;
  double progress = 0.0;  // 0 to 1
  bool isLoading = false;

  friend bool operator==(const ViewState&, const ViewState&) = default;
};

enum class ViewStateField { url, title, progress, loading };

// The scheme under which a web view made by EnginePort::createLocalWebView reads its folder.
inline constexpr std::string_view kLocalResourceScheme = "jix-resource";

// The URL of a resources file ("Simulator/scripts/page.html") for such a web view.
[[nodiscard]] std::string localResourceUrl(std::string_view relativePath);

// True for a name usable as a parameter of an async function call: an ASCII JavaScript
// identifier of at most 64 characters that is not a reserved word.
[[nodiscard]] bool isValidArgumentName(std::string_view name);

}  // namespace jix::platform::web

template <>
struct std::hash<jix::platform::web::WebViewId> {
  std::size_t operator()(const jix::platform::web::WebViewId& id) const noexcept {
    return std::hash<std::uint64_t>{}(id.value);
  }
};

template <>
struct std::hash<jix::platform::web::FrameRef> {
  std::size_t operator()(const jix::platform::web::FrameRef& ref) const noexcept {
    const std::size_t view = std::hash<std::uint64_t>{}(ref.view.value);
    const std::size_t frame = std::hash<std::uint64_t>{}(ref.frame);
    return view ^ (frame + 0x9e3779b97f4a7c15ULL + (view << 6) + (view >> 2));
  }
};
