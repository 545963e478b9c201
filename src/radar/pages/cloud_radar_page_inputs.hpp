#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/observable.hpp"
#include "radar/store/cloud_radar_page.hpp"
#include "radar/store/cloud_radar_recency.hpp"
#include "radar/store/cloud_radar_store.hpp"
#include "radar/store/jix_room_switch_store.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/slot_ledger_packet.hpp"

namespace jix::radar {

// What the radar page reads from the cloud radar store, taken at one moment. The two rules that
// depend on a room or a time are handed over as functions of the store, so the page asks exactly
// the store's question.
struct CloudRadarStoreReading {
  std::string game = "egyptian-mythology";
  std::string title;
  std::string period = "rolling30";
  std::string sort = "fresh";
  std::string minimumReturn;
  std::string maximumReturn;
  std::string minimumVolume;
  std::optional<CloudRadarPage> page;
  bool hasRequestedRooms = false;
  bool loading = false;
  bool selectionReady = false;
  bool filtersPending = false;
  bool canSelectRooms = false;
  bool roomReadComplete = false;
  bool progressDelayed = false;
  CloudRadarDisplayState displayState = CloudRadarDisplayState::idle;
  std::string statusText;
  std::string notice;
  bool credentialNeeded = false;
  std::optional<std::string> selected;
  std::optional<std::string> confirmed;
  std::int64_t offset = 0;
  std::optional<std::string> followedNumber;
  std::optional<CloudRadarRoom> followedRoom;
  bool followedLoading = false;
  std::string followedNotice;
  std::optional<CloudRadarRecency> followedRecency;
  bool followedStale = false;
  std::function<bool(std::string_view)> canSelectRoom = [](std::string_view) { return false; };
  std::function<std::optional<CloudRadarRecency>(std::int64_t)> recency = [](std::int64_t) {
    return std::optional<CloudRadarRecency>{};
  };

  [[nodiscard]] static CloudRadarStoreReading of(const CloudRadarStore& store);
  [[nodiscard]] std::optional<std::string> revision() const { return page ? page->revision : std::nullopt; }
};

// What the page reads from the slot companion: which game the reader sees and its live reading.
struct CloudRadarCompanionReading {
  std::optional<std::string> game;
  bool connected = false;
  std::optional<slots::ReaderCurrent> current;
  bool hasPending = false;
  std::string state = "waiting";
  std::int64_t lastCheckedAt = 0;

  [[nodiscard]] static CloudRadarCompanionReading of(const slots::GameCompanionStore& companion);
};

// What the page reads from the machine-switch state machine.
struct CloudRadarSwitchReading {
  struct Approval {
    std::string game;
    std::string number;
  };
  JixRoomSwitchStore::Phase phase = JixRoomSwitchStore::Phase::idle;
  bool busy = false;
  std::string headline;
  std::string detail;
  std::optional<Approval> approval;

  [[nodiscard]] static CloudRadarSwitchReading of(const JixRoomSwitchStore& store) { return read(store); }

  // The switch store grows its approval, its texts and its change signal in steps: the page reads
  // whichever of them the store already has. Templates, so that a member the store lacks is
  // skipped instead of failing to compile.
  template <typename Store>
  [[nodiscard]] static CloudRadarSwitchReading read(const Store& store) {
    CloudRadarSwitchReading reading;
    reading.phase = store.phase();
    reading.busy = store.busy();
    if constexpr (requires { store.headline(); }) reading.headline = store.headline();
    if constexpr (requires { store.detail(); }) reading.detail = store.detail();
    if constexpr (requires { store.approval(); }) {
      if (const auto& approval = store.approval()) reading.approval = Approval{approval->game, approval->number};
    }
    return reading;
  }
  template <typename Store>
  [[nodiscard]] static platform::Signal<>* changes(Store& store) {
    if constexpr (requires { store.changed.connect([] {}); }) {
      return &store.changed;
    } else {
      return nullptr;
    }
  }
};

// What the browser knows about the game window, as the workspace hands it to the page.
struct CloudRadarBrowserReading {
  std::optional<std::string> currentGame;
  std::string gameTitle;
  bool websiteOpen = false;
  bool hasGameWindow = false;
  bool offersBackToGameRadar = false;
};

struct CloudRadarPageInputs {
  CloudRadarStoreReading store;
  CloudRadarCompanionReading companion;
  CloudRadarSwitchReading roomSwitch;
  CloudRadarBrowserReading browser;
};

// The filter text fields, in display order.
enum class CloudRadarFilterField { minimum, maximum, volume };

// What the page itself remembers while it is shown.
struct CloudRadarPresentation {
  bool filtersExpanded = false;
  bool candidateSheet = false;
  std::optional<std::string> candidateNumber;
  std::optional<std::string> candidateGame;
  std::optional<std::string> candidateRevision;
  std::optional<std::string> candidateFeedback;
  std::optional<JixRoomSwitchApproval> acceptedSwitch;
  std::optional<CloudRadarFilterField> focusedFilter;

  friend bool operator==(const CloudRadarPresentation&, const CloudRadarPresentation&) = default;
};

// The machine number the page treats as the one being played: only while the game window shows
// the radar's game and the slot reader, connected, reports that game too.
[[nodiscard]] std::optional<std::string> currentRoomNumber(const CloudRadarPageInputs& inputs);

// A time of the radar (milliseconds since 1970) as "yyyy/MM/dd HH:mm" in local time; nothing for
// a time the calendar cannot show (before year 1 or after year 9999).
[[nodiscard]] std::optional<std::string> radarDateText(std::int64_t milliseconds);

}  // namespace jix::radar
