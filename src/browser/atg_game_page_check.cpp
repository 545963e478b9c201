/*
 * Builds the page-check text by quoting the origin as a JSON string and joining it to fixed
 * comparisons on `page` and `jixGame`, which the calling script must define first.
 */
#include "browser/atg_game_page_check.hpp"

#include "browser/js_literal.hpp"

namespace jix::AtgGamePageCheck {

std::optional<std::string> condition(std::string_view atgGameOrigin) {
  auto origin = JsLiteral::jsonString(atgGameOrigin);
  if (!origin) {
    return std::nullopt;
  }
  return "page.origin===" + *origin +
         "&&page.username===''&&page.password===''&&page.port===''"
         "&&page.pathname.startsWith('/egames/')"
         "&&page.searchParams.getAll('gn').length===1&&page.searchParams.get('gn')===jixGame";
}

}  // namespace jix::AtgGamePageCheck
