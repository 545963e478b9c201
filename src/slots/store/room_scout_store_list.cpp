#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/text.hpp"
#include "slots/store/room_scout_store.hpp"

// The room list the pages show, derived from the rows once per change and clock instant, with the
// user's selection and the status texts.
namespace jix::slots {

namespace {

// A bound typed by the user: empty takes the default; otherwise the whole text must be one number
// in the POSIX form (a full stop as decimal point, an optional sign and exponent), whatever
// locale GTK has set.
std::optional<double> parseBound(const std::string& typed, double fallback) {
  const std::string text = platform::text::trim(typed);
  if (text.empty()) return fallback;
  std::string_view digits(text);
  // from_chars takes a minus sign but not a plus sign.
  if (digits.front() == '+') digits.remove_prefix(1);
  double value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0 || value > RoomScoutStore::kMaxBound) return std::nullopt;
  return value;
}

// The room number read as an integer for the tie-break; a number that does not read counts as 0.
std::int64_t numberValue(const std::string& number) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return 0;
  return value;
}

}  // namespace

std::optional<RoomScoutStore::Bounds> RoomScoutStore::bounds() const {
  const auto minimumReturn = parseBound(filter_.minimumReturn, 0);
  const auto maximumReturn = parseBound(filter_.maximumReturn, kMaxBound);
  const auto minimumVolume = parseBound(filter_.minimumVolume, 0);
  if (!minimumReturn || !maximumReturn || !minimumVolume) return std::nullopt;
  if (*minimumReturn > *maximumReturn) return std::nullopt;
  return Bounds{*minimumReturn, *maximumReturn, *minimumVolume};
}

bool RoomScoutStore::isVerified(const RoomPeriod& period) const {
  // The cheap checks first; only a rolling 30-day figure from the visible label has its label
  // matched, and each distinct label only once.
  if (period.kind != RoomPeriod::kRollingDays || period.days != 30 ||
      period.source != RoomPeriod::kVisibleProviderLabel) {
    return false;
  }
  if (const auto it = verifiedLabels_.find(period.label); it != verifiedLabels_.end()) return it->second;
  // A page could send a new label with every room; the memo is only a shortcut, so it starts over
  // rather than grow past the rooms of one scan.
  if (verifiedLabels_.size() >= static_cast<std::size_t>(kMaxRooms)) verifiedLabels_.clear();
  const bool verified = period.verified30();
  verifiedLabels_.emplace(period.label, verified);
  return verified;
}

bool RoomScoutStore::isFresh(const ScoutRoom& room, std::int64_t now) const {
  // A room detailed in an earlier scan or known only from a list page is never shown; a time in
  // the future counts as fresh.
  return room.scanID == content_.scanID && room.checkedAt > 0 && now - room.checkedAt < kFreshForMs;
}

