#pragma once

#include <cstdint>
#include <optional>

#include "baccarat/model/baccarat_radar_candidate.hpp"
#include "baccarat/store/baccarat_store.hpp"

namespace jix {

// The table-store questions the T9 switch and recovery drivers ask beyond the reader state the
// session reads directly (connection, active table, source frame, session id, the switch itself).
// Behind an interface so that tests can set each answer on its own.
class T9TableQueries {
 public:
  virtual ~T9TableQueries() = default;

  // A table switch goes through the game client's own controls in this flavour and page.
  [[nodiscard]] virtual bool qaStageSwitchMode() const = 0;
  // Switch mode, a connected reader and a switch that can start.
  [[nodiscard]] virtual bool qaStageSwitchAvailable() const = 0;
  // The candidate still holds for the reader session, round, road and match it was made for; when
  // it does, it is also recorded as the confirmed candidate.
  virtual bool confirmRadarCandidate(const baccarat::BaccaratRadarCandidate& candidate) = 0;
  // The kept table's review flag; nothing when the store keeps no table with that id.
  [[nodiscard]] virtual std::optional<bool> tableNeedsReview(std::int64_t tableID) const = 0;
  // The time of the table's last accepted event.
  [[nodiscard]] virtual std::optional<std::int64_t> qaTableEventAt(std::int64_t tableID) const = 0;
  // The time of the newest game message the table reader reported.
  [[nodiscard]] virtual std::int64_t lastMessageAt() const = 0;
  // The same message on the monotonic clock, placed when the store took it; nothing while no
  // message counts as heard.
  [[nodiscard]] virtual std::optional<std::int64_t> lastMessageUptimeMs() const = 0;
};

// The questions put to the session's own table store.
class BaccaratStoreT9Queries final : public T9TableQueries {
 public:
  explicit BaccaratStoreT9Queries(baccarat::BaccaratStore& store) : store_(store) {}

  [[nodiscard]] bool qaStageSwitchMode() const override;
  [[nodiscard]] bool qaStageSwitchAvailable() const override;
  bool confirmRadarCandidate(const baccarat::BaccaratRadarCandidate& candidate) override;
  [[nodiscard]] std::optional<bool> tableNeedsReview(std::int64_t tableID) const override;
  [[nodiscard]] std::optional<std::int64_t> qaTableEventAt(std::int64_t tableID) const override;
  [[nodiscard]] std::int64_t lastMessageAt() const override;
  [[nodiscard]] std::optional<std::int64_t> lastMessageUptimeMs() const override;

 private:
  baccarat::BaccaratStore& store_;
};

}  // namespace jix
