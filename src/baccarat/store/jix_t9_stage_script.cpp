/*
 * Builds the table-switch navigator source by loading its resource template for the given stage
 * host.
 */
#include "baccarat/store/jix_t9_stage_script.hpp"

#include "baccarat/store/t9_page_script_host.hpp"

namespace jix::baccarat {

std::string JixT9StageScript::source(const platform::Resources& resources, std::string_view stageHost) {
  return loadT9PageScript(resources, kPath, stageHost);
}

}  // namespace jix::baccarat