std::optional<RoomTotals> RoomScoutStore::totalsFor(const ScoutRoom& room, ScoutPeriod period, bool verified30) const {
  switch (period) {
    case ScoutPeriod::today: return room.today;
    case ScoutPeriod::provider: return room.month;
    case ScoutPeriod::rolling30:
      if (verified30) return room.month;
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<RoomTotals> RoomScoutStore::totalsFor(const ScoutRoom& room, ScoutPeriod period) const {
  return totalsFor(room, period, room.period && isVerified(*room.period));
}

std::optional<RoomTotals> RoomScoutStore::totals(const ScoutRoom& room) const {
  return totalsFor(room, filter_.period);
}

void RoomScoutStore::markChanged() {
  ++revision_;
  changes_.markChanged();
}

const RoomScoutStore::Derived& RoomScoutStore::derived() const {
  const std::int64_t now = clock_.nowMs();
  if (derived_.valid && derived_.revision == revision_ && derived_.now == now) return derived_;
  derived_.revision = revision_;
  derived_.now = now;
  derived_.valid = true;
  derived_.fresh.clear();
  derived_.verifiedCount = 0;
  derived_.list.reset();
  for (const auto& [number, room] : content_.rows) {
    if (!isFresh(room, now)) continue;
    const bool verified = room.period && isVerified(*room.period);
    if (verified && room.month) ++derived_.verifiedCount;
    derived_.fresh.push_back({&room, verified});
  }
  return derived_;
}

std::vector<const ScoutRoom*> RoomScoutStore::filtered() const {
  const auto limits = bounds();
  if (!limits) return {};
  const Derived& facts = derived();
  if (facts.list) return *facts.list;
  struct Entry {
    double key;
    std::int64_t number;
    const ScoutRoom* room;
  };
  std::vector<Entry> entries;
  entries.reserve(facts.fresh.size());
  for (const auto& [room, verified30] : facts.fresh) {
    const auto figures = totalsFor(*room, filter_.period, verified30);
    if (!figures || !(figures->bet > 0)) continue;
    const double rate = figures->win / figures->bet * 100;
    if (rate < limits->minimumReturn || rate > limits->maximumReturn || figures->bet < limits->minimumVolume) continue;
    const double key = filter_.sort == ScoutSort::volume ? figures->bet : rate;
    entries.push_back({key, numberValue(room->number), room});
  }
  const bool ascending = filter_.sort == ScoutSort::low;
  std::stable_sort(entries.begin(), entries.end(), [ascending](const Entry& left, const Entry& right) {
    if (left.key != right.key) return ascending ? left.key < right.key : left.key > right.key;
    return left.number < right.number;
  });
  std::vector<const ScoutRoom*> list;
  list.reserve(entries.size());
  for (const auto& entry : entries) list.push_back(entry.room);
  derived_.list = list;
  return list;
}

bool RoomScoutStore::isListed(const std::string& number) const {
  const auto it = content_.rows.find(number);
  if (it == content_.rows.end()) return false;
  const auto limits = bounds();
  if (!limits || !isFresh(it->second, clock_.nowMs())) return false;
  const auto figures = totalsFor(it->second, filter_.period);
  if (!figures || !(figures->bet > 0)) return false;
  const double rate = figures->win / figures->bet * 100;
  return rate >= limits->minimumReturn && rate <= limits->maximumReturn && figures->bet >= limits->minimumVolume;
}

std::int64_t RoomScoutStore::periodVerifiedCount() const { return derived().verifiedCount; }

std::string RoomScoutStore::coverage() const {
  using platform::text::formatInt;
  return "近30天 " + formatInt(periodVerifiedCount()) + " / " + formatInt(content_.total) + " 房";
}

std::string RoomScoutStore::statusText() const {
  using platform::text::formatInt;
  const auto& state = content_.state;
  if (isThor()) {
    if (content_.thorHUD && content_.thorConnected) return "即時資訊已同步";
    if (state == "unsupported") return "這個遊戲版本尚未支援";
    if (content_.thorConnected) return "遊戲已連線，等待畫面資料";
    return "等待遊戲畫面";
  }
  const std::string read = formatInt(content_.read);
  const std::string total = formatInt(content_.total);
  if (state == "catalogue") return "正在讀取房間清單 " + formatInt(content_.catalogued) + " / " + total;
  if (state == "scanning") return "正在掃描 " + read + " / " + total + " 房";
  if (state == "complete") return "已讀取 " + read + " / " + total + " 房";
  if (state == "partial") return "已讀取 " + read + " 房，" + formatInt(content_.failed) + " 房待重試";
  if (state == "paused") return "掃描已暫停";
  if (state == "cooldown") return "稍後繼續掃描";
  if (state == "unsupported") return "這個版本尚未支援選房";
  const auto& reason = content_.reason;
  if (state == "error") {
    if (reason == "auth") return "請重新登入遊戲";
    if (reason == "timeout") return "房間清單回應逾時，可重試";
    if (reason == "invalid") return "房間資料格式待適配";
    return "掃描中斷，可重試";
  }
  if (reason == "picker") return "開啟遊戲的選房頁後，自動掃描全部房間";
  return "開啟支援的遊戲後，自動讀取房間";
}

std::string RoomScoutStore::emptyText() const {
  if (!bounds()) return "請輸入有效數值，下限不能大於上限。";
  if (isThor()) return "此遊戲尚無已核對的房間歷史來源，暫不列入篩選。";
  if (filter_.period != ScoutPeriod::rolling30 || periodVerifiedCount() > 0) return "目前沒有符合條件的房間。";
  return "尚無已核對的近30天資料。可查看今日或來源統計。";
}

template <class T>
void RoomScoutStore::setFilterField(T& field, T value) {
  if (field == value) return;
  auto batch = changes_.batch();
  field = std::move(value);
  markChanged();
}

void RoomScoutStore::setPeriod(ScoutPeriod period) { setFilterField(filter_.period, period); }
void RoomScoutStore::setSort(ScoutSort sort) { setFilterField(filter_.sort, sort); }
void RoomScoutStore::setMinimumReturn(std::string text) { setFilterField(filter_.minimumReturn, std::move(text)); }
void RoomScoutStore::setMaximumReturn(std::string text) { setFilterField(filter_.maximumReturn, std::move(text)); }
void RoomScoutStore::setMinimumVolume(std::string text) { setFilterField(filter_.minimumVolume, std::move(text)); }

void RoomScoutStore::choose(const std::string& number) {
  if (!isListed(number)) return;
  if (content_.selectedRoom == number && !content_.confirmedRoom) return;
  auto batch = changes_.batch();
  content_.selectedRoom = number;
  content_.confirmedRoom.reset();
  markChanged();
}

void RoomScoutStore::cancelSelection() {
  if (!content_.selectedRoom) return;
  auto batch = changes_.batch();
  content_.selectedRoom.reset();
  markChanged();
}

bool RoomScoutStore::confirmSelection() {
  auto batch = changes_.batch();
  const auto selected = std::exchange(content_.selectedRoom, std::nullopt);
  if (selected) markChanged();
  // The catalogue proves the room exists in this scan; the list proves it is still one the user
  // could see when confirming.
  if (!selected || !content_.catalogueComplete || !content_.catalogueSet.contains(*selected) || !isListed(*selected)) {
    return false;
  }
  content_.confirmedRoom = *selected;
  return true;
}

void RoomScoutStore::dropUnlistedSelection() {
  if (!content_.selectedRoom || isListed(*content_.selectedRoom)) return;
  content_.selectedRoom.reset();
  markChanged();
}

}  // namespace jix::slots
