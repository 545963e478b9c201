/*
 * Tests the decoding of the site file and the application config built from it. validSites gives
 * one accepted document, and each failing case changes or adds a single value through a JSON
 * pointer. The decoder must then refuse it with an error naming the offending key. Other tests
 * cover the optional rsg keys, the agreement between the two T9 host settings, missing keys,
 * malformed JSON and the size limit. Last come the build value's precedence for the portal URL and
 * loading from a resources directory, whether shipped, empty or holding a bad file.
 */
#include "platform/app_config.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/build_config.hpp"
#include "support/temp_dir.hpp"

namespace jix::platform {
namespace {

// A valid file; each case below breaks one thing in it.
nlohmann::json validSites() {
  // In the valid document t9LegacyGameHost names the same host as baccaratOrigins.t9Production,
  // and the digest is 64 lower-case hex characters. The JSON escape "\\." parses to a regex
  // backslash before the dot.
  return nlohmann::json::parse(R"({
    "schema": 1,
    "defaultPortalUrl": "https://portal.example/",
    "portalHosts": ["portal.example", "www.portal.example", "m.portal.example", "t9.example"],
    "t9LegacyGameHost": "t9-legacy.example",
    "t9StageHost": "t9-stage.example",
    "atgGameOrigin": "https://atg.example",
    "thirdSlotGameOrigin": "https://slot.example",
    "thorSiteOrigin": "https://thor.example",
    "rsgGameWebOriginPattern": "^https://rsg[0-9]{2}\\.example$",
    "rsgResourceHostLabel": "res",
    "rsgBundleDigests": {"PowerOfThor": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    "radarServiceOrigin": "https://radar.example",
    "radarStreamOrigin": "https://stream.radar.example",
    "baccaratOrigins": {
      "t9Production": "https://t9-legacy.example", "t9LegacyTest": "https://t9-test.example",
      "t9H5Test": "https://h5.example", "dgMain": "https://dg.example",
      "dgMobile": "https://m.dg.example", "dgCdn": "https://cdn.dg.example",
      "mtFirst": "https://mt1.example", "mtSecond": "https://mt2.example"
    }
  })");
}

TEST(SiteConfig, DecodesAValidFile) {
  std::string error;
  auto config = SiteConfig::decode(validSites().dump(), &error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->portalHosts.size(), 4u);
  EXPECT_EQ(config->t9LegacyGameHost, "t9-legacy.example");
  EXPECT_EQ(config->baccaratOrigins.mtSecond, "https://mt2.example");
  // After JSON parsing the stored pattern holds a single backslash, matching this raw string.
  EXPECT_EQ(config->rsgGameWebOriginPattern, R"(^https://rsg[0-9]{2}\.example$)");
  EXPECT_EQ(config->rsgResourceHostLabel, "res");
  EXPECT_EQ(config->rsgBundleDigests.at("PowerOfThor"), std::string(64, 'a'));
}

// Leaving out both rsg keys still decodes, giving an empty label and an empty digest map. A null
// error pointer is also accepted.
TEST(SiteConfig, TheRsgSourceKeysMayBeLeftOut) {
  auto sites = validSites();
  sites.erase("rsgResourceHostLabel");
  sites.erase("rsgBundleDigests");
  auto config = SiteConfig::decode(sites.dump(), nullptr);
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->rsgResourceHostLabel.empty());
  EXPECT_TRUE(config->rsgBundleDigests.empty());
}

TEST(SiteConfig, RefusesEachKindOfBadValueAndNamesTheKey) {
  struct Case {
    const char* name;
    const char* pointer;  // JSON pointer of the value to replace
    nlohmann::json value;
    const char* expectedInError;
  };
  // Together the cases require bare lower-case hosts and https origins with no port or path, not
  // even "/". The portal URL may only have the root path. Three portal hosts are refused where the
  // valid four pass. The pattern must be anchored and compile, the resource label must be a single
  // label, and digests must be 64 lower-case hex characters. The schema must be 1, and no unknown
  // key may appear at either level. Nested keys are named by their last part, such as "dgCdn".
  const Case cases[] = {
      {"uppercase host", "/t9StageHost", "T9.example", "t9StageHost"},
      {"host with path", "/t9LegacyGameHost", "t9.example/x", "t9LegacyGameHost"},
      {"origin with port", "/atgGameOrigin", "https://atg.example:8443", "atgGameOrigin"},
      {"http origin", "/thorSiteOrigin", "http://thor.example", "thorSiteOrigin"},
      {"origin with path", "/baccaratOrigins/dgCdn", "https://cdn.dg.example/", "dgCdn"},
      {"portal with deeper path", "/defaultPortalUrl", "https://portal.example/a/", "defaultPortalUrl"},
      {"three portal hosts", "/portalHosts", nlohmann::json::array({"a.example", "b.example", "c.example"}),
       "portalHosts"},
      {"number as host", "/portalHosts/0", 7, "portalHosts"},
      {"unanchored pattern", "/rsgGameWebOriginPattern", "https://rsg[0-9]{2}", "rsgGameWebOriginPattern"},
      {"broken pattern", "/rsgGameWebOriginPattern", "^(unclosed$", "rsgGameWebOriginPattern"},
      {"resource host of two labels", "/rsgResourceHostLabel", "res.example", "rsgResourceHostLabel"},
      {"upper-case digest", "/rsgBundleDigests/PowerOfThor", std::string(63, 'a') + "A", "rsgBundleDigests"},
      {"short digest", "/rsgBundleDigests/PowerOfThor", std::string(63, 'a'), "rsgBundleDigests"},
      {"other schema", "/schema", 2, "schema"},
      {"unknown key", "/portalHost", "x.example", "portalHost"},
      {"unknown nested key", "/baccaratOrigins/extra", "https://x.example", "extra"},
  };
  for (const auto& testCase : cases) {
    auto sites = validSites();
    // For "/portalHost" and "/baccaratOrigins/extra" the assignment adds a new key instead of
    // replacing one; "/portalHosts/0" replaces the first array element.
    sites[nlohmann::json::json_pointer(testCase.pointer)] = testCase.value;
    std::string error;
    EXPECT_FALSE(SiteConfig::decode(sites.dump(), &error)) << testCase.name;
    EXPECT_NE(error.find(testCase.expectedInError), std::string::npos) << testCase.name << ": " << error;
  }
}

// Changing either side alone makes the two settings disagree, and the error is this exact sentence
// in both cases.
TEST(SiteConfig, RefusesTwoDifferentHostsForTheT9TableClient) {
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"/t9LegacyGameHost", "t9-other.example"},
                                   {"/baccaratOrigins/t9Production", "https://t9-other.example"}}) {
    auto sites = validSites();
    sites[nlohmann::json::json_pointer(key)] = value;
    std::string error;
    EXPECT_FALSE(SiteConfig::decode(sites.dump(), &error)) << key;
    EXPECT_EQ(error, "t9LegacyGameHost and baccaratOrigins.t9Production name different hosts") << key;
  }
}

