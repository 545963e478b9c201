#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "radar/store/cloud_radar_page.hpp"

// The cloud radar service as the lab and the tests play it: the manifest, the filtered room pages
// and the followed room on the service host, the event stream with its lease renewal on the
// stream host. Its rooms change on their own as time passes (a few rooms are checked again every
// capture interval, with new spins on their figures), so a client sees a radar that lives.
//
// Every answer needs the one lab credential; anything else is refused with 401, as the service
// refuses a credential it does not know. Safe to use from many connection threads at once.
namespace jix::test {

class RadarImitation {
 public:
  // Obviously fake, of the form the client accepts ("<id>.<secret>"); never a real credential.
  static constexpr std::string_view kLabCredential = "jix-lab-radar.not-a-real-credential";
  static constexpr std::string_view kServicePath = "/functions/v1/jix-radar/v1/radar";
  static constexpr std::string_view kEventsPath = "/v1/events/";
  static constexpr std::string_view kRenewPath = "/v1/renew";
  // Every game covers the whole hall: the machines numbered 1 to this, as the lab's imitation slot
  // client (atg/slot.html) numbers them, so the machine a lab player sits at is one the radar has.
  static constexpr std::size_t kHallMachines = 60;

  struct Settings {
    // The service clock, in milliseconds since 1970; the wall clock when empty.
    std::function<std::int64_t()> nowMs;
    // How often the service takes a new capture of a game's rooms.
    std::chrono::milliseconds captureInterval{5'000};
    // Seeds the rooms and their play, so that two runs start from the same radar.
    std::uint64_t seed = 20'260'401;
  };

  struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::vector<std::string> headers;  // extra "Name: value" lines
    std::string body;
  };

  // What one open event stream has delivered, kept by the connection that serves it.
  struct Stream {
    std::string game;
    std::string filterKey;  // the request's query as it was sent
    bool delta = true;
    std::optional<radar::CloudRadarPage> previous;
  };

  RadarImitation();
  explicit RadarImitation(Settings settings);

  // The games the radar covers, with how many rooms each has.
  [[nodiscard]] std::map<std::string, std::size_t> games() const;

  // Answers a request to the service host: the manifest or a page.
  [[nodiscard]] Reply answerService(std::string_view method, std::string_view path, std::string_view query,
                                    std::string_view authorization);
  // Answers a renewal on the stream host; 204 for a lease this radar issued.
  [[nodiscard]] Reply answerRenewal(std::string_view method, std::string_view authorization, std::string_view body);
  // Opens an event stream: a 200 head with its lease and `stream` set up, or the refusal to send.
  [[nodiscard]] Reply openStream(std::string_view method, std::string_view path, std::string_view query,
                                 std::string_view authorization, std::string_view format, Stream& stream);
  // The next snapshot frame of `stream` ("event: snapshot\ndata: …\n\n"), or nothing when the
  // capture has not changed since the frame before.
  [[nodiscard]] std::optional<std::string> nextFrame(Stream& stream);

  [[nodiscard]] std::chrono::milliseconds captureInterval() const { return settings_.captureInterval; }

 private:
  struct Filter {
    std::string period = "rolling30";
    std::string sort = "fresh";
    double minimum = 0;
    double maximum = radar::CloudRadarFormat::kMaxFilterValue;
    bool rateBounded = false;
    double volume = 0;
    std::int64_t offset = 0;
    std::optional<std::string> room;
  };
  struct Game {
    std::string id;
    std::vector<radar::CloudRadarRoom> rooms;
    std::int64_t capturedAt = 0;
    std::uint64_t captures = 0;
    std::string revision;
  };

  [[nodiscard]] std::int64_t now() const;
  [[nodiscard]] bool authorized(std::string_view authorization) const;
  static std::optional<Filter> filterOf(std::string_view query);
  void seedGame(const std::string& id, std::int64_t now);
  // Takes a new capture of every game whose last one is a capture interval old. Holds `mutex_`.
  void advance(std::int64_t now);
  void capture(Game& game, std::int64_t now);
  [[nodiscard]] radar::CloudRadarPage pageOf(const Game& game, const Filter& filter, std::int64_t now) const;
  [[nodiscard]] std::string manifest(std::int64_t now) const;

  Settings settings_;
  mutable std::mutex mutex_;
  std::mt19937_64 random_;
  std::map<std::string, Game> games_;
  std::set<std::string> leases_;
};

}  // namespace jix::test
