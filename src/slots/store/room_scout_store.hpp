#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/app_config.hpp"
#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/observable.hpp"
#include "platform/web/reader_protocol.hpp"
#include "slots/store/room_figures.hpp"
#include "slots/store/room_scout_messages.hpp"
#include "slots/store/rsg_source_policy.hpp"

namespace jix::slots {

// Where the room scout's readers may post from: the provider origin of each companion slot game
// (by game id), the fixed Power-of-Thor site and the pattern of the RSG game-web origins.
struct RoomScoutSites {
  std::map<std::string, std::string> companionOrigins;
  std::string thorSiteOrigin;
  std::string rsgGameWebOriginPattern;

  // "golden-seth" and "egyptian-mythology" are served by the ATG game origin, "sl2602" by the
  // third slot game's origin.
  [[nodiscard]] static RoomScoutSites from(const platform::SiteConfig& sites);
};

// Why the room scout refused a reader message, or that it took it. Only the name is ever logged,
// never the message.
enum class RoomScoutVerdict : std::uint8_t {
  accepted,
  // Common checks of both channels.
  badExpectedNonce,  // the nonce the session holds is not 48 lowercase hexadecimal digits
  notObject,         //
  tooLarge,          // the body, re-encoded, is over the channel's cap
  notAnEvent,        // a required key is missing or has another type
  wrongChannel,      //
  wrongNonce,        //
  wrongGame,         // not a supported game, or not the game of the frame
  wrongOrigin,       // not the origin of the game's provider
  wrongVersion,      //
  badFrameID,        //
  clockSkew,         // `checkedAt` 6 s or more away from the local clock
  otherSourceLive,   // another frame owns the store and posted less than 4 s ago
  unknownKind,       //
  // Room events.
  badDiagnostic,     //
  badScan,           // a scan state with missing or out-of-range fields
  completeNotShown,  // a "complete" state that the catalogue and the detailed rooms do not bear out
  notSameSource,     // a page or detail from a frame that has not claimed the store
  noScan,            // a list page before any scan id
  badRows,           //
  wrongTotal,        // a page whose total is not the scan's
  scanMismatch,      // a page or detail of another scan
  badCatalogue,      // offset, numbers or done do not continue the catalogue
  catalogueOpen,     // a detail before the catalogue is complete
  badDetail,         // source, number, figures, gap or period out of their rules
  // Display readings.
  notGameFrame,   // an RSG origin whose frame names no supported game
  wrongAdapter,   //
  claimsHistory,  // the reader claims a verified settlement or a room history
  badReading,     // state, stage, version or visible values out of their rules
};

[[nodiscard]] std::string_view name(RoomScoutVerdict verdict);

// The memory-only state of two things a slot game page can show: the local room scan of a
// supported companion slot game, with the rooms and their figures, and the visible display of the
// Power-of-Thor games. The session hands it the reader messages of "jix:mobile-rooms" and
// "jix:mobile-thor" and resets it when the readers stop; pages read it, choose rooms and set the
// list's period, sort and bounds. Main thread only; time comes from the injected clock.
class RoomScoutStore {
 public:
  static constexpr std::string_view kRoomsChannel = platform::web::reader::channel::kRooms;
  static constexpr std::string_view kThorChannel = platform::web::reader::channel::kThor;
  // A room message re-encoded beyond this is a runaway page: a page of 50 rooms is far below it.
  static constexpr std::size_t kMaxRoomMessageBytes = platform::web::reader::rooms::kMaxMessageBytes;
  // A display reading is a handful of numbers and names.
  static constexpr std::size_t kMaxThorMessageBytes = platform::web::reader::rsgDisplay::kMaxMessageBytes;
  static constexpr std::int64_t kSourceSilenceMs = 4'000;   // after this another frame may take over
  static constexpr std::int64_t kDisplaySilenceMs = 4'000;  // a display silent longer is disconnected
  static constexpr std::int64_t kFreshForMs = 1'800'000;    // a room detail older than this is not listed
  static constexpr std::size_t kMaxFrameIDCharacters = 80;
  static constexpr std::size_t kMaxScanIDCharacters = 160;
  static constexpr std::size_t kMaxPeriodLabelCharacters = platform::web::reader::rooms::kMaxPeriodLabelCharacters;
  static constexpr std::size_t kMaxPageEntries = platform::web::reader::rooms::kMaxPageEntries;
  // A scan never has more rooms than this, so neither do `rows` and `catalogue`.
  static constexpr std::int64_t kMaxRooms = platform::web::reader::rooms::kMaxRooms;
  static constexpr std::int64_t kMaxFreeGap = platform::web::reader::rooms::kMaxFreeGap;
  static constexpr double kMaxBound = 1e12;
  static constexpr std::string_view kDefaultTitle = "選房雷達";
  static constexpr std::string_view kThorGame = "PowerOfThor";
  static constexpr std::string_view kDetailSource = "authenticated-room-status";

