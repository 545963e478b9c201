#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jix::strategy {

// The title and link of one reference, as the installation configures them. The notes are the
// system's own and stay fixed in code; the titles and links name outside parties, so they are
// configuration (`config/strategy_sources.json` among the resources).
struct JixStrategySourceLink {
  std::string title;
  std::optional<std::string> url;

  friend bool operator==(const JixStrategySourceLink&, const JixStrategySourceLink&) = default;
};

struct JixStrategySourceLinks {
  std::map<std::string, JixStrategySourceLink, std::less<>> byID;

  // Caps the file before it is decoded; the shipped one is about 2 KB.
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;
  static constexpr std::size_t kMaxTitleBytes = 200;
  static constexpr std::size_t kMaxUrlBytes = 2048;

  // Neutral titles and no links: what the library shows before a configuration is read.
  [[nodiscard]] static JixStrategySourceLinks placeholders();
  // Decodes the whole file: an object "sources" with one entry per reference id, each holding a
  // "title" (non-empty text) and an optional "url" (an https URL). An unknown id, a missing id, a
  // link on a reference that never has one, or any bad value rejects the file, naming the key in
  // `error`.
  [[nodiscard]] static std::optional<JixStrategySourceLinks> decode(std::string_view json, std::string* error);
};

// One public reference the strategy library cites beside a plan.
struct JixStrategySource {
  std::string id;
  std::string title;
  std::string note;
  std::optional<std::string> url;

  friend bool operator==(const JixStrategySource&, const JixStrategySource&) = default;

  // The fifteen references in library order, with titles and links from `links`.
  [[nodiscard]] static std::vector<JixStrategySource> all(const JixStrategySourceLinks& links);
  // The ids in library order.
  [[nodiscard]] static const std::vector<std::string_view>& ids();
  // Whether the reference can carry a link at all.
  [[nodiscard]] static bool hasLink(std::string_view id);
};

}  // namespace jix::strategy
