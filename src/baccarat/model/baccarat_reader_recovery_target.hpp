#pragma once

#include <optional>

namespace jix::baccarat {

// The frame a live-baccarat reader refresh goes into.
enum class BaccaratReaderRecoveryTarget {
  observer,     // the frame of the table reader whose messages the store accepted
  visibleMain,  // the main frame of the page that reported the visible game
};

struct BaccaratReaderRecovery {
  BaccaratReaderRecovery() = delete;

  // Only into a game window the session owns, and only into a frame that passes its frame check:
  // the table reader's frame when it has one, else the visible game's main frame.
  [[nodiscard]] static std::optional<BaccaratReaderRecoveryTarget> choose(bool owned, bool observerPresent,
                                                                          bool observerTrusted, bool visiblePresent,
                                                                          bool visibleTrusted);
};

}  // namespace jix::baccarat
