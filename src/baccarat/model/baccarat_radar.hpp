#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_radar_candidate.hpp"
#include "baccarat/model/baccarat_radar_reading.hpp"
#include "baccarat/model/t9_baccarat_round.hpp"
#include "baccarat/model/t9_baccarat_table.hpp"

namespace jix::baccarat {

// What the radar reads from the live-baccarat table store. The store implements it; the radar
// holds no state of its own, so every reading and candidate is rebuilt from the store on demand.
class BaccaratRadarSource {
 public:
  virtual ~BaccaratRadarSource() = default;

  [[nodiscard]] virtual const T9BaccaratTable* table(std::int64_t tableID) const = 0;
  [[nodiscard]] virtual std::string sessionID() const = 0;
  [[nodiscard]] virtual bool sourceIsH5() const = 0;
  [[nodiscard]] virtual std::vector<std::string> h5Road(std::int64_t tableID) const = 0;
  [[nodiscard]] virtual std::optional<std::vector<std::string>> legacyRoad(std::int64_t tableID,
                                                                           std::int64_t now) const = 0;
  // In record order; a view that stays valid until the store next changes.
  [[nodiscard]] virtual std::span<const T9BaccaratRound> observedRounds(std::int64_t tableID) const = 0;
  [[nodiscard]] virtual std::int64_t radarObservationEpoch(std::int64_t tableID) const = 0;
  [[nodiscard]] virtual bool tableIsFresh(const T9BaccaratTable& table, std::int64_t now) const = 0;
  [[nodiscard]] virtual bool canSelectCandidate(std::int64_t tableID) const = 0;
  // Records the confirmed candidate when the table is still selectable.
  virtual bool confirmCandidate(std::int64_t tableID) = 0;
};

// The radar's operations over the store. Main thread, like the store.
struct BaccaratRadar {
  BaccaratRadar() = delete;

  // The recorded rounds that count for the radar: observed, and not before the radar epoch.
  [[nodiscard]] static std::vector<T9BaccaratRound> radarRounds(const BaccaratRadarSource& store, std::int64_t tableID);
  // The road the radar reads: the H5 road, else a current legacy road, else the recorded winners.
  [[nodiscard]] static std::vector<std::string> radarOutcomes(const BaccaratRadarSource& store, std::int64_t tableID,
                                                              std::int64_t now);
  // The road the live page draws; outside the pattern window every observed round counts.
  [[nodiscard]] static std::vector<std::string> displayedOutcomes(const BaccaratRadarSource& store,
                                                                  std::int64_t tableID, bool patternWindow,
                                                                  std::int64_t now);
  [[nodiscard]] static BaccaratRadarReading radarReading(const BaccaratRadarSource& store, const T9BaccaratTable& table,
                                                         std::int64_t now);
  // A fingerprint of the radar's road. Recorded rounds contribute their round ids too, so a new
  // round with the same winner still changes it.
  [[nodiscard]] static std::string roadRevision(const BaccaratRadarSource& store, std::int64_t tableID,
                                                std::int64_t now);
  [[nodiscard]] static std::optional<BaccaratRadarCandidate> radarCandidate(const BaccaratRadarSource& store,
                                                                            std::int64_t tableID,
                                                                            BaccaratRoadFilter filter,
                                                                            std::int64_t now);
  // True only when nothing the candidate was pinned to has moved and the store took it.
  static bool confirmRadarCandidate(BaccaratRadarSource& store, const BaccaratRadarCandidate& candidate,
                                    std::int64_t now);
};

}  // namespace jix::baccarat
