#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "browser/view_size.hpp"

namespace jix {

// Whether the game page is laid out at the host's size or kept at its earlier full size and
// scaled down, while the companion dock takes room from it. Remembers the game's full size for
// each workspace size it has seen, so a resized workspace finds its own full size again.
class JixGameViewport {
 public:
  // At most this many workspace sizes are remembered; the oldest is dropped first.
  static constexpr std::size_t kMaxRememberedSizes = 8;

  struct Layout {
    ViewSize logical;  // the size the page is laid out at
    double scale = 1;  // applied to it for display; never above 1

    friend bool operator==(const Layout&, const Layout&) = default;
  };

  [[nodiscard]] ViewSize reference() const { return reference_; }
  [[nodiscard]] bool expanded() const { return expanded_; }
  [[nodiscard]] bool restoring() const { return restoring_; }
  // The remembered full size for a workspace size, for tests and diagnostics.
  [[nodiscard]] std::optional<ViewSize> rememberedSize(ViewSize workspace) const;

  // The dock's state and the workspace's size changed (or were given again); `host` is the
  // host's current size.
  void configure(bool expanded, ViewSize workspace, ViewSize host);
  // The size and scale to lay the page out at in a host of size `host`; `isProtected` is true
  // while a game window is open.
  Layout layout(ViewSize host, bool isProtected);

 private:
  struct WorkspaceKey {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend auto operator<=>(const WorkspaceKey&, const WorkspaceKey&) = default;
  };

  [[nodiscard]] static std::optional<WorkspaceKey> key(ViewSize size);
  void remember(ViewSize size);

  ViewSize reference_;
  ViewSize workspace_;
  bool expanded_ = false;
  bool restoring_ = false;
  std::map<WorkspaceKey, ViewSize> fullSizes_;
  std::vector<WorkspaceKey> sizeOrder_;  // oldest first
};

}  // namespace jix
