#include "platform/web/load_failure_report.hpp"

#include "platform/text.hpp"
#include "platform/url.hpp"

namespace jix::platform::web {
namespace {

bool isSchemeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Where an address written into a sentence ends. Non-ASCII bytes end it too: the engine quotes
// names with typographic quotation marks.
bool endsAddress(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte >= 0x7f || c == '"' || c == '\'' || c == '<' || c == '>';
}

// The engine's text with every address in it cut down to its origin, on one line.
std::string withoutAddresses(std::string_view message) {
  std::string result;
  std::size_t copied = 0;
  std::size_t searchFrom = 0;
  while (true) {
    const std::size_t separator = message.find("://", searchFrom);
    if (separator == std::string_view::npos) break;
    std::size_t start = separator;
    while (start > copied && isSchemeCharacter(message[start - 1])) --start;
    std::size_t end = separator + 3;
    while (end < message.size() && !endsAddress(message[end])) ++end;
    result.append(message.substr(copied, start - copied));
    result += LoadFailureReport::loggableAddress(message.substr(start, end - start));
    copied = end;
    searchFrom = end;
  }
  result.append(message.substr(copied));
  for (char& c : result) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = ' ';
  }
  return result;
}

// At most `limit` bytes of valid UTF-8, never ending inside a character.
std::string clippedToBytes(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "…";
}

}  // namespace

std::string LoadFailureReport::loggableAddress(std::string_view url) {
  if (url.empty()) return "(no address)";
  const auto parsed = Url::parse(url);
  if (!parsed) return "(unreadable address)";
  std::string origin = parsed->originText();
  // An address without a host, such as about:blank, is logged by its scheme alone.
  return origin.empty() ? parsed->scheme + ":" : origin;
}

std::string LoadFailureReport::logText() const {
  std::string line = "load failed: " + loggableAddress(url);
  if (httpStatus) line += ", HTTP " + text::formatInt(*httpStatus);
  if (timedOut) return line + ", no answer within the load timeout";
  line += ", ";
  line += domain.empty() ? std::string("(no domain)") : withoutAddresses(domain);
  line += " " + text::formatInt(code) + ": ";
  line += clippedToBytes(text::toValidUtf8(withoutAddresses(message)), kMaxMessageBytes);
  return line;
}

std::string LoadFailureReport::httpErrorLogText(std::string_view url, int status) {
  return "page answered with HTTP " + text::formatInt(status) + ": " + loggableAddress(url);
}

}  // namespace jix::platform::web
