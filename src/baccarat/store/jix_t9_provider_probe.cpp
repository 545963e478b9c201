/*
 * Sends one HEAD request to the legacy host's root and turns its completion into a single
 * yes-or-no answer. start builds the request through endpoint and request, and the completion
 * handler judges the reply with accepts.
 */
#include "baccarat/store/jix_t9_provider_probe.hpp"

#include "platform/url.hpp"

namespace jix::baccarat {

bool JixT9ProviderProbe::accepts(std::optional<int> status, std::optional<std::string_view> url,
                                 std::string_view legacyHost) {
  // The cheap checks come first, so a missing or non-2xx status, such as a 301, never reaches URL
  // parsing.
  if (!status || *status < 200 || *status > 299 || !url) {
    return false;
  }
  // Read the way the rest of the program reads URLs: scheme and host in lower case, and
  // anything another parser could read differently refused.
  auto parsed = platform::Url::parse(*url);
  return parsed && platform::isPlainHttpsOn(*parsed, legacyHost);
}

std::string JixT9ProviderProbe::endpoint(std::string_view legacyHost) {
  return platform::httpsOrigin(legacyHost) + "/";
}

platform::HttpRequest JixT9ProviderProbe::request(std::string url, std::chrono::milliseconds timeout) {
  platform::HttpRequest request;
  request.method = "HEAD";
  request.url = std::move(url);
  request.timeout = timeout;
  // Connecting gets the same budget as the whole request, and a maxBodyBytes of 0 keeps any body
  // out.
  request.connectTimeout = timeout;
  request.maxBodyBytes = 0;
  return request;
}

platform::HttpRequestId JixT9ProviderProbe::start(platform::HttpClient& client, std::string_view legacyHost,
                                                  std::function<void(bool)> done) {
  return start(client, legacyHost, endpoint(legacyHost), kTimeout, std::move(done));
}

platform::HttpRequestId JixT9ProviderProbe::start(platform::HttpClient& client, std::string_view legacyHost,
                                                  std::string url, std::chrono::milliseconds timeout,
                                                  std::function<void(bool)> done) {
  platform::HttpHandlers handlers;
  // The host is copied into a string because the lambda runs after this call returns, when the
  // caller's view may no longer be valid.
  handlers.onComplete = [host = std::string(legacyHost), done = std::move(done)](platform::HttpResult result) {
    // A transport failure or a reply without a head answers false before any status is looked at.
    if (result.error != platform::HttpError::none || !result.head) {
      done(false);
      return;
    }
    done(accepts(result.head->status, result.head->url, host));
  };
  return client.start(request(std::move(url), timeout), std::move(handlers));
}

}  // namespace jix::baccarat
