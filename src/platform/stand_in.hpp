#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/url.hpp"

// Stand-ins: the one way to mark a part of the program that is not built yet.
//
// A stand-in carries the part's final name and the final signatures of exactly the calls that
// built code makes of it, and a comment that starts "Stands in for", so that the change which
// builds the part finds and replaces every one. It does none of the part's work:
// - a store records each call in one public member, `standIn`, and answers from it, so that tests
//   of the code which routes to it can compare whole calls and choose every answer;
// - a value type holds only the fields built code reads, and a factory hands its input through;
// - an operation of a built type that waits for such a part (a session driver) keeps its final
//   signature and refuses;
// - a page is the workspace's stand-in page under the page's final identifier, saying that it is
//   not built yet.
namespace jix::platform {

// One line naming a call that a stand-in store received, so that tests of the code which routes
// to the store can compare whole calls: "receive|https://a.example|/path|<nonce>". The frame URL
// is written as its path ("-" without one); the body is left out, since the routing never changes
// it.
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
