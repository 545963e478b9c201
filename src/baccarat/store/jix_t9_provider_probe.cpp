#include "baccarat/store/jix_t9_provider_probe.hpp"

#include <glib.h>

#include <memory>

namespace jix::baccarat {
namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

}  // namespace

bool JixT9ProviderProbe::accepts(std::optional<int> status, std::optional<std::string_view> url,
                                 std::string_view legacyHost) {
  if (!status || *status < 200 || *status > 299 || !url) {
    return false;
  }
  // The scheme is compared as written: GUri would report "HTTPS" in lower case.
  if (!url->starts_with("https:")) {
    return false;
  }
  std::string text(*url);
  std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!uri) {
    return false;
  }
  const char* host = g_uri_get_host(uri.get());
  int port = g_uri_get_port(uri.get());
  return host && std::string_view(host) == legacyHost && g_uri_get_userinfo(uri.get()) == nullptr &&
         (port == -1 || port == 443);
}

std::string JixT9ProviderProbe::endpoint(std::string_view legacyHost) {
  return "https://" + std::string(legacyHost) + "/";
}

platform::HttpRequest JixT9ProviderProbe::request(std::string url, std::chrono::milliseconds timeout) {
  platform::HttpRequest request;
  request.method = "HEAD";
  request.url = std::move(url);
  request.timeout = timeout;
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
  handlers.onComplete = [host = std::string(legacyHost), done = std::move(done)](platform::HttpResult result) {
    if (result.error != platform::HttpError::none || !result.head) {
      done(false);
      return;
    }
    done(accepts(result.head->status, result.head->url, host));
  };
  return client.start(request(std::move(url), timeout), std::move(handlers));
}

}  // namespace jix::baccarat