  RoomScoutStore(platform::Clock& clock, RoomScoutSites sites);
  RoomScoutStore(const RoomScoutStore&) = delete;
  RoomScoutStore& operator=(const RoomScoutStore&) = delete;

  // Emitted once per accepted message or user action that changed something, and on every clock
  // refresh.
  platform::Signal<> changed;

  // "jix:mobile-rooms": `origin` is "https://" + the frame's host, `expectedNonce` the nonce of
  // the web view. True when the message was taken; otherwise nothing changed.
  bool receive(const platform::json::Value& body, const std::string& origin, const std::string& expectedNonce);
  RoomScoutVerdict receiveRoomEvent(const platform::json::Value& body, const std::string& origin,
                                    const std::string& expectedNonce);
  // "jix:mobile-thor", from an RSG game frame (`frameURL` is the frame's address) or from the
  // fixed Power-of-Thor site.
  bool receiveThor(const platform::json::Value& body, const std::string& origin, const std::string& expectedNonce,
                   const std::optional<std::string>& frameURL);
  RoomScoutVerdict receiveThorReading(const platform::json::Value& body, const std::string& origin,
                                      const std::string& expectedNonce, const std::optional<std::string>& frameURL);
  // Back to the initial content; the list's period, sort and bounds stay.
  void reset();
  // The companion dock's one-second tick: ages the display and the selection, then notifies so
  // that pages recompute what depends on the time.
  void refreshClock();

  // The list.
  void setPeriod(ScoutPeriod period);
  void setSort(ScoutSort sort);
  void setMinimumReturn(std::string text);
  void setMaximumReturn(std::string text);
  void setMinimumVolume(std::string text);
  void choose(const std::string& number);
  void cancelSelection();
  bool confirmSelection();

  [[nodiscard]] const std::optional<std::string>& game() const { return content_.game; }
  [[nodiscard]] const std::string& state() const { return content_.state; }
  [[nodiscard]] const std::optional<std::string>& reason() const { return content_.reason; }
  [[nodiscard]] std::int64_t total() const { return content_.total; }
  [[nodiscard]] std::int64_t read() const { return content_.read; }
  [[nodiscard]] std::int64_t failed() const { return content_.failed; }
  [[nodiscard]] std::int64_t catalogued() const { return content_.catalogued; }
  [[nodiscard]] bool catalogueComplete() const { return content_.catalogueComplete; }
  [[nodiscard]] const std::map<std::string, ScoutRoom>& rows() const { return content_.rows; }
  [[nodiscard]] const std::vector<std::string>& catalogue() const { return content_.catalogue; }
  [[nodiscard]] const std::optional<std::string>& scanID() const { return content_.scanID; }
  [[nodiscard]] const std::optional<std::string>& sourceFrame() const { return content_.sourceFrame; }
  [[nodiscard]] bool thorConnected() const { return content_.thorConnected; }
  [[nodiscard]] const std::optional<std::int64_t>& thorLastSeen() const { return content_.thorLastSeen; }
  [[nodiscard]] const std::optional<ThorVisibleHUD>& thorHUD() const { return content_.thorHUD; }
  [[nodiscard]] const std::optional<std::string>& thorOrigin() const { return content_.thorOrigin; }
  [[nodiscard]] const std::optional<std::string>& thorVersion() const { return content_.thorVersion; }
  [[nodiscard]] const std::optional<std::string>& thorReaderStage() const { return content_.thorReaderStage; }
  [[nodiscard]] const std::optional<RoomReaderDiagnostic>& lastDiagnostic() const { return content_.lastDiagnostic; }
  [[nodiscard]] const std::optional<std::string>& selectedRoom() const { return content_.selectedRoom; }
  [[nodiscard]] const std::optional<std::string>& confirmedRoom() const { return content_.confirmedRoom; }
  [[nodiscard]] ScoutPeriod period() const { return filter_.period; }
  [[nodiscard]] ScoutSort sort() const { return filter_.sort; }
  [[nodiscard]] const std::string& minimumReturn() const { return filter_.minimumReturn; }
  [[nodiscard]] const std::string& maximumReturn() const { return filter_.maximumReturn; }
  [[nodiscard]] const std::string& minimumVolume() const { return filter_.minimumVolume; }

  // The store shows the display of an RSG game.
  [[nodiscard]] bool isThor() const;
  [[nodiscard]] std::string title() const;
  // A room-scan command may be sent into `sourceFrame`.
  [[nodiscard]] bool canControl() const;

  struct Bounds {
    double minimumReturn = 0;
    double maximumReturn = kMaxBound;
    double minimumVolume = 0;
  };
  // The typed bounds read in the POSIX locale; nothing when one is not a number in 0…1e12 or the
  // minimum return exceeds the maximum.
  [[nodiscard]] std::optional<Bounds> bounds() const;
  // The figures of `room` the selected period uses.
  [[nodiscard]] std::optional<RoomTotals> totals(const ScoutRoom& room) const;
  // The list the pages show: fresh rooms of the current scan within the bounds, sorted. The
  // pointers refer to `rows()` and stay valid until the store next changes.
  [[nodiscard]] std::vector<const ScoutRoom*> filtered() const;
  [[nodiscard]] std::int64_t periodVerifiedCount() const;
  [[nodiscard]] std::string coverage() const;
  [[nodiscard]] std::string statusText() const;
  [[nodiscard]] std::string emptyText() const;

