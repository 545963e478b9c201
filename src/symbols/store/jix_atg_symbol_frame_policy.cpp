#include "symbols/store/jix_atg_symbol_frame_policy.hpp"

#include "platform/web/reader_protocol.hpp"

namespace jix::symbols {

bool JixAtgSymbolFramePolicy::allows(bool isMain, const std::optional<std::string>& symbolOwner,
                                     const std::optional<std::string>& companionOwner,
                                     const std::optional<std::string>& companionGame, const std::string& game) {
  if (!symbolOwner || !platform::web::reader::isAlphanumericFrameID(*symbolOwner)) return false;
  // Before the slot reader has reported, only the page's own main frame is believed.
  if (!companionOwner) return isMain && !companionGame;
  return *symbolOwner == *companionOwner && companionGame == game;
}

}  // namespace jix::symbols
