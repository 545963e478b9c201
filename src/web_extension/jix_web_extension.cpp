// The web-process extension: loaded by WebKit into every web process of the application.
//
// It gives every frame a native window.webkit.messageHandlers.jixReader.postMessage(body) that
// forwards the body to the UI process together with the frame's identity as the engine knows it,
// and it runs scripts and async function calls in one chosen frame when the UI process asks.
// The UI-process API offers neither: it reports no sender frame for script messages and takes no
// frame for script evaluation.
//
// This module runs inside WebKit's web process: it is never built with sanitizers and links only
// the web-process extension library. It shares nothing with the application but the wire format.
#include <webkit/webkit-web-process-extension.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/bridge_protocol.hpp"
#include "platform/web/frame_message_budget.hpp"

namespace {

namespace bridge = jix::platform::web::bridge;

WebKitWebProcessExtension* gExtension = nullptr;

// ---------------------------------------------------------------------------------------------
// Live frames.
//
// The web-process API can name a page's main frame but cannot find a frame by id, so the
// extension remembers every frame whose window object it has seen, keyed by page id and frame id
// (a frame id alone is only unique within this process, and the UI process always speaks of a
// frame of one page). Entries hold no reference: WebKit keeps its frame wrapper until the frame
// is destroyed, and a weak-reference notification removes the entry then, so a request for a
// frame that went away finds nothing and is answered "frame-gone" instead of running somewhere
// else.

using FrameKey = std::pair<guint64, guint64>;  // page id, frame id

std::map<FrameKey, WebKitFrame*>& liveFrames() {
  static auto* frames = new std::map<FrameKey, WebKitFrame*>();
  return *frames;
}

// The main frame's id of each page, so a request for "the main frame" finds it in liveFrames().
std::map<guint64, guint64>& mainFrames() {
  static auto* frames = new std::map<guint64, guint64>();
  return *frames;
}

void onFrameFinalized(gpointer data, GObject* finalized) {
  auto* key = static_cast<FrameKey*>(data);
  auto& frames = liveFrames();
  const auto it = frames.find(*key);
  // The key may meanwhile name a newer wrapper; only the finalised one is removed.
  if (it != frames.end() && static_cast<gpointer>(it->second) == static_cast<gpointer>(finalized)) {
    frames.erase(it);
    const auto main = mainFrames().find(key->first);
    if (main != mainFrames().end() && main->second == key->second) mainFrames().erase(main);
  }
  delete key;
}

void registerFrame(WebKitWebPage* page, WebKitFrame* frame) {
  const FrameKey key{webkit_web_page_get_id(page), webkit_frame_get_id(frame)};
  if (webkit_frame_is_main_frame(frame)) mainFrames()[key.first] = key.second;
  auto& frames = liveFrames();
  const auto it = frames.find(key);
  // A frame that navigates clears its window object again; it is the same frame.
  if (it != frames.end() && it->second == frame) return;
  frames[key] = frame;
  g_object_weak_ref(G_OBJECT(frame), onFrameFinalized, new FrameKey(key));
}

// A new reference to the frame, or nullptr when it is gone.
WebKitFrame* findFrame(WebKitWebPage* page, guint64 frameId, bool mainFrame) {
  const guint64 pageId = webkit_web_page_get_id(page);
  if (mainFrame) {
    const auto main = mainFrames().find(pageId);
    if (main == mainFrames().end()) return nullptr;
    frameId = main->second;
  }
  const auto& frames = liveFrames();
  const auto it = frames.find(FrameKey{pageId, frameId});
  return it != frames.end() ? WEBKIT_FRAME(g_object_ref(it->second)) : nullptr;
}

// Isolated worlds, by name. They must exist before the UI process first names them: the engine
// gives a world named by the UI process the extension's world of that name only when it already
// exists, and otherwise makes a separate one that the extension cannot reach. So the UI process
// declares its worlds up front and they are all made when the extension starts.
std::map<std::string, WebKitScriptWorld*>& isolatedWorlds() {
  static auto* worlds = new std::map<std::string, WebKitScriptWorld*>();
  return *worlds;
}

// The page world for "", a declared isolated world, or nullptr for any other name.
WebKitScriptWorld* worldNamed(const char* name) {
  if (name == nullptr || name[0] == '\0') return webkit_script_world_get_default();
  const auto it = isolatedWorlds().find(name);
  return it != isolatedWorlds().end() ? it->second : nullptr;
}

bool isPlainWorldName(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > 64) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = name[i];
    if (!g_ascii_isalnum(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Text helpers.

std::string validUtf8(const char* text) {
  if (text == nullptr) return {};
  if (g_utf8_validate(text, -1, nullptr)) return text;
  gchar* repaired = g_utf8_make_valid(text, -1);
  std::string result = repaired;
  g_free(repaired);
  return result;
}

// The text String(e) gives for a thrown Error ("TypeError: x"), or the message alone for a thrown
// value that has no name.
std::string exceptionText(JSCException* exception) {
  const char* name = jsc_exception_get_name(exception);
  const char* message = jsc_exception_get_message(exception);
  std::string text;
  if (name != nullptr && name[0] != '\0') {
    text = name;
    if (message != nullptr && message[0] != '\0') text += ": ";
  }
  if (message != nullptr) text += message;
  return validUtf8(text.empty() ? "exception" : text.c_str());
}

// Puts the JSON text of `value` in `json` ("null" for undefined or a function) and returns true,
// or puts the exception text in `error` and returns false when serialising throws (a cycle, a
// throwing toJSON).
bool valueToJson(JSCContext* context, JSCValue* value, std::string& json, std::string& error) {
  jsc_context_clear_exception(context);
  gchar* text = jsc_value_to_json(value, 0);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    error = exceptionText(exception);
    jsc_context_clear_exception(context);
    g_free(text);
    return false;
  }
  json = text != nullptr ? text : "null";
  g_free(text);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Page → UI: the reader handler.
//
// postMessage is a function of the frame's own window, made when the window object is created and
// before any page script runs there. It turns the body into JSON text itself, with the engine's
// intrinsics as they were at that moment, and hands the text to a native function that only it
// can reach. JSON.stringify would not do: it calls toJSON and getters, and follows the prototype
// chain, all of which the page can replace, and so it would hand the reader's body (its nonce and
// frame id) to page code. The walk below reads own enumerable data properties only:
// - a getter is never called; an accessor property is left out (written as null in an array);
// - toJSON is never looked up, so a Date or any other object is written as its own data;
// - a hole in an array is written as null, where JSON.stringify would read the prototype chain;
// - strings are written by JSON.stringify, which runs no page code for a primitive, and numbers
//   as JSON writes them (NaN and the infinities as null);
// - undefined, functions and symbols are left out of objects and written as null in arrays;
//   a BigInt is refused, as JSON.stringify refuses it.
// Objects are read with the engine's own operations, which run page code only for a Proxy: a
// reader puts into its bodies only values it made itself, from plain literals.
// Output is cut off at the body limit (counted in UTF-16 units here, an early and never larger
// measure; UTF-8 bytes are counted again natively) and at the depth the UI accepts, which also
// ends a cyclic value.
constexpr const char* kPostMessageFactory = R"JS((function (send, maxUnits, maxDepth) {
  'use strict';
  const keys = Object.keys;
  const describe = Object.getOwnPropertyDescriptor;
  const hasOwn = Object.hasOwn;
  const isArray = Array.isArray;
  const stringify = JSON.stringify;
  const Refusal = TypeError;
  const tooLarge = 'postMessage: the message is too large';
  // The JSON text of a primitive, or undefined for what JSON leaves out (undefined, a function,
  // a symbol); null for an object, which the caller writes itself.
  const primitive = (value) => {
    switch (typeof value) {
      case 'string':
        return stringify(value);
      case 'number':
        return value === value && value !== Infinity && value !== -Infinity ? '' + value : 'null';
      case 'boolean':
        return value ? 'true' : 'false';
      case 'bigint':
        throw new Refusal('postMessage: a BigInt cannot be sent');
      case 'object':
        return value === null ? 'null' : null;
      default:
        return undefined;
    }
  };
  return function postMessage(body) {
    let used = 0;
    const add = (text) => {
      used += text.length;
      if (used > maxUnits) throw new Refusal(tooLarge);
      return text;
    };
    // The value of an own data property, or `absent` for a missing or accessor property.
    const absent = {};
    const own = (object, key) => {
      const property = describe(object, key);
      return property !== undefined && hasOwn(property, 'value') ? property.value : absent;
    };
    const write = (value, depth) => {
      const text = primitive(value);
      if (text !== null) return text === undefined ? undefined : add(text);
      if (depth >= maxDepth) throw new Refusal('postMessage: the message is nested too deeply');
      if (isArray(value)) {
        let out = add('[');
        const length = value.length;
        for (let index = 0; index < length; index++) {
          const item = own(value, index);
          const written = item === absent ? undefined : write(item, depth + 1);
          out += (index > 0 ? add(',') : '') + (written === undefined ? add('null') : written);
        }
        return out + add(']');
      }
      const names = keys(value);
      let out = add('{');
      let first = true;
      for (let index = 0; index < names.length; index++) {
        const name = names[index];
        const item = own(value, name);
        if (item === absent) continue;
        const written = write(item, depth + 1);
        if (written === undefined) continue;
        out += add((first ? '' : ',') + stringify(name) + ':') + written;
        first = false;
      }
      return out + add('}');
    };
    const text = write(body, 0);
    send(text === undefined ? 'null' : text);
  };
}))JS";

