#pragma once

// The messages between the UI process and our web-process extension. This header is shared by
// both sides and depends on nothing: the extension is built without jix_core.
//
// Extension → UI (no reply):
//   kScriptMessage  "(stbsssqs)": handler name, frame id, main-frame flag, frame URI,
//                   origin scheme, origin host, origin port (0 = none given), body as JSON text.
// UI → extension (each answered with a reply of the same name, type kReplyType):
//   kEvaluate       "(tbss)":  frame id, main-frame flag (the id is ignored when set),
//                              world name ("" = the page world), script.
//   kCallAsync      "(tbsss)": frame id, main-frame flag, world name, async function body,
//                              arguments as a JSON object text whose keys name the parameters.
//   kReplyType      "(bs)":    succeeded, then the JSON text of the value or the error text.
namespace jix::platform::web::bridge {

// Initialisation data given to the extension when a web process starts: the names of the
// isolated worlds the UI process will use, "(as)".
inline constexpr const char* kInitializationType = "(as)";

inline constexpr const char* kScriptMessage = "jix.script-message";
inline constexpr const char* kScriptMessageType = "(stbsssqs)";

inline constexpr const char* kEvaluate = "jix.evaluate";
inline constexpr const char* kEvaluateType = "(tbss)";

inline constexpr const char* kCallAsync = "jix.call-async";
inline constexpr const char* kCallAsyncType = "(tbsss)";

inline constexpr const char* kReplyType = "(bs)";

// The one handler the extension provides in every frame: window.webkit.messageHandlers.<name>.
inline constexpr const char* kReaderHandlerName = "jixReader";

// Upper bound of a message body and of a script result, counted in UTF-8 bytes of the JSON text.
// Reader messages are small state snapshots; anything near this is a runaway page.
inline constexpr unsigned long kMaxPayloadBytes = 1024UL * 1024UL;

// Upper bound of a script or function body sent into a page; the largest is the reader bundle.
inline constexpr unsigned long kMaxScriptBytes = 8UL * 1024UL * 1024UL;

// Error texts of the bridge itself (an exception inside the page is reported by its own text).
inline constexpr const char* kErrorFrameGone = "frame-gone";
inline constexpr const char* kErrorViewGone = "view-gone";
inline constexpr const char* kErrorResultTooLarge = "result-too-large";
inline constexpr const char* kErrorBadRequest = "bad-request";
inline constexpr const char* kErrorBadReply = "bad-reply";
inline constexpr const char* kErrorAbandoned = "abandoned";
inline constexpr const char* kErrorEngine = "engine-error";

}  // namespace jix::platform::web::bridge
