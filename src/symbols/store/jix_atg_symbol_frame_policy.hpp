#pragma once

#include <optional>
#include <string>

namespace jix::symbols {

// Which frame may feed the symbol watcher of an ATG slot game: the one the slot reader owns, so
// that a second symbol reader in another frame cannot slip boards in beside it.
struct JixAtgSymbolFramePolicy {
  JixAtgSymbolFramePolicy() = delete;

  [[nodiscard]] static bool allows(bool isMain, const std::optional<std::string>& symbolOwner,
                                   const std::optional<std::string>& companionOwner,
                                   const std::optional<std::string>& companionGame, const std::string& game);
  [[nodiscard]] static bool ownerChanged(const std::optional<std::string>& symbolOwner,
                                         const std::optional<std::string>& companionOwner) {
    return symbolOwner && companionOwner && *symbolOwner != *companionOwner;
  }
};

}  // namespace jix::symbols
