#include "platform/defaults.hpp"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/base64.hpp"
#include "platform/json.hpp"
#include "platform/text.hpp"

namespace jix::platform {

namespace {

// Keys and text values are strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF): the file encoder refuses anything else, so every implementation applies the rule.
bool isValidKey(std::string_view key) {
  return !key.empty() && key.size() <= Defaults::kMaxKeyBytes && text::isValidUtf8(key);
}

// --- base64 (RFC 4648, standard alphabet, padded) ---

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encodeBase64(const DefaultsData& data) {
  std::string text;
  text.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t group = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
    text.push_back(kAlphabet[(group >> 18) & 63]);
    text.push_back(kAlphabet[(group >> 12) & 63]);
    text.push_back(kAlphabet[(group >> 6) & 63]);
    text.push_back(kAlphabet[group & 63]);
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    std::uint32_t group = std::uint32_t{data[i]} << 16;
    if (rest == 2) {
      group |= std::uint32_t{data[i + 1]} << 8;
    }
    text.push_back(kAlphabet[(group >> 18) & 63]);
    text.push_back(kAlphabet[(group >> 12) & 63]);
    text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
    text.push_back('=');
  }
  return text;
}

// Accepts only what encodeBase64 writes; anything else in our own file means it was damaged.
std::optional<DefaultsData> decodeData(std::string_view text) {
  const auto bytes = decodeBase64(text);
  if (!bytes) return std::nullopt;
  return DefaultsData(bytes->begin(), bytes->end());
}

// --- the file format ---
//
// {"format":1,"values":{"<key>":{"type":"<tag>","value":<value>},...}}
// Each value carries its type so that it reads back exactly: a string stays a string, data (as
// base64 text) stays data, 3.0 stays a double and 3 an int64.

constexpr const char* kTypeTags[] = {"string", "double", "int64", "bool", "data", "stringList"};

// Our format nests four deep; a file nested deeper was not written by us.
constexpr std::size_t kMaxNesting = 16;

json::Value encodeValue(const DefaultsValue& value) {
  json::Value entry = json::Value::object();
  entry["type"] = kTypeTags[value.index()];
  std::visit(
      [&entry](const auto& held) {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, DefaultsData>) {
          entry["value"] = encodeBase64(held);
        } else {
          entry["value"] = held;
        }
      },
      value);
  return entry;
}

const json::Value* member(const json::Value& object, std::string_view key) {
  const auto& members = object.get_ref<const json::Value::object_t&>();
  const auto found = members.find(key);
  return found == members.end() ? nullptr : &found->second;
}

// An integer written as one ("3", never "3.0" or "3e0") that fits int64: the file keeps an int64
// and a double of the same value apart, so its reader must too.
std::optional<std::int64_t> writtenInteger(const json::Value* value) {
  return value != nullptr && value->is_number_integer() ? json::asInt(*value) : std::nullopt;
}

std::optional<DefaultsValue> decodeValue(const json::Value& entry) {
  if (!entry.is_object() || entry.size() != 2) {
    return std::nullopt;
  }
  const json::Value* typeMember = member(entry, "type");
  const json::Value* value = member(entry, "value");
  const auto tag = typeMember != nullptr ? json::asString(*typeMember) : std::nullopt;
  if (!tag || value == nullptr) {
    return std::nullopt;
  }
  if (*tag == "string") {
    if (auto text = json::asString(*value)) {
      return DefaultsValue(std::move(*text));
    }
  } else if (*tag == "double") {
    if (const auto number = json::asDouble(*value)) {
      return DefaultsValue(*number);
    }
  } else if (*tag == "int64") {
    if (const auto number = writtenInteger(value)) {
      return DefaultsValue(*number);
    }
  } else if (*tag == "bool") {
    if (const auto flag = json::asBool(*value)) {
      return DefaultsValue(*flag);
    }
  } else if (*tag == "data") {
    const auto text = json::asString(*value);
    if (auto data = text ? decodeData(*text) : std::nullopt) {
      return DefaultsValue(std::move(*data));
    }
  } else if (*tag == "stringList" && value->is_array()) {
    DefaultsStringList list;
    for (const json::Value& item : *value) {
      auto text = json::asString(item);
      if (!text) {
        return std::nullopt;
      }
      list.push_back(std::move(*text));
    }
    return DefaultsValue(std::move(list));
  }
  return std::nullopt;
}

enum class Decoded { ok, corrupt, newerFormat };