// Posts cross in batches, one per page (see bridge::kScriptMessages). A post joins its page's
// outbox, which is sent on the web process's next main-loop turn, when the script that posted
// has returned; so a page posting in a loop costs the UI process one engine message, not
// thousands. Before any answer to the UI process the outboxes are sent too, so that the UI
// hears a script's posts before that script's result, as it did when each post crossed alone.
struct Outbox {
  GVariantBuilder* posts = nullptr;
  unsigned count = 0;
  unsigned long bodyBytes = 0;
  bool flushScheduled = false;
};

std::map<guint64, Outbox>& outboxes() {
  static auto* pages = new std::map<guint64, Outbox>();
  return *pages;
}

void sendOutbox(guint64 pageId, Outbox& outbox) {
  if (outbox.count == 0) return;
  GVariant* posts = g_variant_builder_end(outbox.posts);
  g_variant_builder_unref(outbox.posts);
  outbox.posts = nullptr;
  outbox.count = 0;
  outbox.bodyBytes = 0;
  // A page closed since its posts were made takes them with it, as a closed page takes a post.
  if (WebKitWebPage* page = webkit_web_process_extension_get_page(gExtension, pageId)) {
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(bridge::kScriptMessages, posts), nullptr,
                                         nullptr, nullptr);
  } else {
    g_variant_unref(g_variant_ref_sink(posts));
  }
}

