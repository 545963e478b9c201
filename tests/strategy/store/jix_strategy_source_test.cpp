/*
 * Checks decoding of the source-links JSON. The bundled config must decode, give every source a
 * title, and link 13 sources whose hosts all end in .example. Each malformed entry must fail with
 * an error message. linksWith builds a document that is valid except for the one entry under test.
 */
#include "strategy/store/jix_strategy_source.hpp"

#include <gtest/gtest.h>

#include "platform/resources.hpp"
#include "platform/url.hpp"

namespace jix::strategy {
namespace {

// Gives every known id a bare title entry and puts the given entry under id, so each row differs
// from an accepted file in one place.
std::string linksWith(const std::string& id, const std::string& entry) {
  std::string json = R"({"schema":1,"sources":{)";
  bool first = true;
  for (const auto other : JixStrategySource::ids()) {
    if (!first) json += ",";
    first = false;
    json += "\"" + std::string(other) + "\":";
    json += other == id ? entry : R"({"title":"T"})";
  }
  return json + "}}";
}

TEST(JixStrategySourceLinks, TheShippedConfigurationNamesOnlyPlaceholderHosts) {
  // The read is capped at kMaxFileBytes, so an oversized file fails the assertion below.
  const auto text =
      platform::Resources::standard().read("config/strategy_sources.json", JixStrategySourceLinks::kMaxFileBytes);
  ASSERT_TRUE(text);
  std::string error;
  const auto links = JixStrategySourceLinks::decode(*text, &error);
  ASSERT_TRUE(links) << error;
  const auto sources = JixStrategySource::all(*links);
  int linked = 0;
  for (const auto& source : sources) {
    EXPECT_FALSE(source.title.empty()) << source.id;
    if (!source.url) continue;
    ++linked;
    const auto url = platform::Url::parse(*source.url);
    ASSERT_TRUE(url) << source.id;
    // Parsing the url first means a malformed link fails on its own line rather than on the host
    // check.
    EXPECT_TRUE(url->host.ends_with(".example")) << source.id;
  }
  EXPECT_EQ(linked, 13);
  // Index 2 follows the order all returns.
  EXPECT_FALSE(sources[2].url);  // the system's own definition has no outside page
}

TEST(JixStrategySourceLinks, RefusesAnythingButATitledHttpsReference) {
  struct Row {
    const char* name;
    std::string json;
  };
  // Each row breaks one rule: a url where none is allowed, a plain http or script url, an empty
  // title, an extra key, an id that is not known, and a known id left out.
  const Row rows[] = {
      {"link on a reference without one", linksWith("jix-definition", R"({"title":"T","url":"https://a.example/"})")},
      {"plain http", linksWith("ukgc-rtp", R"({"title":"T","url":"http://a.example/"})")},
      {"script url", linksWith("ukgc-rtp", R"j({"title":"T","url":"javascript:alert(1)"})j")},
      {"empty title", linksWith("ukgc-rtp", R"({"title":""})")},
      {"unknown key", linksWith("ukgc-rtp", R"({"title":"T","note":"x"})")},
      {"unknown reference", R"({"schema":1,"sources":{"other":{"title":"T"}}})"},
      {"missing reference", R"({"schema":1,"sources":{}})"},
  };
  for (const auto& row : rows) {
    std::string error;
    EXPECT_FALSE(JixStrategySourceLinks::decode(row.json, &error)) << row.name;
    EXPECT_FALSE(error.empty()) << row.name;
  }
  std::string error;
  // The same builder with an https url on a source that may have one must decode, showing each row
  // fails only for its one change.
  EXPECT_TRUE(
      JixStrategySourceLinks::decode(linksWith("ukgc-rtp", R"({"title":"T","url":"https://a.example/p"})"), &error))
      << error;
}

}  // namespace
}  // namespace jix::strategy
