#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/observable.hpp"
#include "platform/url.hpp"
#include "platform/web/reader_protocol.hpp"
#include "slots/store/rsg_source_policy.hpp"

namespace jix::slots {

// One public script or style sheet a game page loaded.
struct PublicStaticAsset {
  static constexpr std::size_t kMaxOriginCharacters = platform::web::reader::publicAssets::kMaxOriginCharacters;
  // The path is "/" and then 1 to this many characters.
  static constexpr std::size_t kMaxPathCharacters = platform::web::reader::publicAssets::kMaxPathCharacters;

  std::string kind;  // "script" or "style"
  std::string origin;
  std::string path;

  // A plain https origin, a short path of safe characters that climbs nowhere and names no
  // credential or session, and the file type its kind says.
  [[nodiscard]] bool valid() const;

  [[nodiscard]] static PublicStaticAsset fromJson(const platform::json::Value& value);
  [[nodiscard]] platform::json::Value toJson() const;

  friend bool operator==(const PublicStaticAsset&, const PublicStaticAsset&) = default;
  friend auto operator<=>(const PublicStaticAsset&, const PublicStaticAsset&) = default;
};

// The latest accepted report of a game frame's public scripts and style sheets.
struct PublicAssetInventory {
  std::int64_t checkedAt = 0;
  std::string sourceOrigin;
  std::string pagePath;
  std::optional<std::string> gameLabel;
  std::vector<PublicStaticAsset> assets;

  [[nodiscard]] static PublicAssetInventory fromJson(const platform::json::Value& value);
  [[nodiscard]] platform::json::Value toJson() const;

  friend bool operator==(const PublicAssetInventory&, const PublicAssetInventory&) = default;
};

// Why the inventory refused a report, or that it took it.
enum class PublicAssetsVerdict : std::uint8_t {
  accepted,
  wrongOrigin,       // neither the fixed Power-of-Thor site nor an RSG game-web origin
  badExpectedNonce,  // the nonce the session holds is not 48 lowercase hexadecimal digits
  badFrame,          // the frame's address is not a game page on that very origin
  notObject,         //
  tooLarge,          // the body, re-encoded, is over 64,000 bytes
  notAReport,        // a required key is missing or has another type
  wrongChannel,      //
  wrongVersion,      //
  wrongNonce,        //
  badFrameID,        //
  clockSkew,         // `checkedAt` 6 s or more away from the local clock
  wrongPagePath,     // not the frame's path
  badAssets,         // too many, one invalid or unsafe, or one listed twice
  wrongGameLabel,    // not the label of the frame's "dir" query item
};

[[nodiscard]] std::string_view name(PublicAssetsVerdict verdict);

// The memory-only inventory of the public scripts and style sheets that a game frame reports
// loading on "jix:public-assets". Each accepted report replaces the inventory whole; a refused
// one changes nothing. Main thread only; time comes from the injected clock.
class PublicAssetsStore {
 public:
  static constexpr std::string_view kChannel = platform::web::reader::channel::kPublicAssets;
  // A report of 96 assets with long paths fits well below this.
  static constexpr std::size_t kMaxMessageBytes = platform::web::reader::publicAssets::kMaxMessageBytes;
  static constexpr std::size_t kMaxAssets = platform::web::reader::publicAssets::kMaxAssets;
  static constexpr std::size_t kMaxGameLabelCharacters = platform::web::reader::publicAssets::kMaxGameLabelCharacters;
  static constexpr std::int64_t kProtocolVersion = 1;

  // `thorSiteOrigin` is the fixed Power-of-Thor site; `rsgGameWebOriginPattern` the anchored
  // pattern of the RSG game-web origins.
  PublicAssetsStore(platform::Clock& clock, std::string thorSiteOrigin, std::string_view rsgGameWebOriginPattern);
  PublicAssetsStore(const PublicAssetsStore&) = delete;
  PublicAssetsStore& operator=(const PublicAssetsStore&) = delete;

  // Emitted once per accepted report and on every reset.
  platform::Signal<> changed;

  // `origin` is "https://" + the frame's host, `frameURL` the frame's address as the platform URL
  // parser split it (nothing when it has none or it does not parse), `expectedNonce` the nonce
  // of the web view. True when the report was accepted and published.
  bool receive(const platform::json::Value& body, const std::string& origin,
               const std::optional<platform::Url>& frameURL, const std::string& expectedNonce);
  PublicAssetsVerdict receiveReport(const platform::json::Value& body, const std::string& origin,
                                    const std::optional<platform::Url>& frameURL, const std::string& expectedNonce);
  // Drops the inventory; observers hear of it even when there was none.
  void reset();

  [[nodiscard]] const std::optional<PublicAssetInventory>& inventory() const { return inventory_; }

 private:
  platform::Clock& clock_;
  std::string thorSiteOrigin_;
  RsgSourcePolicy rsgPolicy_;
  std::optional<PublicAssetInventory> inventory_;
  platform::ChangeBatch changes_{changed};
};

}  // namespace jix::slots
