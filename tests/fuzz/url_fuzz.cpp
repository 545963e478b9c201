// The strict URL parser: any text is taken apart or refused without a crash, and a web address it
// accepts reads the same when its origin text is parsed again.

#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "platform/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using jix::platform::Url;
  const auto input = jix::fuzz::text(data, size);
  (void)Url::decodeQuery(input);
  const auto url = Url::parse(input);
  if (!url) return 0;
  (void)url->queryItems();
  (void)url->queryValue("dir");
  (void)url->effectivePort();
  (void)jix::platform::isPlainHttps(*url, jix::platform::HttpsPorts::defaultOnly);
  (void)jix::platform::isPlainHttpsOn(*url, "portal.example");
  // The program compares the origins of web addresses only; for other schemes the parser keeps the
  // host as written, without the web's host rules.
  if (url->scheme != "http" && url->scheme != "https" && url->scheme != "ws" && url->scheme != "wss") return 0;
  const std::string origin = url->originText();
  if (origin.empty()) std::abort();
  // An origin the program compares against must name the same scheme, host and port again.
  const auto reparsed = Url::parse(origin);
  if (!reparsed || reparsed->scheme != url->scheme || reparsed->host != url->host ||
      reparsed->effectivePort() != url->effectivePort()) {
    std::abort();
  }
  return 0;
}
