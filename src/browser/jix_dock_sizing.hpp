#pragma once

#include "browser/view_size.hpp"

namespace jix {

// Size rules of the companion dock, which shares the workspace with the game page: beside the
// game on wide screens, below it otherwise.
struct JixDockSizing {
  JixDockSizing() = delete;

  // Whether the expanded dock sits beside the game: on a phone only in landscape, elsewhere
  // from a workspace width of 900 on.
  [[nodiscard]] static bool useSideDock(bool expanded, bool isPhone, bool phoneLandscape, ViewSize size);
  // The width of the dock beside the game.
  [[nodiscard]] static double sideWidth(bool isPhone, double availableWidth);
  // The height given to the dock's content. `page` is the dock's page index as the dock numbers
  // its pages; `side` says the dock sits beside the game.
  [[nodiscard]] static double contentHeight(double availableHeight, bool isPhone, bool baccarat, int page, bool side);
};

}  // namespace jix