void sendAllOutboxes() {
  for (auto& [pageId, outbox] : outboxes()) sendOutbox(pageId, outbox);
}

gboolean sendScheduledOutbox(gpointer data) {
  const guint64 pageId = *static_cast<guint64*>(data);
  const auto it = outboxes().find(pageId);
  if (it != outboxes().end()) {
    sendOutbox(pageId, it->second);
    outboxes().erase(it);
  }
  return G_SOURCE_REMOVE;
}

void post(WebKitWebPage* page, WebKitFrame* frame, const std::string& uri, const std::string& scheme,
          const std::string& host, guint16 port, const std::string& body) {
  const guint64 pageId = webkit_web_page_get_id(page);
  Outbox& outbox = outboxes()[pageId];
  if (outbox.count >= bridge::kMaxBatchMessages || outbox.bodyBytes + body.size() > bridge::kMaxBatchBodyBytes) {
    sendOutbox(pageId, outbox);
  }
  if (outbox.posts == nullptr) outbox.posts = g_variant_builder_new(G_VARIANT_TYPE(bridge::kScriptMessagesType));
  g_variant_builder_add(outbox.posts, bridge::kScriptMessageType, bridge::kReaderHandlerName,
                        static_cast<guint64>(webkit_frame_get_id(frame)),
                        static_cast<gboolean>(webkit_frame_is_main_frame(frame)), uri.c_str(), scheme.c_str(),
                        host.c_str(), port, body.c_str());
  ++outbox.count;
  outbox.bodyBytes += body.size();
  if (!outbox.flushScheduled) {
    outbox.flushScheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, sendScheduledOutbox, new guint64(pageId),
                    [](gpointer data) { delete static_cast<guint64*>(data); });
  }
}

