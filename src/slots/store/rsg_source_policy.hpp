#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_client.hpp"
#include "platform/text.hpp"
#include "platform/url.hpp"

namespace jix::slots {

// The rules about the three supported slot games of the RSG provider: the game table, the
// provider's game-web origin, the game frame and its game, the provider's public game script of a
// game, and the check of a downloaded copy of that script against the digest of the supported
// version. The host family, the resource host label and the digests are configuration of the
// deployment, so the policy is a value built from them; the game table itself is fixed.
class RsgSourcePolicy {
 public:
  struct Profile {
    std::string game;
    std::string title;
    std::string version;
    std::string gameID;
    std::string bundlePath;
    // The expected digest of the public script of exactly this version: 64 lowercase hexadecimal
    // digits. Configuration: the table of profiles() leaves it empty, profile() fills it in.
    std::string sha256;

    friend bool operator==(const Profile&, const Profile&) = default;
  };

  struct Config {
    std::string gameOriginPattern;  // anchored regular expression over a whole origin
    // The first host label of the provider's resource host, which takes the place of the game-web
    // host's first label; empty: no public script can be named, so nothing verifies.
    std::string resourceHostLabel;
    std::map<std::string, std::string> digests;  // game id -> expected SHA-256, lowercase hex
  };

  // The window of an acceptable script size: more than this many bytes...
  static constexpr std::size_t kMinBundleBytes = 100'000;
  // ...and at most this many; the client aborts the download at the next byte.
  static constexpr std::size_t kMaxBundleBytes = 3'000'000;
  static constexpr std::chrono::milliseconds kRequestTimeout{20'000};
  static constexpr std::chrono::milliseconds kResourceTimeout{25'000};
  static constexpr std::string_view kUserAgent = "JIX-Public-Source-Verification/1.0";

  explicit RsgSourcePolicy(Config config);
  explicit RsgSourcePolicy(std::string_view gameOriginPattern)
      : RsgSourcePolicy(Config{std::string(gameOriginPattern), {}, {}}) {}

  // The three supported RSG games by game id, without digests.
  [[nodiscard]] static const std::map<std::string, Profile>& profiles();
  // The whole origin text is one of the provider's numbered game-web origins.
  [[nodiscard]] bool isGameOrigin(std::string_view origin) const { return gameOrigin_.matches(origin); }
  // The profile of an RSG game page on `origin`, with its configured digest: https on that very
  // host, port none or 443, no user or password, path "/Web/SlotGame5" and exactly one "dir"
  // query item naming a profile.
  [[nodiscard]] std::optional<Profile> profile(const std::optional<std::string>& frameURL,
                                               std::string_view origin) const;
  // The same for an address already parsed.
  [[nodiscard]] std::optional<Profile> profile(const std::optional<platform::Url>& frameURL,
                                               std::string_view origin) const;
  [[nodiscard]] bool matchesFrame(const std::optional<std::string>& url, std::string_view origin) const {
    return profile(url, origin).has_value();
  }
  [[nodiscard]] static std::string verificationKey(std::string_view origin, std::string_view game) {
    std::string key(origin);
    key += '|';
    key += game;
    return key;
  }
  // The address of the game's public script on the provider's resource host; nothing for an
  // origin outside the family, a game outside the table or without a configured resource host.
  [[nodiscard]] std::optional<std::string> publicBundleURL(std::string_view origin, std::string_view game) const;

  // Whether an answer is the supported script: status exactly 200 from exactly the requested
  // address, a body of more than kMinBundleBytes and at most kMaxBundleBytes bytes, and its SHA-256
  // (lowercase hex) equal to the configured digest. The body is hashed only after the size test.
  [[nodiscard]] bool accepts(std::string_view body, int status, std::string_view responseURL,
                             std::string_view expectedURL, std::string_view game) const;

  // The same with the digest given: the part of the check that needs no configuration.
  [[nodiscard]] static bool acceptsDigest(std::string_view body, int status, std::string_view responseURL,
                                          std::string_view expectedURL, std::string_view expectedDigest);
  // The configured digest of a game of the table.
  [[nodiscard]] std::optional<std::string> expectedDigest(std::string_view game) const;

  // The verification request: GET without cookies or credentials, the fixed user agent and the
  // origin as referrer, with the body capped while it is read.
  [[nodiscard]] static platform::HttpRequest bundleRequest(std::string url, std::string_view origin);

  // Fetches the public script of `game` for `origin` through `client` (its worker thread) and
  // answers once on the main thread whether it is the supported version, unless the returned
  // request is cancelled first. Nothing to fetch answers false at once, also on the main thread
  // through `scheduler`, and returns no request. The client never follows a redirect, so a
  // redirected script is a 3xx answer and not verified.
  static std::optional<platform::HttpRequestId> verifyPublicBundle(const RsgSourcePolicy& policy,
                                                                   platform::HttpClient& client,
                                                                   platform::Scheduler& scheduler,
                                                                   std::string_view origin, std::string_view game,
                                                                   std::function<void(bool)> done);
  // The same for a given address (tests serve the script on loopback); the answer is judged
  // against that address.
  static std::optional<platform::HttpRequestId> verifyBundleAt(const RsgSourcePolicy& policy,
                                                               platform::HttpClient& client, std::string url,
                                                               std::string_view origin, std::string_view game,
                                                               std::function<void(bool)> done);

 private:
  Config config_;
  platform::text::Pattern gameOrigin_;
};

}  // namespace jix::slots
