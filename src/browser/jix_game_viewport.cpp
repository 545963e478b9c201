#include "browser/jix_game_viewport.hpp"

#include <algorithm>
#include <cmath>

namespace jix {

namespace {

// Layout passes round sizes; a change within one point is the same size.
constexpr double kTolerance = 1;
// Sizes from this on are not real windows; they get no key.
constexpr double kLargestKeyedSize = 100000;
constexpr double kSmallestScale = 0.001;

}  // namespace

std::optional<JixGameViewport::WorkspaceKey> JixGameViewport::key(ViewSize size) {
  const auto usable = [](double value) { return std::isfinite(value) && value > 0 && value < kLargestKeyedSize; };
  if (!usable(size.width) || !usable(size.height)) return std::nullopt;
  // std::round takes halves away from zero.
  return WorkspaceKey{static_cast<std::int64_t>(std::round(size.width)),
                      static_cast<std::int64_t>(std::round(size.height))};
}

std::optional<ViewSize> JixGameViewport::rememberedSize(ViewSize workspace) const {
  const auto found = key(workspace);
  if (!found) return std::nullopt;
  const auto it = fullSizes_.find(*found);
  if (it == fullSizes_.end()) return std::nullopt;
  return it->second;
}

void JixGameViewport::remember(ViewSize size) {
  const auto workspaceKey = key(workspace_);
  if (!workspaceKey || !size.isFinite() || !size.isPositive()) return;
  // A game size of the other orientation belongs to a different layout of the workspace.
  if ((size.height < size.width) != (workspace_.height < workspace_.width)) return;
  const auto stored = fullSizes_.find(*workspaceKey);
  if (stored != fullSizes_.end()) {
    if (size.area() <= stored->second.area()) return;
  } else {
    if (sizeOrder_.size() >= kMaxRememberedSizes) {
      fullSizes_.erase(sizeOrder_.front());
      sizeOrder_.erase(sizeOrder_.begin());
    }
    sizeOrder_.push_back(*workspaceKey);
  }
  fullSizes_[*workspaceKey] = size;
}

void JixGameViewport::configure(bool expanded, ViewSize workspace, ViewSize host) {
  const ViewSize previous = workspace_;
  const bool wasExpanded = expanded_;
  const bool resized = previous.isPositive() && workspace.isPositive() &&
                       (std::abs(workspace.width - previous.width) > kTolerance ||
                        std::abs(workspace.height - previous.height) > kTolerance);
  if (resized) {
    if (wasExpanded && reference_.isPositive()) {
      const auto remembered = rememberedSize(workspace);
      reference_ = remembered ? *remembered
                              : ViewSize{std::max(workspace.width + reference_.width - previous.width, 1.0),
                                         std::max(workspace.height + reference_.height - previous.height, 1.0)};
    } else if (wasExpanded) {
      restoring_ = false;
      reference_ = {};
    } else {
      restoring_ = false;
      reference_ = {};
      if (expanded && host.isPositive()) reference_ = host;
    }
  } else {
    if (wasExpanded && !expanded) {
      restoring_ = true;  // the dock was just collapsed
    } else if (!wasExpanded && expanded && !(reference_.width > 0) && host.isPositive()) {
      reference_ = host;  // the full size just before the dock takes room
    }
  }
  expanded_ = expanded;
  if (workspace.isPositive()) workspace_ = workspace;
}

JixGameViewport::Layout JixGameViewport::layout(ViewSize host, bool isProtected) {
  if (!host.isPositive()) return {host, 1};
  if (isProtected && (expanded_ || restoring_)) {
    if (!reference_.isPositive()) reference_ = host;
    if (expanded_ && !restoring_) remember(reference_);
    if (restoring_ && std::abs(host.width - reference_.width) <= kTolerance &&
        host.height >= reference_.height - kTolerance) {
      restoring_ = false;
      reference_ = host;
      remember(host);
      return {host, 1};
    }
    // The page keeps its logical size and is only ever scaled down.
    const double scale =
        std::max(std::min({1.0, host.width / reference_.width, host.height / reference_.height}), kSmallestScale);
    return {reference_, scale};
  }
  if (isProtected) {
    reference_ = host;
    remember(host);
    return {host, 1};
  }
  if (!expanded_) {
    reference_ = host;
    restoring_ = false;
  }
  return {host, 1};
}

}  // namespace jix
