#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/resources.hpp"

namespace jix::baccarat {

// The built-in T9 page scripts compare the page's origin with a host that is configuration, so
// each source is a fixed template with one marker, "@T9_HOST@", where the host goes as a
// JavaScript string literal. Only a lowercase DNS host name is ever put in: anything else could
// change what the script does, so it yields an empty source, which the drivers never send.
[[nodiscard]] std::string bindT9PageScriptHost(std::string_view scriptTemplate, std::string_view host);

// The templates ship as files of the resources ("T9/stage-qa-navigator.js"), read again at each
// call like the reader modules. A template larger than this is treated as unreadable: the real
// ones are a few kilobytes, the cap only keeps a damaged file from being sent into a table frame.
inline constexpr std::size_t kMaxT9PageScriptBytes = 64 * 1024;

// The template at `relativePath` of `resources` with `host` bound into it, without the file's
// final line break (the drivers append their call line directly). Empty when the file is missing,
// too large or not UTF-8, or when `bindT9PageScriptHost` refuses the host.
[[nodiscard]] std::string loadT9PageScript(const platform::Resources& resources, std::string_view relativePath,
                                           std::string_view host);

}  // namespace jix::baccarat