// How much each frame may post before its posts are dropped here, unsent and unseen by the page.
// The UI process holds every frame to a budget of its own and drops what is over it unread; this
// looser one keeps a frame posting in a loop from costing the UI process even the crossing.
bool withinFrameBudget(guint64 pageId, guint64 frameId, std::size_t bytes) {
  using jix::platform::web::FrameMessageBudget;
  static auto* budget = new FrameMessageBudget(FrameMessageBudget::kWebProcessLimits);
  // The budget's frame names a UI-side web view; here the page id stands in for it, which is as
  // unique within this process.
  const jix::platform::web::FrameRef frame{jix::platform::web::WebViewId{pageId}, frameId};
  return budget->admit(frame, bytes, g_get_monotonic_time() * 1000).admitted;
}

struct PostTarget {
  GWeakRef frame;
  guint64 pageId = 0;
};

void destroyPostTarget(gpointer data) {
  auto* target = static_cast<PostTarget*>(data);
  g_weak_ref_clear(&target->frame);
  delete target;
}

// Whether `context` is the frame's current window in the page world. A window object stays
// reachable after its frame moved on to another document (a parent page may keep a child's
// handler); the frame's address and origin then describe a document that never made the call.
bool isCurrentWindow(WebKitFrame* frame, JSCContext* context) {
  JSCContext* current = webkit_frame_get_js_context_for_script_world(frame, webkit_script_world_get_default());
  // The engine keeps one context object per live window, so the same window gives the same object.
  const bool same = current == context;
  if (current != nullptr) g_object_unref(current);
  return same;
}

// The native end of postMessage, reached only through the function above. Everything about the
// sender comes from the engine's own frame object, which the function was bound to when the
// frame's window was made; nothing of it is read from the page.
void onSend(JSCValue* json, gpointer data) {
  auto* target = static_cast<PostTarget*>(data);
  // The context of the window this function was made in: a native function runs in its own.
  JSCContext* context = jsc_context_get_current();
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&target->frame));
  WebKitWebPage* page = webkit_web_process_extension_get_page(gExtension, target->pageId);
  if (frame == nullptr || page == nullptr) {
    if (frame != nullptr) g_object_unref(frame);
    jsc_context_throw(context, "postMessage: the frame is gone");
    return;
  }
  if (!isCurrentWindow(frame, context)) {
    g_object_unref(frame);
    jsc_context_throw(context, "postMessage: this window is no longer shown in its frame");
    return;
  }
  if (!jsc_value_is_string(json)) {
    g_object_unref(frame);
    jsc_context_throw(context, "postMessage: bad message");
    return;
  }
  gchar* jsonText = jsc_value_to_string(json);
  std::string text = jsonText != nullptr ? jsonText : "null";
  g_free(jsonText);
  if (text.size() > bridge::kMaxMessageBodyBytes || !g_utf8_validate(text.c_str(), -1, nullptr)) {
    g_object_unref(frame);
    jsc_context_throw(context, "postMessage: the message is too large");
    return;
  }
  // Over its frame's budget a post is dropped as the UI process drops it: silently, so that a
  // page learns nothing of the budget from its own posts.
  if (!withinFrameBudget(target->pageId, webkit_frame_get_id(frame), text.size())) {
    g_object_unref(frame);
    return;
  }

  // The web-process API exposes no security origin for a frame, so the origin is taken from the
  // frame's URI as the engine reports it. A frame without an https URI of its own (about:blank,
  // srcdoc, data:, blob:) therefore reports that scheme, and the UI refuses it.
  const std::string uri = validUtf8(webkit_frame_get_uri(frame));
  std::string scheme;
  std::string host;
  guint16 port = 0;
  if (GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    scheme = validUtf8(g_uri_get_scheme(parsed));
    for (auto& c : scheme) c = g_ascii_tolower(c);
    host = validUtf8(g_uri_get_host(parsed));
    const int parsedPort = g_uri_get_port(parsed);
    port = parsedPort > 0 && parsedPort <= 65535 ? static_cast<guint16>(parsedPort) : 0;
    g_uri_unref(parsed);
  }

  post(page, frame, uri, scheme, host, port, text);
  g_object_unref(frame);
}

