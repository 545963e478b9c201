#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the engine said about a main-frame load that did not bring its page, in the form it is
// logged. The player sees only a sentence of ours ("大廳暫時無法連線。"); the log keeps the
// engine's reason, so that a failed name lookup, a refused certificate, a refused connection and
// an error status of the server can be told apart afterwards.
//
// Addresses are logged as their origin only: a query or a path may carry a session token or a
// player's id, so the engine's message is searched for addresses too, which are cut down to their
// origin the same way.
namespace jix::platform::web {

struct LoadFailureReport {
  // Longest engine message kept in a record; the engine's own texts are one short sentence.
  static constexpr std::size_t kMaxMessageBytes = 300;

  std::string url;                // the address that failed to load
  std::string domain;             // the engine's error domain ("WebKitNetworkError", "g-tls-error-quark"…)
  int code = 0;                   // the error's code within its domain
  std::string message;            // the engine's text, English
  std::optional<int> httpStatus;  // the status of the server's answer, when one arrived
  bool timedOut = false;          // nothing arrived within the port's load timeout

  // One line: "load failed: <origin>[, HTTP <status>], <domain> <code>: <message>".
  [[nodiscard]] std::string logText() const;

  // The line for a page that loaded but whose server answered with an error status: the player
  // sees the server's own page, often an empty one, and no failure is reported.
  [[nodiscard]] static std::string httpErrorLogText(std::string_view url, int status);

  // The address as it may be logged: its origin ("https://host:port"), or a neutral word when it
  // does not read as an absolute address.
  [[nodiscard]] static std::string loggableAddress(std::string_view url);
};

}  // namespace jix::platform::web
