/*
 * Decides whether a frame URL on a game-web origin is a page of a supported RSG game and, if so,
 * returns that game's profile. profile() first checks the origin against the configured pattern,
 * then requires plain https on the default port, a host equal to the origin, the fixed path and
 * one non-empty "dir" item, whose value keys the static table.
 */
#include "slots/stores/rsg_source_policy.hpp"

#include "platform/url.hpp"

namespace jix::slots {

const std::map<std::string, RsgSourcePolicy::Profile>& RsgSourcePolicy::profiles() {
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
  if (!isGameOrigin(origin) || !frameURL) return std::nullopt;
  const auto url = platform::Url::parse(*frameURL);
  if (!url || url->host.empty() || !platform::isPlainHttps(*url, platform::HttpsPorts::defaultOnly)) {
    return std::nullopt;
  }
  if ("https://" + url->host != origin) return std::nullopt;
  if (url->path != "/Web/SlotGame5") return std::nullopt;
  std::optional<std::string> dir;
  int count = 0;
  for (const auto& item : url->queryItems()) {
    if (item.name != "dir") continue;
    ++count;
    dir = item.value;
  }
  // Every "dir" item is counted rather than the first taken, so
  // "?dir=PowerOfThor&dir=PowerOfThor2" gives a count of 2 and is rejected.
  if (count != 1 || !dir || dir->empty()) return std::nullopt;
  const auto it = profiles().find(*dir);
  if (it == profiles().end()) return std::nullopt;
  return it->second;
}

}  // namespace jix::slots
