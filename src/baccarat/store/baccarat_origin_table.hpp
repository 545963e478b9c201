#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "baccarat/store/jix_baccarat_platform.hpp"
#include "platform/app_config.hpp"
#include "platform/url.hpp"

namespace jix::baccarat {

// Roles of the eight game origins, in the order of the history file names.
enum class BaccaratOriginRole : std::uint8_t {
  t9Production,
  t9LegacyTest,
  t9H5Test,
  dgMain,
  dgMobile,
  dgCdn,
  mtFirst,
  mtSecond
};

// The eight game origins the table store recognises, one row per role. Every rule that depends
// on which origin a page belongs to reads its row here, so that a role's platform, file and pages
// are written down once instead of in one switch per question.
class BaccaratOriginTable {
 public:
  struct Row {
    BaccaratOriginRole role = BaccaratOriginRole::t9Production;
    std::string origin;  // "https://" + host, as configured
    std::string host;    // empty when the configured origin does not parse, so no frame can match
    std::string_view historyFileName;
    JixBaccaratPlatform platform = JixBaccaratPlatform::t9;
    bool wallet = false;                           // its table pages may report the game balance
    bool legacy = false;                           // a T9 legacy-client origin
    bool visibleGame = false;                      // its root page reports whether a T9 game is shown
    std::span<const std::string_view> tablePaths;  // the paths of its live-table pages
  };

  // The T9 legacy client's table page.
  static constexpr std::string_view kLegacyClientPath = "/VideoBaccarat/index.html";

  explicit BaccaratOriginTable(const platform::BaccaratOrigins& origins);

  [[nodiscard]] const Row& row(BaccaratOriginRole role) const { return rows_[static_cast<std::size_t>(role)]; }
  // The row of a configured origin, by exact, case-sensitive comparison; nothing for any other
  // string. An origin left empty in the configuration matches nothing.
  [[nodiscard]] const Row* find(std::string_view origin) const;
  [[nodiscard]] static std::string_view historyFileName(BaccaratOriginRole role);

  // The frame's own address names the row's host on the default https port, without
  // credentials, and one of its table pages. The engine's origin is authoritative; the address
  // only narrows the page.
  [[nodiscard]] static bool isTablePage(const platform::Url& url, const Row& row);
  // The same for the root page of an origin that reports the visible game.
  [[nodiscard]] static bool isVisibleGamePage(const platform::Url& url, const Row& row);

 private:
  std::array<Row, 8> rows_;
};

}  // namespace jix::baccarat
