#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.hpp"

namespace jix::slots {

// Stands in for the RSG source policy until the slot game stores land: the frame rules the
// browser session applies to RSG game frames, without the public-script fetch. The game-web origin
// pattern is configuration, so the policy is a value built from it rather than a set of statics.
class RsgSourcePolicy {
 public:
  struct Profile {
    std::string game;
    std::string title;
    std::string version;
    std::string gameID;
    std::string bundlePath;
    std::string sha256;  // configuration data of the supported versions; empty here

    friend bool operator==(const Profile&, const Profile&) = default;
  };

  explicit RsgSourcePolicy(std::string_view gameOriginPattern) : gameOrigin_(gameOriginPattern) {}

  // The three supported RSG games by game id.
  [[nodiscard]] static const std::map<std::string, Profile>& profiles();
  // The whole origin text is one of the provider's numbered game-web origins.
  [[nodiscard]] bool isGameOrigin(std::string_view origin) const { return gameOrigin_.matches(origin); }
  // The profile of an RSG game page on `origin`: https on that very host, port none or 443, no
  // user or password, path "/Web/SlotGame5" and exactly one "dir" query item naming a profile.
  [[nodiscard]] std::optional<Profile> profile(const std::optional<std::string>& frameURL,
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

 private:
  platform::text::Pattern gameOrigin_;
};

}  // namespace jix::slots