 private:
  struct Content {
    std::optional<std::string> game;
    std::string state = "waiting";
    std::optional<std::string> reason;
    std::int64_t total = 0;
    std::int64_t read = 0;
    std::int64_t failed = 0;
    std::int64_t catalogued = 0;
    bool catalogueComplete = false;
    std::map<std::string, ScoutRoom> rows;
    std::optional<std::string> scanID;
    std::optional<std::string> sourceFrame;
    bool thorConnected = false;
    std::optional<std::int64_t> thorLastSeen;
    std::optional<ThorVisibleHUD> thorHUD;
    std::optional<std::string> thorOrigin;
    std::optional<std::string> thorVersion;
    std::optional<std::string> thorReaderStage;
    std::optional<RoomReaderDiagnostic> lastDiagnostic;
    std::optional<std::string> selectedRoom;
    std::optional<std::string> confirmedRoom;
    // The scan's room-number catalogue in arrival order, with a set of the same numbers for the
    // duplicate and membership checks of pages of up to 10,000 rooms.
    std::vector<std::string> catalogue;
    std::unordered_set<std::string> catalogueSet;
    std::int64_t lastReceived = 0;  // wall clock of the last accepted room message; 0 for none

    friend bool operator==(const Content&, const Content&) = default;
  };

  struct Filter {
    ScoutPeriod period = ScoutPeriod::rolling30;
    ScoutSort sort = ScoutSort::low;
    std::string minimumReturn;
    std::string maximumReturn;
    std::string minimumVolume;
  };

  RoomScoutVerdict checkRoomEvent(const platform::json::Value& body, const std::string& origin,
                                  const std::string& expectedNonce, std::int64_t now, RoomEvent& event) const;
  RoomScoutVerdict takeDiagnostic(RoomEvent& event);
  RoomScoutVerdict takeScan(const RoomEvent& event);
  RoomScoutVerdict takeRows(const RoomEvent& event);
  RoomScoutVerdict takeCatalogue(const RoomEvent& event);
  RoomScoutVerdict takeDetail(const RoomEvent& event);
  [[nodiscard]] bool isSameSource(const RoomEvent& event) const;
  void claimSource(const std::string& game, const std::string& frameID);
  void clearContent();
  RoomScoutVerdict receiveRsgReading(const platform::json::Value& body, const std::string& origin,
                                     const std::string& expectedNonce, const std::optional<std::string>& frameURL,
                                     std::int64_t now);
  RoomScoutVerdict receiveSiteReading(const platform::json::Value& body, const std::string& origin,
                                      const std::string& expectedNonce, std::int64_t now);
  // The room reader's and the fixed site's own frame ids: 1 to 80 characters of any kind.
  [[nodiscard]] static bool isReaderFrameID(std::string_view frameID);
  [[nodiscard]] bool isFresh(const ScoutRoom& room, std::int64_t now) const;
  [[nodiscard]] bool isVerified(const RoomPeriod& period) const;
  [[nodiscard]] std::optional<RoomTotals> totalsFor(const ScoutRoom& room, ScoutPeriod period) const;
  // Whether the room `number` is in the page list now, without building the list.
  [[nodiscard]] bool isListed(const std::string& number) const;
  void dropUnlistedSelection();
  template <class T>
  void setFilterField(T& field, T value);

  // What the list and the texts derive from the rows at one instant. Pages read the list and
  // several texts on every redraw and every tick; over 10,000 rooms one pass is the cost of all of
  // them, so it is kept until the store changes or the clock moves on. The result is the same as
  // deriving it afresh: nothing else goes into it.
  struct Derived {
    std::uint64_t revision = 0;
    std::int64_t now = 0;
    bool valid = false;
    struct FreshRoom {
      const ScoutRoom* room;
      bool verified30;
    };
    std::vector<FreshRoom> fresh;
    std::int64_t verifiedCount = 0;
    std::optional<std::vector<const ScoutRoom*>> list;
  };

  // Notes a change for the observers and for the derived values.
  void markChanged();
  [[nodiscard]] const Derived& derived() const;
  [[nodiscard]] std::optional<RoomTotals> totalsFor(const ScoutRoom& room, ScoutPeriod period, bool verified30) const;

  platform::Clock& clock_;
  RoomScoutSites sites_;
  RsgSourcePolicy rsgPolicy_;
  Content content_;
  Filter filter_;
  std::uint64_t revision_ = 1;
  mutable Derived derived_;
  // The verified-label rule lower-cases and matches each label; a scan's rooms share a few
  // labels, so the answers are kept per label.
  mutable std::unordered_map<std::string, bool> verifiedLabels_;
  platform::ChangeBatch changes_{changed};
};

}  // namespace jix::slots