// Replaces a property of `object` by a read-only, non-configurable one, so that page code can
// neither swap the handler for its own object nor delete it.
void defineFixed(JSCContext* context, JSCValue* object, const char* name, JSCValue* value) {
  jsc_context_clear_exception(context);
  jsc_value_object_define_property_data(object, name, JSC_VALUE_PROPERTY_ENUMERABLE, value);
  if (jsc_context_get_exception(context) != nullptr) {
    // An engine that already fixed the property leaves it to plain assignment.
    jsc_context_clear_exception(context);
    jsc_value_object_set_property(object, name, value);
    jsc_context_clear_exception(context);
  }
}

// The page's postMessage for `frame`, made in its window now, or nullptr when the engine would
// not run the factory there.
JSCValue* makePostMessage(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame) {
  static const std::string factorySource = [] {
    std::string source = kPostMessageFactory;
    return source + "(send," + std::to_string(bridge::kMaxMessageBodyBytes) + "," +
           std::to_string(bridge::kMaxMessageBodyDepth) + ")";
  }();
  auto* target = new PostTarget;
  // Weak, so the function, which lives as long as the page keeps it, does not keep the frame.
  g_weak_ref_init(&target->frame, frame);
  target->pageId = webkit_web_page_get_id(page);
  JSCValue* send = jsc_value_new_function(context, nullptr, G_CALLBACK(onSend), target, destroyPostTarget, G_TYPE_NONE,
                                          1, JSC_TYPE_VALUE);
  // The factory sees `send` as a parameter only: it is bound nowhere the page can look.
  const std::string source = "(function(send){return " + factorySource + ";})";
  jsc_context_clear_exception(context);
  JSCValue* outer = jsc_context_evaluate(context, source.c_str(), static_cast<gssize>(source.size()));
  JSCValue* post = nullptr;
  if (outer != nullptr && jsc_context_get_exception(context) == nullptr && jsc_value_is_function(outer)) {
    post = jsc_value_function_call(outer, JSC_TYPE_VALUE, send, G_TYPE_NONE);
  }
  if (jsc_context_get_exception(context) != nullptr || (post != nullptr && !jsc_value_is_function(post))) {
    jsc_context_clear_exception(context);
    if (post != nullptr) g_object_unref(post);
    post = nullptr;
  }
  if (outer != nullptr) g_object_unref(outer);
  g_object_unref(send);
  return post;
}

