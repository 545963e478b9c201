#pragma once

// The messages between the UI process and our web-process extension. This header is shared by
// both sides and depends on nothing: the extension is built without jix_core.
//
// Extension → UI (no reply):
//   kScriptMessages "a(stbsssqs)": the posts of one page since its last batch, in the order they
//                   were made, each: handler name, frame id, main-frame flag, frame URI, origin
//                   scheme, origin host, origin port (0 = none given), body as JSON text.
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

inline constexpr const char* kScriptMessages = "jix.script-messages";
inline constexpr const char* kScriptMessageType = "(stbsssqs)";
inline constexpr const char* kScriptMessagesType = "a(stbsssqs)";

inline constexpr const char* kEvaluate = "jix.evaluate";
inline constexpr const char* kEvaluateType = "(tbss)";

inline constexpr const char* kCallAsync = "jix.call-async";
inline constexpr const char* kCallAsyncType = "(tbsss)";

inline constexpr const char* kReplyType = "(bs)";

// The one handler the extension provides in every frame: window.webkit.messageHandlers.<name>.
inline constexpr const char* kReaderHandlerName = "jixReader";
// A read-only property of that handler: the decimal id of the page the frame belongs to, the same
// number the UI process reads from its web view. User scripts that several related web views
// share test it to run only in their own view's pages. It is no secret.
inline constexpr const char* kPageIdentityProperty = "pageID";

// Upper bound of a script result and of the arguments of a call, counted in UTF-8 bytes of the
// JSON text. Only our own calls produce these, one answer per call.
inline constexpr unsigned long kMaxPayloadBytes = 1024UL * 1024UL;

// The largest body any reader channel accepts: a slot-symbol packet of 160,000 bytes as the
// receiving store re-encodes it.
inline constexpr unsigned long kMaxChannelBodyBytes = 160'000UL;
// The page's JSON and the store's canonical re-encoding of the same value may differ a little in
// length (number forms such as 1e21 against 1e+21, escapes); a tenth more covers that.
inline constexpr unsigned long kReencodingMarginBytes = 16'000UL;
// Upper bound of a posted message body, counted in UTF-8 bytes of its JSON text. The web process
// refuses anything larger before it crosses, and the UI refuses it again before parsing: a page
// posting bodies no channel would take must not make the UI parse them.
inline constexpr unsigned long kMaxMessageBodyBytes = kMaxChannelBodyBytes + kReencodingMarginBytes;
// The posts of one page cross in batches, one per turn of the web process's main loop at most:
// the UI process pays the engine's cost of a message (its copy, decoding and signal) once per
// batch, not once per post, and a page posting in a loop costs it a few batches. A batch holds
// at most this many posts and this many body bytes; a post that would pass either sends the
// batch first. Both hold a batch of the largest posts the web process lets one frame make at once.
inline constexpr unsigned kMaxBatchMessages = 256;
inline constexpr unsigned long kMaxBatchBodyBytes = 1024UL * 1024UL;

// Deepest nesting of arrays and objects in a posted body; the UI's JSON parser refuses deeper
// text, so the web process stops there too (and a cyclic value ends there instead of looping).
inline constexpr unsigned kMaxMessageBodyDepth = 64;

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
