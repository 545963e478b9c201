// The page messages the extension forwards: checked again on arrival, then handed to the session a
// few per main-loop turn, in the order the web processes sent them.
#include "gtk/gtk_engine_port_detail.hpp"

#include <webkit/webkit.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

#include "platform/web/bridge_protocol.hpp"

namespace jix::gtk {

namespace web = platform::web;
namespace bridge = platform::web::bridge;

namespace port_detail {
namespace {

// Longest handler name or frame URI taken from the web process; longer ones are refused.
constexpr std::size_t kMaxHandlerNameBytes = 64;
constexpr std::size_t kMaxFrameUriBytes = 64 * 1024;

// Most page messages waiting for their turn, and their bytes: pages that post past this (only many
// frames at once can, each frame being held to its budget in the web process) lose what comes
// next until the wait shrinks. Both are over a second of what every frame of a busy page may send.
constexpr std::size_t kMaxWaitingMessages = 1024;
constexpr std::size_t kMaxWaitingBytes = 8 * 1024 * 1024;

std::size_t waitingBytesOf(const web::ScriptMessage& message) {
  return message.body.size() + message.frame.url.size() + message.frame.securityOrigin.host.size();
}

// Hands over what waits, in order, until the turn's share is spent; the rest waits for the next
// turn, so that drawing, input and timers run in between.
gboolean deliverArrivals(gpointer data) {
  // The handler may destroy the port: the state stays until this turn's share is done.
  const auto state = static_cast<State*>(data)->shared_from_this();
  const gint64 deadline = g_get_monotonic_time() + std::chrono::microseconds(GtkEnginePort::kMessageTurnBudget).count();
  for (std::size_t handed = 0; handed < GtkEnginePort::kMaxMessagesPerTurn && !state->arrivals.empty(); ++handed) {
    State::Arrival arrival = std::move(state->arrivals.front());
    state->arrivals.pop_front();
    if (auto* answer = std::get_if<State::LateAnswer>(&arrival)) {
      answer->callback(answer->result);
    } else {
      auto& message = std::get<web::ScriptMessage>(arrival);
      --state->waitingMessages;
      state->waitingBytes -= waitingBytesOf(message);
      // A web view destroyed meanwhile says nothing more. A copy of the handler: it may replace
      // itself or destroy the port's web views while it runs.
      const auto handler = state->messageHandler;
      if (handler && state->views.count(message.webView) != 0) handler(message);
    }
    // Gone with the port, whose destructor took the source away.
    if (state->deliverySource == 0) return G_SOURCE_REMOVE;
    if (g_get_monotonic_time() >= deadline) break;
  }
  if (!state->arrivals.empty()) return G_SOURCE_CONTINUE;
  state->deliverySource = 0;
  if (state->droppedMessages > 0) {
    bridgeLog().debug("dropped " + std::to_string(state->droppedMessages) +
                      " page messages while more were waiting than are kept");
    state->droppedMessages = 0;
  }
  return G_SOURCE_REMOVE;
}

void enqueueMessage(State& state, web::ScriptMessage message) {
  const std::size_t bytes = waitingBytesOf(message);
  if (state.waitingMessages >= kMaxWaitingMessages || state.waitingBytes + bytes > kMaxWaitingBytes) {
    ++state.droppedMessages;
    return;
  }
  ++state.waitingMessages;
  state.waitingBytes += bytes;
  state.arrivals.emplace_back(std::move(message));
  // Just below drawing: input and the engine's own work go first, each frame is drawn while
  // messages wait, and idle work waits for them.
  if (state.deliverySource == 0) {
    state.deliverySource = g_idle_add_full(GDK_PRIORITY_REDRAW + 10, deliverArrivals, &state, nullptr);
  }
}

}  // namespace

// A batch of one page's posts. Each is checked on its own and waits its turn to be handed over.
gboolean onUserMessage(WebKitWebView* webView, WebKitUserMessage* message, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (std::strcmp(webkit_user_message_get_name(message), bridge::kScriptMessages) != 0) return FALSE;
  const auto id = state->idsByWidget.find(webView);
  if (id == state->idsByWidget.end()) return TRUE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // Bounds are checked again here: the web process renders untrusted pages.
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(bridge::kScriptMessagesType)) ||
      g_variant_n_children(parameters) > bridge::kMaxBatchMessages) {
    return TRUE;
  }
  GVariantIter posts;
  g_variant_iter_init(&posts, parameters);
  const char* name = nullptr;
  guint64 frameId = 0;
  gboolean isMainFrame = FALSE;
  const char* uri = nullptr;
  const char* scheme = nullptr;
  const char* host = nullptr;
  guint16 port = 0;
  const char* body = nullptr;
  while (g_variant_iter_next(&posts, "(&stb&s&s&sq&s)", &name, &frameId, &isMainFrame, &uri, &scheme, &host, &port,
                             &body)) {
    if (std::strlen(body) > web::ScriptMessage::kMaxBodyBytes || std::strlen(name) > kMaxHandlerNameBytes ||
        std::strlen(uri) > kMaxFrameUriBytes || std::strlen(host) > kMaxFrameUriBytes ||
        std::strlen(scheme) > kMaxFrameUriBytes) {
      continue;
    }
    web::ScriptMessage scriptMessage;
    scriptMessage.name = name;
    scriptMessage.webView = id->second;
    scriptMessage.frame.frame = web::FrameRef{id->second, frameId};
    scriptMessage.frame.isMainFrame = isMainFrame != FALSE;
    scriptMessage.frame.url = uri;
    scriptMessage.frame.securityOrigin = web::SecurityOrigin{scheme, host, port};
    scriptMessage.body = body;
    enqueueMessage(*state, std::move(scriptMessage));
  }
  return TRUE;
}

}  // namespace port_detail

void GtkEnginePort::setScriptMessageHandler(ScriptMessageHandler handler) {
  state_->messageHandler = std::move(handler);
}

}  // namespace jix::gtk