// Gives the window of `frame` in `world` the handler object: in the page world with postMessage,
// in our own isolated worlds with the page identity only, for the guards of shared user scripts.
void installReaderHandler(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (context == nullptr) return;
  JSCValue* global = jsc_context_get_global_object(context);
  JSCValue* handler = jsc_value_new_object(context, nullptr, nullptr);
  if (world == webkit_script_world_get_default()) {
    if (JSCValue* post = makePostMessage(context, page, frame)) {
      defineFixed(context, handler, "postMessage", post);
      g_object_unref(post);
    }
  }
  const std::string pageId = std::to_string(webkit_web_page_get_id(page));
  JSCValue* identity = jsc_value_new_string(context, pageId.c_str());
  defineFixed(context, handler, bridge::kPageIdentityProperty, identity);
  JSCValue* handlers = jsc_value_new_object(context, nullptr, nullptr);
  JSCValue* namespaceObject = jsc_value_new_object(context, nullptr, nullptr);
  defineFixed(context, handlers, bridge::kReaderHandlerName, handler);
  defineFixed(context, namespaceObject, "messageHandlers", handlers);
  defineFixed(context, global, "webkit", namespaceObject);

  g_object_unref(identity);
  g_object_unref(namespaceObject);
  g_object_unref(handlers);
  g_object_unref(handler);
  g_object_unref(global);
  g_object_unref(context);
}

void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (world == webkit_script_world_get_default()) registerFrame(page, frame);
  installReaderHandler(world, page, frame);
}

// ---------------------------------------------------------------------------------------------
// UI → page: script calls in one frame.

// An error is a short text for the UI; a page that throws a huge string must not make it large.
constexpr std::size_t kMaxErrorBytes = 4096;

void reply(WebKitUserMessage* request, bool succeeded, const std::string& text) {
  sendAllOutboxes();
  std::string payload = validUtf8(text.c_str());
  if (succeeded && payload.size() > bridge::kMaxPayloadBytes) {
    succeeded = false;
    payload = bridge::kErrorResultTooLarge;
  }
  if (!succeeded && payload.size() > kMaxErrorBytes) {
    // Cut at a character boundary: the reply must stay valid UTF-8.
    const char* start = payload.c_str();
    const char* cut = g_utf8_find_prev_char(start, start + kMaxErrorBytes + 1);
    payload.resize(cut != nullptr ? static_cast<std::size_t>(cut - start) : 0);
  }
  GVariant* parameters = g_variant_new(bridge::kReplyType, static_cast<gboolean>(succeeded), payload.c_str());
  webkit_user_message_send_reply(request, webkit_user_message_new(webkit_user_message_get_name(request), parameters));
}

void replyWithValue(WebKitUserMessage* request, JSCContext* context, JSCValue* value) {
  std::string json;
  std::string error;
  if (valueToJson(context, value, json, error)) {
    reply(request, true, json);
  } else {
    reply(request, false, error);
  }
}

// The frame's context in the requested world, or nullptr after replying why not.
JSCContext* contextFor(WebKitWebPage* page, WebKitUserMessage* request, guint64 frameId, gboolean mainFrame,
                       const char* worldName) {
  WebKitScriptWorld* world = worldNamed(worldName);
  if (world == nullptr) {
    reply(request, false, bridge::kErrorBadRequest);
    return nullptr;
  }
  WebKitFrame* frame = findFrame(page, frameId, mainFrame != FALSE);
  if (frame == nullptr) {
    reply(request, false, bridge::kErrorFrameGone);
    return nullptr;
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  g_object_unref(frame);
  if (context == nullptr) reply(request, false, bridge::kErrorFrameGone);
  return context;
}

void handleEvaluate(WebKitWebPage* page, WebKitUserMessage* request) {
  GVariant* parameters = webkit_user_message_get_parameters(request);
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(bridge::kEvaluateType))) {
    reply(request, false, bridge::kErrorBadRequest);
    return;
  }
  guint64 frameId = 0;
  gboolean mainFrame = FALSE;
  const char* worldName = nullptr;
  const char* script = nullptr;
  g_variant_get(parameters, "(tb&s&s)", &frameId, &mainFrame, &worldName, &script);
  JSCContext* context = contextFor(page, request, frameId, mainFrame, worldName);
  if (context == nullptr) return;

  jsc_context_clear_exception(context);
  JSCValue* value = jsc_context_evaluate(context, script, -1);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    reply(request, false, exceptionText(exception));
    jsc_context_clear_exception(context);
  } else {
    replyWithValue(request, context, value);
  }
  if (value != nullptr) g_object_unref(value);
  g_object_unref(context);
}

