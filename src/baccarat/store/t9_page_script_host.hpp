#pragma once

#include <string>
#include <string_view>

namespace jix::baccarat {

// The built-in T9 page scripts compare the page's origin with a host that is configuration, so
// each source is a fixed template with one marker, "@T9_HOST@", where the host goes as a
// JavaScript string literal. Only a lowercase DNS host name is ever put in: anything else could
// change what the script does, so it yields an empty source, which the drivers never send.
[[nodiscard]] std::string bindT9PageScriptHost(std::string_view scriptTemplate, std::string_view host);

}  // namespace jix::baccarat