Decoded decodeFile(std::string_view text, std::map<std::string, DefaultsValue, std::less<>>& out) {
  // The bounded parser refuses invalid UTF-8, duplicate keys and nesting beyond our format's before
  // any of it is looked at.
  const auto root = json::parse(text, FileDefaults::kMaxFileBytes, kMaxNesting, nullptr);
  if (!root || !root->is_object()) {
    return Decoded::corrupt;
  }
  const auto format = writtenInteger(member(*root, "format"));
  const json::Value* values = member(*root, "values");
  if (!format || values == nullptr || !values->is_object()) {
    return Decoded::corrupt;
  }
  if (*format != FileDefaults::kFormat) {
    return *format > FileDefaults::kFormat ? Decoded::newerFormat : Decoded::corrupt;
  }
  for (const auto& [key, entry] : values->get_ref<const json::Value::object_t&>()) {
    auto value = decodeValue(entry);
    if (!isValidKey(key) || !value) {
      // One bad entry means the file was damaged; what else it holds cannot be trusted either.
      return Decoded::corrupt;
    }
    out.emplace(key, std::move(*value));
  }
  return Decoded::ok;
}

}  // namespace

// --- Defaults ---

void Defaults::assertOwnerThread() const {
  assert(std::this_thread::get_id() == owner_ && "defaults are used from the main thread only");
}

namespace {

template <typename T>
std::optional<T> read(const std::map<std::string, DefaultsValue, std::less<>>& values, std::string_view key) {
  const auto found = values.find(key);
  if (found == values.end()) {
    return std::nullopt;
  }
  if (const T* held = std::get_if<T>(&found->second)) {
    return *held;
  }
  return std::nullopt;
}

// Equal and of one type; -0.0 and 0.0 differ, because the file keeps the sign.
bool sameValue(const DefaultsValue& stored, const DefaultsValue& value) {
  if (stored != value) {
    return false;
  }
  const double* storedNumber = std::get_if<double>(&stored);
  return storedNumber == nullptr || std::signbit(*storedNumber) == std::signbit(std::get<double>(value));
}

}  // namespace

std::optional<std::string> Defaults::getString(std::string_view key) const {
  assertOwnerThread();
  return read<std::string>(values(), key);
}

std::optional<double> Defaults::getDouble(std::string_view key) const {
  assertOwnerThread();
  if (auto number = read<double>(values(), key)) {
    return number;
  }
  if (auto integer = read<std::int64_t>(values(), key)) {
    return static_cast<double>(*integer);
  }
  return std::nullopt;
}

std::optional<std::int64_t> Defaults::getInt64(std::string_view key) const {
  assertOwnerThread();
  return read<std::int64_t>(values(), key);
}

std::optional<bool> Defaults::getBool(std::string_view key) const {
  assertOwnerThread();
  return read<bool>(values(), key);
}

std::optional<DefaultsData> Defaults::getData(std::string_view key) const {
  assertOwnerThread();
  return read<DefaultsData>(values(), key);
}

std::optional<DefaultsStringList> Defaults::getStringList(std::string_view key) const {
  assertOwnerThread();
  return read<DefaultsStringList>(values(), key);
}

std::optional<DefaultsType> Defaults::typeOf(std::string_view key) const {
  assertOwnerThread();
  const auto found = values().find(key);
  if (found == values().end()) {
    return std::nullopt;
  }
  return static_cast<DefaultsType>(found->second.index());
}

std::vector<std::string> Defaults::keys() const {
  assertOwnerThread();
  std::vector<std::string> names;
  names.reserve(values().size());
  for (const auto& [key, value] : values()) {
    names.push_back(key);
  }
  return names;
}

bool Defaults::set(std::string_view key, DefaultsValue value) {
  assertOwnerThread();
  if (!isValidKey(key)) {
    return false;
  }
  const auto found = values().find(key);
  if (found != values().end() && sameValue(found->second, value)) {
    return true;
  }
  Map next = values();
  next.insert_or_assign(std::string(key), std::move(value));
  return committed(key, std::move(next));
}

bool Defaults::setString(std::string_view key, std::string value) {
  return text::isValidUtf8(value) && set(key, std::move(value));
}

bool Defaults::setDouble(std::string_view key, double value) { return std::isfinite(value) && set(key, value); }

bool Defaults::setInt64(std::string_view key, std::int64_t value) { return set(key, value); }

bool Defaults::setBool(std::string_view key, bool value) { return set(key, value); }

bool Defaults::setData(std::string_view key, DefaultsData value) { return set(key, std::move(value)); }

