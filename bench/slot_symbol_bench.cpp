// Cost of the symbol store's largest message: a 160,000-byte "art" packet carrying a 90,000-byte
// icon, taken through every check — the canonical size of the whole message, the packet decode,
// the frame rules, the strict Base64 decode and the PNG header check. The icon is written once
// before timing; afterwards the store recognises the same text and writes nothing, as it does for a
// reader that resends its icons. The target is at least 2,000 packets a second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "symbols/store/slot_symbol_store.hpp"

namespace {

namespace json = jix::platform::json;
using jix::symbols::JixSlotSymbol;
using jix::symbols::JixSymbolProfile;
using jix::symbols::SlotSymbolStore;

const std::string kNonce(48, 'a');
const std::string kOrigin = "https://atg-game.example";
const std::string kFrame = kOrigin + "/egames/seth/index.html?gn=seth";

std::string base64(const std::string& bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                                static_cast<std::uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) text.push_back(digits[(group >> shift) & 63]);
  }
  return text;
}

// 90,000 bytes that begin as a 64 × 64 PNG file.
std::string iconBytes() {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0\0\0\0\0", 33);
  while (bytes.size() < 90'000) bytes.push_back(static_cast<char>(bytes.size() * 31 % 251));
  return bytes;
}

void BM_ReceiveLargestArtPacket(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("jix-symbol-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  jix::platform::SystemClock clock;
  SlotSymbolStore store(
      clock, {JixSymbolProfile{"seth", "Seth", "v1", 5, 3, "ATG", {JixSlotSymbol{"eye", "Eye", {1}, ""}}}},
      {kOrigin, jix::platform::text::Pattern("https://rsg\\.example")}, {folder.string(), std::nullopt, std::nullopt});
  store.switchMember("0123456789abcdef01234567", std::nullopt);

  json::Value body{{"channel", "jix:slot-symbols"},
                   {"protocolVersion", 1},
                   {"nonce", kNonce},
                   {"frameID", "reader1"},
                   {"game", "seth"},
                   {"version", "v1"},
                   {"kind", "art"},
                   {"symbol", "eye"},
                   {"variant", "main"},
                   {"png", base64(iconBytes())},
                   {"checkedAt", 0}};
  body["readerRevision"] = "";
  body["checkedAt"] = clock.nowMs();
  const auto fill = SlotSymbolStore::kMaxPacketBytes - json::canonicalSize(body);
  body["readerRevision"] = std::string(fill, 'r');
  const auto frame = jix::platform::Url::parse(kFrame);
  if (!store.receive(body, kOrigin, frame, kNonce, std::nullopt, std::nullopt)) {
    state.SkipWithError("the packet was refused");
  }
  for (auto _ : state) {
    body["checkedAt"] = clock.nowMs();
    benchmark::DoNotOptimize(store.receive(body, kOrigin, frame, kNonce, std::nullopt, std::nullopt));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(SlotSymbolStore::kMaxPacketBytes));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReceiveLargestArtPacket);

}  // namespace