// The answer of one async call. Both promise reactions share it; whichever runs first replies.
// If the page never settles the promise (or replaces Promise.prototype.then so that nothing
// runs), both reactions are eventually collected and the call is answered "abandoned".
struct PendingCall {
  WebKitUserMessage* request = nullptr;
  bool replied = false;
  int references = 2;
};

gboolean replyAbandoned(gpointer data) {
  auto* request = static_cast<WebKitUserMessage*>(data);
  reply(request, false, bridge::kErrorAbandoned);
  g_object_unref(request);
  return G_SOURCE_REMOVE;
}

void releasePendingCall(gpointer data) {
  auto* pending = static_cast<PendingCall*>(data);
  if (--pending->references > 0) return;
  if (pending->replied) {
    g_object_unref(pending->request);
  } else {
    // This runs while the garbage collector finalises the reactions: answer from a later turn.
    g_idle_add(replyAbandoned, pending->request);
  }
  delete pending;
}

void onCallFulfilled(JSCValue* value, gpointer data) {
  auto* pending = static_cast<PendingCall*>(data);
  if (pending->replied) return;
  pending->replied = true;
  JSCContext* context = jsc_value_get_context(value);
  replyWithValue(pending->request, context, value);
}

// A rejection is answered with String(reason): an Error serialises to "{}" through JSON, which
// would lose the message.
void onCallRejected(JSCValue* reason, gpointer data) {
  auto* pending = static_cast<PendingCall*>(data);
  if (pending->replied) return;
  pending->replied = true;
  JSCContext* context = jsc_value_get_context(reason);
  jsc_context_clear_exception(context);
  gchar* text = jsc_value_to_string(reason);
  jsc_context_clear_exception(context);
  reply(pending->request, false, text != nullptr ? validUtf8(text) : std::string("rejected"));
  g_free(text);
}

// Parameter names become part of the function text, so only plain identifiers pass; a reserved
// word then fails as a syntax error, which is reported like any exception.
bool isPlainIdentifier(const char* name) {
  if (name == nullptr || name[0] == '\0' || std::strlen(name) > 64) return false;
  if (g_ascii_isdigit(name[0])) return false;
  for (const char* c = name; *c != '\0'; ++c) {
    if (!g_ascii_isalnum(*c) && *c != '_' && *c != '$') return false;
  }
  return true;
}

