/*
 * Tests the Defaults store through its two implementations. A typed suite runs the same contract
 * against MemoryDefaults and FileDefaults: exact round trips of six value types, reads that keep
 * to each value's type, refused input, failed writes and change notifications. FileDefaults then
 * gets its own tests: persistence across a reopen, owner-only modes, cleanup after killed writes,
 * setting corrupt files aside, refusing to overwrite unreadable or newer files, and choosing its
 * directory. Faults reach the file store through FaultyCalls and the memory store through
 * setFailsWrites.
 */
#include "platform/defaults.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/faulty_system_calls.hpp"
#include "support/temp_dir.hpp"

namespace jix::platform {
namespace {

namespace fs = std::filesystem;
using test::FaultyCalls;

// Reads a whole file in binary mode, so the test compares exact bytes.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's content with exactly these bytes, truncating whatever was there.
void spit(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Returns 256 bytes holding each value from 0 to 255 in order, so a data round trip covers zero
// and every high byte.
DefaultsData everyByte() {
  DefaultsData data;
  for (int i = 0; i < 256; ++i) {
    data.push_back(static_cast<std::uint8_t>(i));
  }
  return data;
}

// --- the same expectations for both implementations ---

template <typename T>
class DefaultsContract : public ::testing::Test {
 protected:
  // Each test starts from a fresh store. For FileDefaults it lives under temp_/config/jix, which
  // need not exist yet.
  DefaultsContract() { reopen(); }

  // A fresh object over the same storage (for memory: a fresh, empty store).
  void reopen() {
    // The old object is destroyed before the new one opens the same directory, so two objects
    // never share the storage at once.
    defaults_.reset();
    if constexpr (std::is_same_v<T, FileDefaults>) {
      // calls_ is handed in so that failWrites can later inject faults into this store's system
      // calls.
      defaults_ = std::make_unique<FileDefaults>(temp_.path() / "config" / "jix", calls_);
    } else {
      defaults_ = std::make_unique<MemoryDefaults>();
    }
  }

  void failWrites(bool fail) {
    if constexpr (std::is_same_v<T, FileDefaults>) {
      // Failing the rename is enough to make the file store's writes fail, as
      // AFailedWriteReportsFalseAndChangesNothing shows. Clearing the fault lets writes through
      // again.
      calls_.fault = fail ? FaultyCalls::Fault::rename : FaultyCalls::Fault::none;
    } else {
      // The memory store makes no system calls, so it is told directly to refuse writes. The cast
      // holds because reopen built a MemoryDefaults for this T.
      static_cast<MemoryDefaults&>(*defaults_).setFailsWrites(fail);
    }
  }

  Defaults& defaults() { return *defaults_; }

  // temp_ and calls_ are declared before defaults_, so both are built before the store and
  // destroyed after it, while the store still uses the directory and the calls.
  test::TempDir temp_;
  FaultyCalls calls_;
  std::unique_ptr<Defaults> defaults_;
};

using Implementations = ::testing::Types<MemoryDefaults, FileDefaults>;
// Every TYPED_TEST below runs twice, once for each implementation.
TYPED_TEST_SUITE(DefaultsContract, Implementations);

TYPED_TEST(DefaultsContract, ReadsBackEveryTypeExactly) {
  Defaults& d = this->defaults();
  // Holds non-ASCII text, quotes, a backslash and a newline, all of which a JSON file has to
  // escape and read back unchanged.
  ASSERT_TRUE(d.setString("jix.string", "全部 \"quoted\" \\ \n"));
  ASSERT_TRUE(d.setString("jix.empty", ""));
  // 0.1 has no exact binary form, so reading back exactly the same double shows that no digits
  // were lost.
  ASSERT_TRUE(d.setDouble("jix.double", 0.1));
  // -0.0 compares equal to 0.0, so the sign is checked on its own with signbit below.
  ASSERT_TRUE(d.setDouble("jix.negativeZero", -0.0));
  // The int64 extremes are included because a double cannot hold them exactly.
  ASSERT_TRUE(d.setInt64("jix.min", std::numeric_limits<std::int64_t>::min()));
  ASSERT_TRUE(d.setInt64("jix.max", std::numeric_limits<std::int64_t>::max()));
  ASSERT_TRUE(d.setBool("jix.false", false));
  ASSERT_TRUE(d.setData("jix.data", everyByte()));
  // Empty data and an empty list must be stored as values of their own, not treated as absent
  // keys.
  ASSERT_TRUE(d.setData("jix.noData", {}));
  ASSERT_TRUE(d.setStringList("jix.list", {"a", "", "長龍"}));
  ASSERT_TRUE(d.setStringList("jix.noList", {}));

  EXPECT_EQ(d.getString("jix.string"), "全部 \"quoted\" \\ \n");
  EXPECT_EQ(d.getString("jix.empty"), "");
  EXPECT_EQ(d.getDouble("jix.double"), 0.1);
  ASSERT_TRUE(d.getDouble("jix.negativeZero").has_value());
  EXPECT_TRUE(std::signbit(*d.getDouble("jix.negativeZero")));
  EXPECT_EQ(d.getInt64("jix.min"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(d.getInt64("jix.max"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(d.getBool("jix.false"), false);
  EXPECT_EQ(d.getData("jix.data"), everyByte());
  EXPECT_EQ(d.getData("jix.noData"), DefaultsData{});
  EXPECT_EQ(d.getStringList("jix.list"), (DefaultsStringList{"a", "", "長龍"}));
  EXPECT_EQ(d.getStringList("jix.noList"), DefaultsStringList{});
  // All eleven keys set above are listed, including those with empty values.
  EXPECT_EQ(d.keys().size(), 11u);
}

TYPED_TEST(DefaultsContract, AValueReadsOnlyAsItsOwnTypeExceptInt64AsDouble) {
  Defaults& d = this->defaults();
  ASSERT_TRUE(d.setString("s", "1"));
  ASSERT_TRUE(d.setDouble("f", 3.0));
  ASSERT_TRUE(d.setInt64("i", 3));
  ASSERT_TRUE(d.setBool("b", true));
  ASSERT_TRUE(d.setData("d", {'1'}));
  ASSERT_TRUE(d.setStringList("l", {"1"}));

  // Each row names a stored key, its expected type and which of the six getters should return a
  // value for it.
  struct Row {
    const char* key;
    DefaultsType type;
    bool string, floating, integer, boolean, data, list;
  };
  // Only the int64 row also reads as a double. Every other value reads only through its own
  // getter, so the string 1 is never parsed as a number or a bool.
  const Row rows[] = {
      {"s", DefaultsType::string, true, false, false, false, false, false},
      {"f", DefaultsType::floating, false, true, false, false, false, false},
      {"i", DefaultsType::integer, false, true, true, false, false, false},
      {"b", DefaultsType::boolean, false, false, false, true, false, false},
      {"d", DefaultsType::data, false, false, false, false, true, false},
      {"l", DefaultsType::stringList, false, false, false, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(d.typeOf(row.key), row.type);
    EXPECT_EQ(d.getString(row.key).has_value(), row.string);
    EXPECT_EQ(d.getDouble(row.key).has_value(), row.floating);
    EXPECT_EQ(d.getInt64(row.key).has_value(), row.integer);
    EXPECT_EQ(d.getBool(row.key).has_value(), row.boolean);
    EXPECT_EQ(d.getData(row.key).has_value(), row.data);
    EXPECT_EQ(d.getStringList(row.key).has_value(), row.list);
  }
  // The int64 value 3 converts to the double 3.0.
  EXPECT_EQ(d.getDouble("i"), 3.0);
  EXPECT_FALSE(d.typeOf("absent").has_value());
}

TYPED_TEST(DefaultsContract, SettingReplacesAValueOfAnotherTypeAndRemovingForgetsIt) {
  Defaults& d = this->defaults();
  ASSERT_TRUE(d.setString("jix.k", "text"));
  // Setting a key to a value of another type replaces the old value; the string is gone
  // afterwards.
  ASSERT_TRUE(d.setData("jix.k", {1, 2}));
  EXPECT_FALSE(d.getString("jix.k").has_value());
  EXPECT_EQ(d.getData("jix.k"), (DefaultsData{1, 2}));

  EXPECT_TRUE(d.remove("jix.k"));
  EXPECT_FALSE(d.typeOf("jix.k").has_value());
  // Removing a key that is already absent still reports success.
  EXPECT_TRUE(d.remove("jix.k"));
  EXPECT_TRUE(d.keys().empty());
}

TYPED_TEST(DefaultsContract, RefusesInputNoStoreCouldKeepAndKeepsThePreviousValue) {
  Defaults& d = this->defaults();
  ASSERT_TRUE(d.setString("jix.k", "kept"));
  const std::string invalidUtf8 = "\xC3\x28";
  const std::string surrogate = "\xED\xA0\x80";

  // An empty key is refused.
  EXPECT_FALSE(d.setString("", "x"));
  // kMaxKeyBytes is inclusive: a key of exactly that many bytes is accepted, and one byte more is
  // refused.
  EXPECT_FALSE(d.setString(std::string(Defaults::kMaxKeyBytes + 1, 'k'), "x"));
  EXPECT_TRUE(d.setString(std::string(Defaults::kMaxKeyBytes, 'k'), "x"));
  // Keys and values must both be valid UTF-8, and a list is refused as a whole if any element is
  // not.
  EXPECT_FALSE(d.setString(invalidUtf8, "x"));
  EXPECT_FALSE(d.setString("jix.k", invalidUtf8));
  EXPECT_FALSE(d.setString("jix.k", surrogate));
  EXPECT_FALSE(d.setStringList("jix.k", {"ok", invalidUtf8}));
  // NaN and infinity are refused as doubles.
  EXPECT_FALSE(d.setDouble("jix.k", std::nan("")));
  EXPECT_FALSE(d.setDouble("jix.k", std::numeric_limits<double>::infinity()));

  // None of the refused calls touched the earlier value.
  EXPECT_EQ(d.getString("jix.k"), "kept");
  // There are two keys: jix.k and the maximum-length key accepted above.
  EXPECT_EQ(d.keys().size(), 2u);
}

TYPED_TEST(DefaultsContract, AFailedWriteReportsFalseAndChangesNothing) {
  Defaults& d = this->defaults();
  ASSERT_TRUE(d.setInt64("jix.count", 1));
  ASSERT_TRUE(d.setBool("jix.flag", true));
  this->failWrites(true);

  // While writes fail, a change, a new key and a removal are each reported false.
  EXPECT_FALSE(d.setInt64("jix.count", 2));
  EXPECT_FALSE(d.setString("jix.new", "x"));
  EXPECT_FALSE(d.remove("jix.flag"));
  // Nothing would change, so nothing is written and nothing fails.
  EXPECT_TRUE(d.setInt64("jix.count", 1));

  // Afterwards the store still reads exactly what it held before, so a failed write never leaks
  // into the values it serves.
  EXPECT_EQ(d.getInt64("jix.count"), 1);
  EXPECT_FALSE(d.typeOf("jix.new").has_value());
  EXPECT_EQ(d.getBool("jix.flag"), true);

  this->failWrites(false);
  // Once writes work again, the same change goes through.
  EXPECT_TRUE(d.setInt64("jix.count", 2));
  EXPECT_EQ(d.getInt64("jix.count"), 2);
}

TYPED_TEST(DefaultsContract, ObserversHearTheKeyOfEveryStoredChangeAndNothingElse) {
  Defaults& d = this->defaults();
  std::vector<std::string> heard;
  // The observer receives only the key and reads the value back from the store itself.
  const Connection listening = d.changed.connect([&](std::string_view key) {
    // An observer reads the value already stored.
    heard.push_back(std::string(key) + "=" + d.getString(key).value_or("(none)"));
  });
  ASSERT_TRUE(d.setString("jix.a", "1"));
  ASSERT_TRUE(d.setString("jix.a", "1"));  // the same value: nothing changed
  ASSERT_TRUE(d.setInt64("jix.b", 2));
  EXPECT_FALSE(d.setString("jix.a", "\xC3\x28"));
  ASSERT_TRUE(d.remove("jix.a"));
  ASSERT_TRUE(d.remove("jix.a"));  // nothing was stored
  this->failWrites(true);
  EXPECT_FALSE(d.setString("jix.c", "3"));
  EXPECT_FALSE(d.remove("jix.b"));
  // There are three notifications: the first set of jix.a, the set of jix.b (which reads as (none)
  // because an int64 never reads as a string), and the removal of jix.a. The repeated set, the
  // refused set, the removal of an absent key and both failed writes are silent.
  EXPECT_EQ(heard, (std::vector<std::string>{"jix.a=1", "jix.b=(none)", "jix.a=(none)"}));
}

// --- the file ---

class FileDefaultsTest : public ::testing::Test {
 protected:
  // The directory handed to FileDefaults; the store's file is defaults.json inside it.
  [[nodiscard]] fs::path directory() const { return temp_.path() / "config" / "jix"; }
  [[nodiscard]] fs::path file() const { return directory() / "defaults.json"; }
  // Sorted names of every entry in the directory, used to prove that no temporary or aside file is
  // left over.
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(directory())) {
      result.push_back(entry.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
  }
  // Creates the directory first, because spit does not create missing parents.
  void writeFile(const std::string& bytes) {
    fs::create_directories(directory());
    spit(file(), bytes);
  }

  test::TempDir temp_;
};

TEST_F(FileDefaultsTest, EveryValueSurvivesAReopenWithItsType) {
  {
    FileDefaults d(directory());
    // A directory with no file loads as absent, not as corrupt.
    EXPECT_EQ(d.loadState(), DefaultsLoadState::absent);
    ASSERT_TRUE(d.setString("jix.baccarat.roadFilter", "dragon"));
    // 3.0 is a whole number stored as a double; after the reopen it must still have the floating
    // type, not integer.
    ASSERT_TRUE(d.setDouble("jix.whole", 3.0));
    // 5e-324 is the smallest positive double, which the file must print with enough digits to read
    // back exactly.
    ASSERT_TRUE(d.setDouble("jix.tiny", 5e-324));
    ASSERT_TRUE(d.setDouble("jix.negativeZero", -0.0));
    ASSERT_TRUE(d.setInt64("jix.int", 3));
    ASSERT_TRUE(d.setInt64("jix.min", std::numeric_limits<std::int64_t>::min()));
    ASSERT_TRUE(d.setBool("jix.flag", true));
    ASSERT_TRUE(d.setData("jix.data", everyByte()));
    ASSERT_TRUE(d.setData("jix.two", {0xFF, 0xFE}));
    ASSERT_TRUE(d.setStringList("jix.list", {"莊多", "閒多"}));
    ASSERT_TRUE(d.setString("jix.gone", "x"));
    // A key that was set and then removed must not come back after the reopen.
    ASSERT_TRUE(d.remove("jix.gone"));
  }
  // A second object reads what the first one wrote; the first is destroyed when its block ends.
  const FileDefaults d(directory());

  // loadProblem is streamed only when the expectation fails, to show why the load did not succeed.
  EXPECT_EQ(d.loadState(), DefaultsLoadState::loaded) << d.loadProblem();
  EXPECT_EQ(d.getString("jix.baccarat.roadFilter"), "dragon");
  EXPECT_EQ(d.typeOf("jix.whole"), DefaultsType::floating);
  EXPECT_EQ(d.getDouble("jix.whole"), 3.0);
  EXPECT_EQ(d.getDouble("jix.tiny"), 5e-324);
  EXPECT_TRUE(std::signbit(d.getDouble("jix.negativeZero").value_or(1.0)));
  EXPECT_EQ(d.typeOf("jix.int"), DefaultsType::integer);
  EXPECT_EQ(d.getInt64("jix.min"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(d.getBool("jix.flag"), true);
  EXPECT_EQ(d.getData("jix.data"), everyByte());
  EXPECT_EQ(d.getData("jix.two"), (DefaultsData{0xFF, 0xFE}));
  // Data still reads only as data after the reopen, so the type tag survived.
  EXPECT_FALSE(d.getString("jix.data").has_value());
  EXPECT_EQ(d.getStringList("jix.list"), (DefaultsStringList{"莊多", "閒多"}));
  EXPECT_FALSE(d.typeOf("jix.gone").has_value());
  // Ten keys remain: eleven were set and jix.gone was removed.
  EXPECT_EQ(d.keys().size(), 10u);
}

TEST_F(FileDefaultsTest, CreatesItsDirectory0700AndItsFile0600) {
  // With a umask of 0 every requested permission gets through, so the 0700 and 0600 checked below
  // come from the store itself.
  const mode_t previous = ::umask(0);
  FileDefaults d(directory());
  const bool stored = d.setBool("jix.flag", true);
  ::umask(previous);

  // writeProblem explains the failure if the write did not succeed.
  ASSERT_TRUE(stored) << d.writeProblem();
  EXPECT_EQ(fs::status(directory()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // Only the final file is left, with no temporary beside it.
  EXPECT_EQ(names(), std::vector<std::string>{"defaults.json"});
}

TEST_F(FileDefaultsTest, AFailedWriteLeavesTheFileAsItWas) {
  FaultyCalls calls;
  {
    FileDefaults d(directory(), calls);
    ASSERT_TRUE(d.setString("jix.k", "first"));
    // The first write succeeded; from now on the file fsync fails, so the second write fails.
    calls.fault = FaultyCalls::Fault::fileFsync;
    EXPECT_FALSE(d.setString("jix.k", "second"));
    EXPECT_FALSE(d.writeProblem().empty());
  }
  // The failed write left no temporary file, and a fresh store still reads the first value.
  EXPECT_EQ(names(), std::vector<std::string>{"defaults.json"});
  EXPECT_EQ(FileDefaults(directory()).getString("jix.k"), "first");
}

TEST_F(FileDefaultsTest, OpeningRemovesTheTemporaryFilesOfKilledWritesAndNothingElse) {
  writeFile("{\"format\":1,\"values\":{\"jix.k\":{\"type\":\"string\",\"value\":\"kept\"}}}");
  // What a write killed between creating its temporary file and renaming it leaves behind, from
  // an earlier process; and files of the directory that only look alike.
  const std::vector<std::string> killed = {".defaults.json.tmp-0123456789", ".defaults.json.tmp-42"};
  for (const auto& name : killed) {
    spit(directory() / name, "{\"format\":1,\"val");
    // Each is dated an hour back, before this process started, so opening the store counts them as
    // left behind by an earlier process.
    fs::last_write_time(directory() / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  // This name ends like a temporary but does not belong to defaults.json, so it stays.
  spit(directory() / "notes.tmp-1", "mine");

  const FileDefaults d(directory());

  EXPECT_EQ(d.getString("jix.k"), "kept");
  EXPECT_EQ(names(), (std::vector<std::string>{"defaults.json", "notes.tmp-1"}));
}

// One parameterised case: a name for the test and the exact bytes written as the file.
struct CorruptCase {
  const char* name;
  std::string content;
};

class CorruptFile : public FileDefaultsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFile, IsKeptAsideAndTheStoreStartsEmptyAndWritable) {
  writeFile(GetParam().content);

  FileDefaults d(directory());

  EXPECT_EQ(d.loadState(), DefaultsLoadState::corrupt);
  EXPECT_FALSE(d.loadProblem().empty());
  EXPECT_TRUE(d.keys().empty());
  ASSERT_FALSE(d.asideName().empty());
  // The bad file is moved aside byte for byte rather than deleted.
  EXPECT_EQ(slurp(directory() / d.asideName()), GetParam().content);

  // The store starts empty but can still write, and the new write leaves the aside copy as it was.
  ASSERT_TRUE(d.setString("jix.k", "fresh"));
  EXPECT_EQ(FileDefaults(directory()).getString("jix.k"), "fresh");
  EXPECT_EQ(slurp(directory() / d.asideName()), GetParam().content);
}

// Builds a format 1 file holding one key k with the given type tag and raw JSON value. For
// example, entry int64 with 1.5 gives {"format":1,"values":{"k":{"type":"int64","value":1.5}}}.
std::string entry(const std::string& type, const std::string& value) {
  return R"({"format":1,"values":{"k":{"type":")" + type + R"(","value":)" + value + "}}}";
}

// Each case is a file the loader must refuse as a whole: broken or empty JSON, a wrong top level,
// a missing, older or non-integer format, invalid UTF-8, unknown or mismatched type tags, extra
// members, duplicate keys, an integer just past the int64 maximum, bad or unpadded base64, an
// empty key, and nesting either 16 deep in an unknown member or 100000 deep.
// IntegralFloatTaggedAsInt shows that an int64 must be written without a fraction, even 3.0.
INSTANTIATE_TEST_SUITE_P(
    Contents, CorruptFile,
    ::testing::Values(
        CorruptCase{"NotJson", "not json"}, CorruptCase{"Truncated", R"({"format":1,"values":{)"},
        CorruptCase{"Empty", ""}, CorruptCase{"Array", "[]"}, CorruptCase{"NoFormat", R"({"values":{}})"},
        CorruptCase{"OlderFormat", R"({"format":0,"values":{}})"},
        CorruptCase{"InvalidUtf8", "{\"format\":1,\"values\":{\"k\":{\"type\":\"string\",\"value\":\"\xC3\x28\"}}}"},
        CorruptCase{"UnknownType", entry("date", "1")},
        CorruptCase{"UntaggedValue", R"({"format":1,"values":{"k":"v"}})"},
        CorruptCase{"ExtraMember", R"({"format":1,"values":{"k":{"type":"bool","value":true,"x":1}}})"},
        CorruptCase{"StringTaggedAsBool", entry("bool", "\"true\"")},
        CorruptCase{"FractionTaggedAsInt", entry("int64", "1.5")},
        CorruptCase{"IntegralFloatTaggedAsInt", entry("int64", "3.0")},
        CorruptCase{"FormatAsFloat", R"({"format":1.0,"values":{}})"},
        CorruptCase{"DuplicateKey",
                    R"({"format":1,"values":{"k":{"type":"bool","value":true},"k":{"type":"bool","value":false}}})"},
        CorruptCase{"NestedBeyondTheFormatInAnUnknownMember",
                    R"({"format":1,"values":{},"x":)" + std::string(16, '[') + std::string(16, ']') + "}"},
        CorruptCase{"IntBeyondRange", entry("int64", "9223372036854775808")},
        CorruptCase{"BadBase64", entry("data", "\"@@@@\"")}, CorruptCase{"UnpaddedBase64", entry("data", "\"AQ\"")},
        CorruptCase{"ListOfNumbers", entry("stringList", "[1]")},
        CorruptCase{"EmptyKey", R"({"format":1,"values":{"":{"type":"bool","value":true}}})"},
        CorruptCase{"DeepNesting", std::string(100000, '[') + std::string(100000, ']')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDefaultsTest, AFileOverTheCapIsKeptAside) {
  // One byte over kMaxFileBytes, all spaces, so only the size makes the file corrupt; the aside
  // copy keeps its full size.
  writeFile(std::string(FileDefaults::kMaxFileBytes + 1, ' '));
  const FileDefaults d(directory());
  EXPECT_EQ(d.loadState(), DefaultsLoadState::corrupt);
  EXPECT_EQ(fs::file_size(directory() / d.asideName()), FileDefaults::kMaxFileBytes + 1);
}

TEST_F(FileDefaultsTest, ALinkInPlaceOfTheFileIsSetAsideAndItsTargetLeftAlone) {
  fs::create_directories(directory());
  spit(temp_.path() / "elsewhere", "precious");
  // defaults.json is a symbolic link to a file outside the directory.
  fs::create_symlink(temp_.path() / "elsewhere", file());

  FileDefaults d(directory());

  EXPECT_EQ(d.loadState(), DefaultsLoadState::corrupt);
  // Writing still works, and the file the link points to keeps its bytes.
  EXPECT_TRUE(d.setBool("jix.flag", true));
  EXPECT_EQ(slurp(temp_.path() / "elsewhere"), "precious");
  // The link itself, not its target, is what gets set aside.
  EXPECT_TRUE(fs::is_symlink(directory() / d.asideName()));
}

TEST_F(FileDefaultsTest, AnUnreadableFileIsNeverOverwritten) {
  writeFile(R"({"format":1,"values":{}})");
  FaultyCalls calls;
  // Opening for read fails with EACCES, but only while the store is being built; the fault is
  // cleared before the write is tried.
  calls.fault = FaultyCalls::Fault::openForRead;
  calls.faultErrno = EACCES;

  FileDefaults d(directory(), calls);
  calls.fault = FaultyCalls::Fault::none;

  // A file that exists but cannot be read is unavailable, not corrupt. Writes are refused, so the
  // file is never replaced by an empty store and is not set aside.
  EXPECT_EQ(d.loadState(), DefaultsLoadState::unavailable);
  EXPECT_FALSE(d.setBool("jix.flag", true));
  EXPECT_FALSE(d.getBool("jix.flag").has_value());
  EXPECT_EQ(slurp(file()), R"({"format":1,"values":{}})");
  EXPECT_EQ(names(), std::vector<std::string>{"defaults.json"});
}

TEST_F(FileDefaultsTest, AFileOfANewerFormatIsLeftAlone) {
  // Format 2 is newer than this store reads. The file stays byte for byte and writes are refused,
  // so values of unknown types are not lost.
  const std::string newer = R"({"format":2,"values":{"k":{"type":"colour","value":"red"}}})";
  writeFile(newer);

  FileDefaults d(directory());

  EXPECT_EQ(d.loadState(), DefaultsLoadState::unavailable);
  EXPECT_FALSE(d.setBool("jix.flag", true));
  EXPECT_EQ(slurp(file()), newer);
  EXPECT_EQ(names(), std::vector<std::string>{"defaults.json"});
}

// The configuration folder is the user's choice; it often lives behind a link (dotfile managers).
TEST_F(FileDefaultsTest, ALinkedConfigurationDirectoryIsFollowed) {
  fs::create_directories(temp_.path() / "real");
  fs::create_directories(temp_.path() / "config");
  // The jix directory is itself a link to real. The store follows it and writes inside real.
  fs::create_directory_symlink(temp_.path() / "real", directory());

  FileDefaults d(directory());

  EXPECT_EQ(d.loadState(), DefaultsLoadState::absent);
  EXPECT_TRUE(d.setBool("jix.flag", true));
  EXPECT_FALSE(fs::is_empty(temp_.path() / "real"));
}

TEST(FileDefaultsLocation, FollowsTheBaseDirectoryRules) {
  struct Row {
    const char* name;
    const char* xdgConfigHome;
    const char* home;
    std::optional<fs::path> expected;
  };
  // An absolute XDG value wins and gets jix appended. An unset, empty or relative one falls back
  // to .config/jix under the home directory. With no home, or a relative one, there is no
  // directory.
  const Row rows[] = {
      {"xdg wins", "/x/config", "/home/u", fs::path("/x/config/jix")},
      {"xdg unset", nullptr, "/home/u", fs::path("/home/u/.config/jix")},
      {"xdg empty", "", "/home/u", fs::path("/home/u/.config/jix")},
      {"xdg relative is ignored", "config", "/home/u", fs::path("/home/u/.config/jix")},
      {"no home", nullptr, nullptr, std::nullopt},
      {"relative home", nullptr, "home/u", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FileDefaults::standardDirectory(row.xdgConfigHome, row.home), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace jix::platform
