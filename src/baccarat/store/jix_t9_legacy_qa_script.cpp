/*
 * Loads the navigator template from the resources, filled in for the given legacy host by the
 * shared page-script loader.
 */
#include "baccarat/store/jix_t9_legacy_qa_script.hpp"

#include "baccarat/store/t9_page_script_host.hpp"

namespace jix::baccarat {

std::string JixT9LegacyQAScript::source(const platform::Resources& resources, std::string_view legacyHost) {
  return loadT9PageScript(resources, kPath, legacyHost);
}

}  // namespace jix::baccarat