bool Defaults::setStringList(std::string_view key, DefaultsStringList value) {
  for (const std::string& item : value) {
    if (!text::isValidUtf8(item)) {
      return false;
    }
  }
  return set(key, std::move(value));
}

bool Defaults::remove(std::string_view key) {
  assertOwnerThread();
  const auto found = values().find(key);
  if (found == values().end()) {
    return true;
  }
  Map next = values();
  next.erase(std::string(key));
  return committed(key, std::move(next));
}

bool Defaults::committed(std::string_view key, Map next) {
  if (!commit(std::move(next))) {
    return false;
  }
  changed.emit(key);
  return true;
}

// --- MemoryDefaults ---

bool MemoryDefaults::commit(Map next) {
  if (failsWrites_) {
    return false;
  }
  values_ = std::move(next);
  return true;
}

// --- FileDefaults ---

FileDefaults::FileDefaults(const std::filesystem::path& directory, SystemCalls& calls)
    : folder_(calls, std::string(), kMaxFileBytes) {
  folder_.setLocation(StoreFolder::Location{directory.string(), ""});
  StoreFolder::Opened opened = folder_.open();
  if (!opened.ok()) {
    loadState_ = DefaultsLoadState::unavailable;
    loadProblem_ = opened.failure->detail.describe();
    return;
  }
  directory_ = std::move(opened.directory);
  // A process killed while writing leaves its temporary file behind, one more at every such
  // crash. Those older than this process are no write of ours in progress.
  folder_.sweepOnce(directory_);
  load();
}

void FileDefaults::load() {
  const std::string fileName(kFileName);
  const ReadResult read = folder_.read(directory_, fileName);
  bool unusable = false;
  switch (read.status) {
    case ReadStatus::missing: loadState_ = DefaultsLoadState::absent; return;
    case ReadStatus::tooLarge: unusable = true; break;
    case ReadStatus::error:
      // A link, a non-regular or hard-linked file, or one that changed while read is something we
      // can set aside; an error of the system (permissions, I/O) leaves the file where it is and
      // makes this store read-only, so nothing overwrites a file we merely failed to read.
      if (read.error.code != 0 && read.error.code != ELOOP) {
        loadState_ = DefaultsLoadState::unavailable;
        loadProblem_ = read.error.describe();
        directory_.reset();
        return;
      }
      unusable = true;
      break;
    case ReadStatus::ok: break;
  }
  if (!unusable) {
    Map decoded;
    switch (decodeFile(read.bytes, decoded)) {
      case Decoded::ok:
        values_ = std::move(decoded);
        loadState_ = DefaultsLoadState::loaded;
        return;
      case Decoded::newerFormat:
        loadState_ = DefaultsLoadState::unavailable;
        loadProblem_ = "settings file has a newer format";
        directory_.reset();
        return;
      case Decoded::corrupt: loadProblem_ = "settings file cannot be decoded"; break;
    }
  } else {
    loadProblem_ = read.error.describe();
  }
  // Keep the damaged file for a person to inspect, and start over beside it.
  const FileStatus moved = moveAside(directory_, fileName, "corrupt", &asideName_, folder_.calls());
  if (!moved.ok() && asideName_.empty()) {
    loadState_ = DefaultsLoadState::unavailable;
    loadProblem_ += "; " + moved.error().describe();
    directory_.reset();
    return;
  }
  loadState_ = DefaultsLoadState::corrupt;
}

bool FileDefaults::commit(Map next) {
  if (!directory_.valid()) {
    writeProblem_ = "settings are not writable: " + loadProblem_;
    return false;
  }
  std::string text;
  try {
    json::Value entries = json::Value::object();
    for (const auto& [key, value] : next) {
      entries[key] = encodeValue(value);
    }
    const json::Value root = {{"format", kFormat}, {"values", std::move(entries)}};
    text = root.dump();
  } catch (const json::Value::exception&) {
    writeProblem_ = "settings cannot be encoded";
    return false;
  }
  const FileStatus written = folder_.replace(directory_, kFileName, text);
  if (!written.ok()) {
    writeProblem_ = written.error().describe();
    return false;
  }
  writeProblem_.clear();
  values_ = std::move(next);
  return true;
}

std::optional<std::filesystem::path> FileDefaults::standardDirectory(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    return std::filesystem::path(xdgConfigHome) / "jix";
  }
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".config" / "jix";
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> FileDefaults::standardDirectory() {
  return standardDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace jix::platform
