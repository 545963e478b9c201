#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/files.hpp"
#include "platform/observable.hpp"
#include "platform/store_folder.hpp"

// Small typed settings that survive a restart, keyed by dotted names ("jix.baccarat.roadFilter").
//
// Every value has exactly one type, and a read asks for one type: a value of another type reads as
// absent, so a stored string is never data and a bool is never a number. The one exception is
// that an int64 may be read as a double (integers are numbers); a double is never read as int64.
// typeOf() tells "nothing stored" from "something of another type" for callers that must.
//
// Main thread only: the objects are not synchronised, and debug builds assert that every call
// comes from the thread that created the object.
namespace jix::platform {

enum class DefaultsType { string, floating, integer, boolean, data, stringList };

using DefaultsData = std::vector<std::uint8_t>;
using DefaultsStringList = std::vector<std::string>;
// The alternatives are in the order of DefaultsType.
using DefaultsValue = std::variant<std::string, double, std::int64_t, bool, DefaultsData, DefaultsStringList>;

class Defaults {
 public:
  // Keys are UTF-8 text of 1 to kMaxKeyBytes bytes; a longer key is refused, never cut.
  static constexpr std::size_t kMaxKeyBytes = 1024;

  Defaults() = default;
  virtual ~Defaults() = default;
  Defaults(const Defaults&) = delete;
  Defaults& operator=(const Defaults&) = delete;

  // Emitted with the key after each set or remove that changed what is stored under it, so that
  // every view showing a setting follows it, whichever view changed it. A refused or failed write,
  // or one that stores the value already there, emits nothing.
  Signal<std::string_view> changed;

  [[nodiscard]] std::optional<std::string> getString(std::string_view key) const;
  // A double, or an int64 converted to double.
  [[nodiscard]] std::optional<double> getDouble(std::string_view key) const;
  [[nodiscard]] std::optional<std::int64_t> getInt64(std::string_view key) const;
  [[nodiscard]] std::optional<bool> getBool(std::string_view key) const;
  [[nodiscard]] std::optional<DefaultsData> getData(std::string_view key) const;
  [[nodiscard]] std::optional<DefaultsStringList> getStringList(std::string_view key) const;

  // The type of what is stored under `key`; nullopt when nothing is.
  [[nodiscard]] std::optional<DefaultsType> typeOf(std::string_view key) const;
  [[nodiscard]] std::vector<std::string> keys() const;

  // Each setter replaces whatever is stored under `key`, of any type, and returns true once the
  // value is stored (for a file-backed store: on disk). On false nothing changed. Refused without
  // a write: an invalid key, text that is not valid UTF-8, a double that is not finite (files
  // cannot hold NaN or infinity). Setting the value already stored is a success without a write.
  bool setString(std::string_view key, std::string value);
  bool setDouble(std::string_view key, double value);
  bool setInt64(std::string_view key, std::int64_t value);
  bool setBool(std::string_view key, bool value);
  bool setData(std::string_view key, DefaultsData value);
  bool setStringList(std::string_view key, DefaultsStringList value);
  // True when nothing is stored under `key` afterwards (also when nothing was before).
  bool remove(std::string_view key);

 protected:
  using Map = std::map<std::string, DefaultsValue, std::less<>>;

  // The implementation's current values.
  [[nodiscard]] virtual const Map& values() const = 0;
  // Makes `next` the current values and stores it; on false the current values stay as they were.
  virtual bool commit(Map next) = 0;

  void assertOwnerThread() const;

 private:
  bool set(std::string_view key, DefaultsValue value);
  // Commits `next`, a change of `key`, and tells the observers once it is stored.
  bool committed(std::string_view key, Map next);

  // In every build, though only debug builds check it: a class whose layout followed NDEBUG would
  // be read at the wrong offsets by a program built with the other setting than the library.
  [[maybe_unused]] std::thread::id owner_ = std::this_thread::get_id();
};

// Values in memory only; for tests, and for a session whose settings location is unusable.
class MemoryDefaults final : public Defaults {
 public:
  // While true, every change is refused as a failed write would be, so tests can check callers
  // that must report a failed save.
  void setFailsWrites(bool fails) { failsWrites_ = fails; }

 protected:
  [[nodiscard]] const Map& values() const override { return values_; }
  bool commit(Map next) override;

 private:
  Map values_;
  bool failsWrites_ = false;
};

enum class DefaultsLoadState {
  absent,  // no file yet; starts empty
  loaded,
  corrupt,     // the file could not be used and was moved aside (asideName()); starts empty
  unavailable  // the directory or the file could not be read, or the file is of a newer format;
               // starts empty and writes nothing, so that file is never overwritten
};

// Values in one JSON file, defaults.json, in a directory of the caller's choosing (normally
// standardDirectory()). The file is read once at construction and rewritten whole and atomically,
// mode 0600, on every change. One process owns the file: the application is single-instance.
class FileDefaults final : public Defaults {
 public:
  static constexpr std::string_view kFileName = "defaults.json";
  // Settings are small; the cap bounds both the read at start and every write.
  static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
  static constexpr std::int64_t kFormat = 1;

  // `directory` is absolute; it and any missing parent are created 0700, and a symbolic link
  // anywhere on it is refused.
  explicit FileDefaults(const std::filesystem::path& directory, SystemCalls& calls = SystemCalls::real());

  // $XDG_CONFIG_HOME/jix, or ~/.config/jix when that variable is unset, empty or relative (the
  // XDG base-directory rules say to ignore a relative one); nullopt without an absolute
  // HOME either.
  [[nodiscard]] static std::optional<std::filesystem::path> standardDirectory();
  [[nodiscard]] static std::optional<std::filesystem::path> standardDirectory(const char* xdgConfigHome,
                                                                              const char* home);

  [[nodiscard]] DefaultsLoadState loadState() const { return loadState_; }
  // Why the file was not loaded, for logs; empty when it was (or was absent).
  [[nodiscard]] const std::string& loadProblem() const { return loadProblem_; }
  // The name, inside the directory, of the file moved aside when the load state is corrupt.
  [[nodiscard]] const std::string& asideName() const { return asideName_; }
  // Why the last write failed, for logs; empty after a successful one.
  [[nodiscard]] const std::string& writeProblem() const { return writeProblem_; }

 protected:
  [[nodiscard]] const Map& values() const override { return values_; }
  bool commit(Map next) override;

 private:
  void load();

  // Never locked: the application is single-instance, and nothing else writes this folder.
  StoreFolder folder_;
  // The folder while the file may be written; closed when it must be left alone.
  UniqueFd directory_;
  Map values_;
  DefaultsLoadState loadState_ = DefaultsLoadState::unavailable;
  std::string loadProblem_;
  std::string asideName_;
  std::string writeProblem_;
};

}  // namespace jix::platform
