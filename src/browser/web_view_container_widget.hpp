#pragma once

#include <memory>
#include <optional>

#include "browser/jix_web_host_view.hpp"
#include "browser/view_size.hpp"

namespace jix {

// What a page says about the game web view it shows: which web view, whether it takes input and
// is shown, and whether its size is protected while the dock takes room. make() builds the host
// once; update() brings an existing host in line, re-parenting the web view only when it is not
// already there.
struct WebViewContainer {
  WebKitWebView* webView = nullptr;
  bool isInteractive = true;
  std::optional<bool> isVisible;  // nullopt: shown exactly while interactive
  bool protectGameViewport = false;
  bool dockExpanded = false;
  ViewSize workspaceSize;

  // A host with the input gate applied; the web view is attached by the first update().
  [[nodiscard]] std::unique_ptr<JixWebHostView> make() const;
  void update(JixWebHostView& host) const;
};

}  // namespace jix