// A missing key is named in the error; a truncated document and one byte over kMaxFileBytes are
// refused as well.
TEST(SiteConfig, RefusesMissingKeysMalformedJsonAndOversizeFiles) {
  auto sites = validSites();
  sites.erase("radarStreamOrigin");
  std::string error;
  EXPECT_FALSE(SiteConfig::decode(sites.dump(), &error));
  EXPECT_NE(error.find("radarStreamOrigin"), std::string::npos) << error;

  EXPECT_FALSE(SiteConfig::decode("{\"schema\": 1,", &error));
  EXPECT_FALSE(SiteConfig::decode(std::string(SiteConfig::kMaxFileBytes + 1, ' '), &error));
}

// An empty build portal URL falls back to the site file's defaultPortalUrl; any non-empty build
// value wins.
TEST(AppConfig, PortalUrlPrefersTheBuildValue) {
  auto sites = SiteConfig::decode(validSites().dump(), nullptr);
  ASSERT_TRUE(sites);
  BuildInfo build = BuildInfo::compiled();
  build.portalUrl.clear();
  EXPECT_EQ(AppConfig(build, *sites).portalUrl(), "https://portal.example/");
  build.portalUrl = "https://other.example/";
  EXPECT_EQ(AppConfig(build, *sites).portalUrl(), "https://other.example/");
}

TEST(AppConfig, TheShippedSiteFileLoads) {
  std::string error;
  // Reads the site file shipped in the source resources directory, so a change to it that breaks
  // decoding fails here.
  auto config = AppConfig::load(Resources(build::kSourceResourcesDirectory), &error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->build().appId, build::kAppId);
}

// An empty directory gives an error naming config/sites.json. A file holding only the schema says
// "is invalid", and the whole error must stay on one line.
TEST(AppConfig, AMissingOrInvalidFileIsOneClearLine) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(AppConfig::load(Resources(dir.path().string()), &error));
  EXPECT_NE(error.find("config/sites.json"), std::string::npos) << error;

  std::filesystem::create_directory(dir.path() / "config");
  std::ofstream(dir.path() / "config" / "sites.json") << R"({"schema": 1})";
  EXPECT_FALSE(AppConfig::load(Resources(dir.path().string()), &error));
  EXPECT_NE(error.find("is invalid"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace jix::platform
