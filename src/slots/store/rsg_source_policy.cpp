/*
 * Decides whether a frame belongs to one of a fixed set of games served from the configured game
 * origin, builds the public URL of that game's script bundle, and checks a download of it against
 * a configured SHA-256 digest. profile maps a frame URL to an entry of the static table, with its
 * digest filled from the config. verifyPublicBundle and verifyBundleAt start the download through
 * the HTTP client and report the verdict once through done. acceptsDigest is the single test
 * applied: status, exact response URL, size bounds and hash.
 */
#include "slots/store/rsg_source_policy.hpp"

#include "platform/scheduler.hpp"
#include "platform/sha256.hpp"
#include "platform/url.hpp"

namespace jix::slots {

// gameOrigin_ reads config_, not the moved-from config, which holds only while config_ is declared
// before gameOrigin_.
RsgSourcePolicy::RsgSourcePolicy(Config config) : config_(std::move(config)), gameOrigin_(config_.gameOriginPattern) {}

const std::map<std::string, RsgSourcePolicy::Profile>& RsgSourcePolicy::profiles() {
  // Built once on first call; each key is the dir query value that selects the game.
  static const std::map<std::string, Profile> table = {
      {"PowerOfThor", {"PowerOfThor", "雷神之錘", "4.0.3", "112", "remote/resources/index.e5e41.js", ""}},
      {"PowerOfThor2", {"PowerOfThor2", "雷神之錘 II：雷霆風暴", "4.2.11", "129", "remote/resources/index.js", ""}},
      {"GodsofWarThorVSSeth",
       {"GodsofWarThorVSSeth", "諸神之戰：雷神VS戰神", "4.1.4", "133", "remote/resources/index.85603.js", ""}},
  };
  return table;
}

std::optional<RsgSourcePolicy::Profile> RsgSourcePolicy::profile(const std::optional<std::string>& frameURL,
                                                                 std::string_view origin) const {
  // An unparseable frame URL ends as nullopt in the overload below.
  if (!isGameOrigin(origin) || !frameURL) return std::nullopt;
  return profile(platform::Url::parse(*frameURL), origin);
}

std::optional<RsgSourcePolicy::Profile> RsgSourcePolicy::profile(const std::optional<platform::Url>& url,
                                                                 std::string_view origin) const {
  if (!isGameOrigin(origin)) return std::nullopt;
  if (!url || !platform::isPlainHttpsAt(*url, origin)) return std::nullopt;
  // The path must match exactly, case included.
  if (url->path != "/Web/SlotGame5") return std::nullopt;
  std::optional<std::string> dir;
  int count = 0;
  for (const auto& item : url->queryItems()) {
    if (item.name != "dir") continue;
    ++count;
    dir = item.value;
  }
  // Exactly one non-empty dir is required: "?dir=A&dir=B" is refused even if both name known
  // games.
  if (count != 1 || !dir || dir->empty()) return std::nullopt;
  const auto it = profiles().find(*dir);
  if (it == profiles().end()) return std::nullopt;
  Profile found = it->second;
  // A configured digest replaces the table's value; games without one keep the table's.
  if (const auto digest = config_.digests.find(found.game); digest != config_.digests.end()) {
    found.sha256 = digest->second;
  }
  return found;
}

std::optional<std::string> RsgSourcePolicy::publicBundleURL(std::string_view origin, std::string_view game) const {
  const auto it = profiles().find(std::string(game));
  if (!isGameOrigin(origin) || it == profiles().end() || config_.resourceHostLabel.empty()) return std::nullopt;
  constexpr auto kPrefix = platform::kHttpsOriginPrefix;
  if (!origin.starts_with(kPrefix)) return std::nullopt;
  // The resource host differs from the game-web host only in its first label.
  const auto host = origin.substr(kPrefix.size());
  const auto dot = host.find('.');
  // A host with no dot, or an empty first label, leaves nothing to keep after the label.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string url = platform::httpsOrigin(config_.resourceHostLabel + std::string(host.substr(dot)));
  url += "/WebUI3/content/";
  url += it->second.game;
  url += '/';
  url += it->second.bundlePath;
  // The assembled URL must still parse, or no URL is offered.
  if (!platform::Url::parse(url)) return std::nullopt;
  return url;
}

std::optional<std::string> RsgSourcePolicy::expectedDigest(std::string_view game) const {
  // Only known games have a digest, and it comes from the config alone, not the table.
  if (!profiles().contains(std::string(game))) return std::nullopt;
  const auto digest = config_.digests.find(std::string(game));
  if (digest == config_.digests.end()) return std::nullopt;
  return digest->second;
}

bool RsgSourcePolicy::accepts(std::string_view body, int status, std::string_view responseURL,
                              std::string_view expectedURL, std::string_view game) const {
  const auto digest = expectedDigest(game);
  return digest && acceptsDigest(body, status, responseURL, expectedURL, *digest);
}

bool RsgSourcePolicy::acceptsDigest(std::string_view body, int status, std::string_view responseURL,
                                    std::string_view expectedURL, std::string_view expectedDigest) {
  // The response URL must equal the requested one exactly, so a redirected answer is refused.
  if (status != 200 || responseURL.empty() || responseURL != expectedURL) return false;
  // Size must be strictly above the minimum and at most the cap that bundleRequest also gives the
  // client.
  if (body.size() <= kMinBundleBytes || body.size() > kMaxBundleBytes) return false;
  // Exact comparison with the lowercase form: a configured digest in another case never matches.
  return platform::sha256Hex(body) == expectedDigest;
}

platform::HttpRequest RsgSourcePolicy::bundleRequest(std::string url, std::string_view origin) {
  platform::HttpRequest request;
  request.method = "GET";
  request.url = std::move(url);
  request.headers = {
      {"User-Agent", std::string(kUserAgent)}, {"Referer", std::string(origin) + "/"}, {"Cache-Control", "no-cache"}};
  request.timeout = kResourceTimeout;
  request.connectTimeout = kRequestTimeout;
  request.maxBodyBytes = kMaxBundleBytes;
  return request;
}

std::optional<platform::HttpRequestId> RsgSourcePolicy::verifyPublicBundle(
    const RsgSourcePolicy& policy, platform::HttpClient& client, platform::Scheduler& scheduler,
    std::string_view origin, std::string_view game, std::function<void(bool)> done) {
  auto url = policy.publicBundleURL(origin, game);
  if (!url) {
    // Failure is posted rather than called directly, so done runs after this returns, as it does
    // when a request completes.
    scheduler.post([done = std::move(done)] { done(false); });
    return std::nullopt;
  }
  return verifyBundleAt(policy, client, std::move(*url), origin, game, std::move(done));
}

std::optional<platform::HttpRequestId> RsgSourcePolicy::verifyBundleAt(const RsgSourcePolicy& policy,
                                                                       platform::HttpClient& client, std::string url,
                                                                       std::string_view origin, std::string_view game,
                                                                       std::function<void(bool)> done) {
  platform::HttpHandlers handlers;
  // The handler keeps what it needs by value: the answer may arrive after the policy is gone.
  handlers.onComplete = [digest = policy.expectedDigest(game), expected = url,
                         done = std::move(done)](platform::HttpResult result) {
    // A body over the cap ends the request as tooLarge at its first byte too many.
    if (!digest || result.error != platform::HttpError::none || !result.head) {
      done(false);
      return;
    }
    done(acceptsDigest(result.body, result.head->status, result.head->url, expected, *digest));
  };
  // The id lets the caller refer to the request; done is called by the handler when the client
  // completes it.
  return client.start(bundleRequest(std::move(url), origin), std::move(handlers));
}

}  // namespace jix::slots
