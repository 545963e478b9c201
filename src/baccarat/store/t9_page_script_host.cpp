/*
 * Binds a configured host into a T9 page script template. The host must match a lowercase DNS-name
 * pattern of at most 253 characters; it is then written in single quotes in place of every marker.
 * Loading reads the template, requires UTF-8 and drops one final line break first.
 */
#include "baccarat/store/t9_page_script_host.hpp"

#include "platform/text.hpp"

namespace jix::baccarat {

std::string bindT9PageScriptHost(std::string_view scriptTemplate, std::string_view host) {
  static const platform::text::Pattern kHost(
      R"((?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)*[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)");
  constexpr std::string_view kMarker = "@T9_HOST@";
  // Both the length limit and the pattern must pass, and the pattern has no uppercase letters, so
  // "Example.com" is refused.
  if (host.size() > 253 || !kHost.matches(host)) {
    return {};
  }
  std::string literal;
  literal.reserve(host.size() + 2);
  literal.push_back('\'');
  literal.append(host);
  literal.push_back('\'');
  std::string bound;
  bound.reserve(scriptTemplate.size() + literal.size());
  std::size_t position = 0;
  while (true) {
    auto found = scriptTemplate.find(kMarker, position);
    // When find gives npos, npos minus position still reaches past the end, so substr copies the
    // whole tail before the loop stops; a template without a marker comes back unchanged.
    bound.append(scriptTemplate.substr(position, found - position));
    if (found == std::string_view::npos) break;
    bound.append(literal);
    position = found + kMarker.size();
  }
  return bound;
}

std::string loadT9PageScript(const platform::Resources& resources, std::string_view relativePath,
                             std::string_view host) {
  auto text = resources.read(relativePath, kMaxT9PageScriptBytes);
  if (!text || !platform::text::isValidUtf8(*text)) {
    return {};
  }
  if (text->ends_with('\n')) {
    text->pop_back();
  }
  return bindT9PageScriptHost(*text, host);
}

}  // namespace jix::baccarat
