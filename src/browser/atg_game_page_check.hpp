#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jix::AtgGamePageCheck {

// A JavaScript condition, true when `page` (a URL object of the frame's own address) is the ATG
// slot game page of `jixGame`: the given origin, no user name, password or explicit port, a path
// under "/egames/" and exactly one "gn" query parameter equal to `jixGame`. Both command scripts
// that reinstall a slot reader check the page with this same text. Nothing when the origin cannot
// be written as a string literal.
[[nodiscard]] std::optional<std::string> condition(std::string_view atgGameOrigin);

}  // namespace jix::AtgGamePageCheck