void handleCallAsync(WebKitWebPage* page, WebKitUserMessage* request) {
  GVariant* parameters = webkit_user_message_get_parameters(request);
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(bridge::kCallAsyncType))) {
    reply(request, false, bridge::kErrorBadRequest);
    return;
  }
  guint64 frameId = 0;
  gboolean mainFrame = FALSE;
  const char* worldName = nullptr;
  const char* body = nullptr;
  const char* argumentsJson = nullptr;
  g_variant_get(parameters, "(tb&s&s&s)", &frameId, &mainFrame, &worldName, &body, &argumentsJson);
  JSCContext* context = contextFor(page, request, frameId, mainFrame, worldName);
  if (context == nullptr) return;

  std::vector<JSCValue*> owned;
  const auto finish = [&] {
    for (JSCValue* value : owned) g_object_unref(value);
    g_object_unref(context);
  };

  jsc_context_clear_exception(context);
  JSCValue* arguments = jsc_value_new_from_json(context, argumentsJson);
  if (arguments != nullptr) owned.push_back(arguments);
  if (jsc_context_get_exception(context) != nullptr || arguments == nullptr || !jsc_value_is_object(arguments) ||
      jsc_value_is_array(arguments)) {
    jsc_context_clear_exception(context);
    reply(request, false, bridge::kErrorBadRequest);
    finish();
    return;
  }
  gchar** names = jsc_value_object_enumerate_properties(arguments);
  std::string parameterList;
  std::vector<JSCValue*> values;
  bool namesValid = true;
  for (gchar** name = names; name != nullptr && *name != nullptr; ++name) {
    if (!isPlainIdentifier(*name)) {
      namesValid = false;
      break;
    }
    if (!parameterList.empty()) parameterList += ',';
    parameterList += *name;
    JSCValue* value = jsc_value_object_get_property(arguments, *name);
    owned.push_back(value);
    values.push_back(value);
  }
  g_strfreev(names);
  if (!namesValid) {
    reply(request, false, bridge::kErrorBadRequest);
    finish();
    return;
  }

  const std::string source = "(async function(" + parameterList + "){\n" + body + "\n})";
  JSCValue* function = jsc_context_evaluate(context, source.c_str(), static_cast<gssize>(source.size()));
  if (function != nullptr) owned.push_back(function);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    reply(request, false, exceptionText(exception));
    jsc_context_clear_exception(context);
    finish();
    return;
  }
  JSCValue* promise = jsc_value_function_callv(function, static_cast<guint>(values.size()), values.data());
  if (promise != nullptr) owned.push_back(promise);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    reply(request, false, exceptionText(exception));
    jsc_context_clear_exception(context);
    finish();
    return;
  }

  auto* pending = new PendingCall;
  pending->request = WEBKIT_USER_MESSAGE(g_object_ref(request));
  JSCValue* onFulfilled = jsc_value_new_function(context, nullptr, G_CALLBACK(onCallFulfilled), pending,
                                                 releasePendingCall, G_TYPE_NONE, 1, JSC_TYPE_VALUE);
  JSCValue* onRejected = jsc_value_new_function(context, nullptr, G_CALLBACK(onCallRejected), pending,
                                                releasePendingCall, G_TYPE_NONE, 1, JSC_TYPE_VALUE);
  owned.push_back(onFulfilled);
  owned.push_back(onRejected);
  JSCValue* chained = jsc_value_object_invoke_method(promise, "then", JSC_TYPE_VALUE, onFulfilled, JSC_TYPE_VALUE,
                                                     onRejected, G_TYPE_NONE);
  if (chained != nullptr) owned.push_back(chained);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    if (!pending->replied) {
      pending->replied = true;
      reply(request, false, exceptionText(exception));
    }
    jsc_context_clear_exception(context);
  }
  finish();
}

gboolean onPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (std::strcmp(name, bridge::kEvaluate) == 0) {
    handleEvaluate(page, message);
    return TRUE;
  }
  if (std::strcmp(name, bridge::kCallAsync) == 0) {
    handleCallAsync(page, message);
    return TRUE;
  }
  return FALSE;
}

void onPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(onPageMessage), nullptr);
}

}  // namespace

// The engine calls this once when the web process starts, before any page exists. The user data
// is the list of isolated world names the UI process will use.
extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* userData) {
  gExtension = extension;
  auto* data = const_cast<GVariant*>(userData);
  if (data != nullptr && g_variant_is_of_type(data, G_VARIANT_TYPE(bridge::kInitializationType))) {
    GVariantIter* names = nullptr;
    const char* name = nullptr;
    g_variant_get(data, bridge::kInitializationType, &names);
    while (g_variant_iter_loop(names, "&s", &name)) {
      if (isPlainWorldName(name) && isolatedWorlds().count(name) == 0) {
        WebKitScriptWorld* world = webkit_script_world_new_with_name(name);
        isolatedWorlds()[name] = world;
        g_signal_connect(world, "window-object-cleared", G_CALLBACK(onWindowObjectCleared), nullptr);
      }
    }
    g_variant_iter_free(names);
  }
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
  // Only the page world gets postMessage: readers run in the page's own world.
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(onWindowObjectCleared),
                   nullptr);
}
