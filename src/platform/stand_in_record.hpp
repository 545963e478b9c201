#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/url.hpp"

namespace jix::platform {

// One line naming a call that a stand-in store received, so that tests of the code which routes
// to the store can compare whole calls: "receive|https://a.example|/path|<nonce>". The frame URL
// is written as its path ("-" without one); the body is left out, since the routing never changes
// it. Used only by stores that stand in until their subsystem lands.
[[nodiscard]] inline std::string standInRecord(std::string_view method, std::string_view origin,
                                               const std::optional<Url>& frameURL, std::string_view nonce) {
  std::string line(method);
  line += '|';
  line += origin;
  line += '|';
  line += frameURL ? frameURL->path : std::string("-");
  line += '|';
  line += nonce;
  return line;
}

}  // namespace jix::platform
