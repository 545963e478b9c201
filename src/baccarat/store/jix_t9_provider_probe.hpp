#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_client.hpp"

namespace jix::baccarat {

// Answers one question before the recovery driver touches a stalled T9 game page: is the T9
// legacy game host reachable over HTTPS right now, without redirects? Only a positive answer
// lets a reconnect or reload script run.
//
// The probe is a HEAD of the host's root path through the shared HTTP client, which keeps no
// cookies, credentials or cache and never follows a redirect, so a 3xx answer is the result.
struct JixT9ProviderProbe {
  static constexpr std::chrono::milliseconds kTimeout{5'000};

  // True when `status` is 200 to 299 and `url` is an https URL of `legacyHost` (compared byte
  // for byte) without user or password, on the default port or 443.
  [[nodiscard]] static bool accepts(std::optional<int> status, std::optional<std::string_view> url,
                                    std::string_view legacyHost);

  // "https://" + host + "/".
  [[nodiscard]] static std::string endpoint(std::string_view legacyHost);

  // The probe request: HEAD, no body, no extra header.
  [[nodiscard]] static platform::HttpRequest request(std::string url, std::chrono::milliseconds timeout = kTimeout);

  // Probes `legacyHost`; `done` runs once on the main thread with the answer, unless the returned
  // request is cancelled on the client first. Any failure (transport, TLS, timeout, redirect,
  // another status, host, port or scheme) answers false.
  static platform::HttpRequestId start(platform::HttpClient& client, std::string_view legacyHost,
                                       std::function<void(bool)> done);
  // The same with another URL and timeout, for tests on a loopback server; the answer is still
  // judged against `legacyHost`.
  static platform::HttpRequestId start(platform::HttpClient& client, std::string_view legacyHost, std::string url,
                                       std::chrono::milliseconds timeout, std::function<void(bool)> done);
};

}  // namespace jix::baccarat
