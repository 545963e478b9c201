/*
 * Applies a WebViewContainer to its host: make gates a new host, while update regates it,
 * configures its viewport, then attaches the web view.
 */
#include "browser/web_view_container_widget.hpp"

namespace jix {

std::unique_ptr<JixWebHostView> WebViewContainer::make() const {
  auto host = std::make_unique<JixWebHostView>();
  applyWebInputGate(isInteractive, *host, webView, isVisible);
  return host;
}

void WebViewContainer::update(JixWebHostView& host) const {
  applyWebInputGate(isInteractive, host, webView, isVisible);
  host.configure(protectGameViewport, dockExpanded, workspaceSize);
  host.attach(webView);
}

}  // namespace jix
