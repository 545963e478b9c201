/*
 * Tests the file primitives used by the stores: atomic replaceFile through a temporary file and a
 * rename, owner-only modes for created and taken-over entries, directory opening and creation
 * under a base descriptor without following links, bounded readFile, FileLock, helpers for callers
 * that hold their own descriptors, moveAside, listing, and sweeping stale temporaries. FilesTest
 * opens the temp directory as dir_, and most calls resolve names relative to it. Faults are
 * injected by passing a SystemCalls subclass in place of the default calls: FaultyCalls, or the
 * local classes that override single calls.
 */
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/faulty_system_calls.hpp"
#include "support/temp_dir.hpp"

namespace jix::platform {
namespace {

namespace fs = std::filesystem;
using test::FaultyCalls;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Uses lstat so that a link reports its own mode, not its target's. The 07777 mask keeps the
// permission and special bits and drops the file-type bits.
mode_t permissionsOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// Sets the process umask for a scope and restores the previous one on destruction. Copying is
// deleted so the restore happens exactly once.
class UmaskGuard {
 public:
  explicit UmaskGuard(mode_t mask) : previous_(::umask(mask)) {}
  ~UmaskGuard() { ::umask(previous_); }
  UmaskGuard(const UmaskGuard&) = delete;
  UmaskGuard& operator=(const UmaskGuard&) = delete;

 private:
  mode_t previous_;
};

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The existing temp directory must open, otherwise the test stops before it uses dir_.
    DirectoryResult opened = openRootDirectory(temp_.path().string(), CreateMissing::no);
    ASSERT_TRUE(opened.ok()) << opened.error.describe();
    dir_ = std::move(opened.directory);
  }

  [[nodiscard]] fs::path at(const std::string& name) const { return temp_.path() / name; }
  // Lists dir_ through the code under test, which returns names sorted, as ListsNamesSorted
  // checks.
  [[nodiscard]] std::vector<std::string> names() const { return listNames(dir_).names; }

  test::TempDir temp_;
  UniqueFd dir_;
};

// --- atomic replace ---

struct ReplaceFailureCase {
  const char* name;
  FaultyCalls::Fault fault;
  bool targetReplaced;  // only a failure after the rename leaves the new content in place
};

class ReplaceFailure : public FilesTest, public ::testing::WithParamInterface<ReplaceFailureCase> {};

TEST_P(ReplaceFailure, ReportsFailureRemovesTemporaryFileAndKeepsTargetWhole) {
  spit(at("state.json"), "old content");
  FaultyCalls calls;
  calls.fault = GetParam().fault;

  const FileStatus status = replaceFile(dir_, "state.json", "new content", std::nullopt, calls);

  // Whatever step fails, the failure is reported with a reason, the temporary is gone, and
  // state.json holds one whole version, never a mix.
  ASSERT_FALSE(status.ok());
  EXPECT_FALSE(status.error().reason.empty());
  EXPECT_EQ(names(), std::vector<std::string>{"state.json"});
  EXPECT_EQ(slurp(at("state.json")), GetParam().targetReplaced ? "new content" : "old content");
}

// One case per injected fault. Only DirectoryFsync leaves the new content, because it fails after
// the rename has already happened.
INSTANTIATE_TEST_SUITE_P(
    EachStep, ReplaceFailure,
    ::testing::Values(ReplaceFailureCase{"RandomName", FaultyCalls::Fault::random, false},
                      ReplaceFailureCase{"CreateTemporary", FaultyCalls::Fault::createTemporary, false},
                      ReplaceFailureCase{"SetMode", FaultyCalls::Fault::setMode, false},
                      ReplaceFailureCase{"Write", FaultyCalls::Fault::write, false},
                      ReplaceFailureCase{"WriteWithoutProgress", FaultyCalls::Fault::writeNoProgress, false},
                      ReplaceFailureCase{"FileFsync", FaultyCalls::Fault::fileFsync, false},
                      ReplaceFailureCase{"Rename", FaultyCalls::Fault::rename, false},
                      ReplaceFailureCase{"DirectoryFsync", FaultyCalls::Fault::directoryFsync, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, ReplaceFinishesShortAndInterruptedWrites) {
  spit(at("state.json"), "old");
  FaultyCalls calls;
  // With one-byte writes and the first write interrupted, replaceFile has to keep writing until
  // every byte is out.
  calls.oneByteWrites = true;
  calls.interruptFirstWrite = true;
  const std::string content = "{\"a\":1,\"b\":[1,2,3]}";

  ASSERT_TRUE(replaceFile(dir_, "state.json", content, std::nullopt, calls).ok());

  EXPECT_EQ(slurp(at("state.json")), content);
  EXPECT_EQ(names(), std::vector<std::string>{"state.json"});
}

TEST_F(FilesTest, ReplaceCreatesAMissingFileAndWritesEmptyContent) {
  ASSERT_TRUE(replaceFile(dir_, "a.json", "x").ok());
  // Empty content is valid and still creates the file.
  ASSERT_TRUE(replaceFile(dir_, "b.json", "").ok());
  EXPECT_EQ(slurp(at("a.json")), "x");
  EXPECT_EQ(slurp(at("b.json")), "");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.json", "b.json"}));
}

TEST_F(FilesTest, ReplaceChecksTheSizeCapBeforeWriting) {
  spit(at("state.json"), "old");
  // The cap is inclusive: 5 bytes under a cap of 5 are written, while 6 bytes fail with EFBIG and
  // leave the old content and no temporary.
  EXPECT_TRUE(replaceFile(dir_, "state.json", "12345", 5).ok());
  const FileStatus status = replaceFile(dir_, "state.json", "123456", 5);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().code, EFBIG);
  EXPECT_EQ(slurp(at("state.json")), "12345");
  EXPECT_EQ(names(), std::vector<std::string>{"state.json"});
}

TEST_F(FilesTest, ReplaceRefusesALinkInPlaceOfTheTargetAndLeavesItsTargetAlone) {
  spit(at("elsewhere"), "precious");
  fs::create_symlink(at("elsewhere"), at("state.json"));

  // The replace is refused; the link stays a link and its target keeps its bytes.
  EXPECT_FALSE(replaceFile(dir_, "state.json", "new").ok());

  EXPECT_TRUE(fs::is_symlink(at("state.json")));
  EXPECT_EQ(slurp(at("elsewhere")), "precious");
  EXPECT_EQ(names(), (std::vector<std::string>{"elsewhere", "state.json"}));
}

TEST_F(FilesTest, ReplaceRefusesADirectoryInPlaceOfTheTarget) {
  fs::create_directory(at("state.json"));
  EXPECT_FALSE(replaceFile(dir_, "state.json", "new").ok());
  EXPECT_TRUE(fs::is_directory(at("state.json")));
}

// --- modes ---

class CreatedModes : public FilesTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(CreatedModes, DirectoriesAre0700AndFilesAre0600WhateverTheUmask) {
  // Umask 0, 022 and 077 must each give exactly 0700 for directories and 0600 for files.
  const UmaskGuard guard(GetParam());

  // One call creates both members and members/abc.
  ASSERT_TRUE(openDirectory(dir_, "members/abc", CreateMissing::yes).ok());
  ASSERT_TRUE(replaceFile(dir_, "data.json", "{}").ok());
  // The lock file is created by tryAcquire and must be 0600 as well.
  const FileLock lock = FileLock::tryAcquire(dir_, "lock");
  ASSERT_TRUE(lock.held());

  EXPECT_EQ(permissionsOf(at("members")), 0700u);
  EXPECT_EQ(permissionsOf(at("members/abc")), 0700u);
  EXPECT_EQ(permissionsOf(at("data.json")), 0600u);
  EXPECT_EQ(permissionsOf(at("lock")), 0600u);
}

INSTANTIATE_TEST_SUITE_P(Umasks, CreatedModes, ::testing::Values(mode_t{0}, mode_t{022}, mode_t{077}));

// --- owner-only modes of what a store takes over ---

// Says every entry belongs to another user, and counts the mode changes asked for.
class ForeignOwnerCalls : public SystemCalls {
 public:
  // Counts fchmod calls, so a test can show that no mode change was attempted.
  int modeChanges = 0;

  // Reports the owner as one above the effective user id. Every entry then looks foreign while the
  // rest of the stat data stays real.
  int fstat(int fd, struct stat* status) override {
    const int result = SystemCalls::fstat(fd, status);
    if (result == 0) {
      status->st_uid = ::geteuid() + 1;
    }
    return result;
  }
  int fchmod(int fd, mode_t mode) override {
    ++modeChanges;
    return SystemCalls::fchmod(fd, mode);
  }
};

TEST_F(FilesTest, WhatIsTakenOverIsMadeOwnerOnlyWhateverModeItWasFoundIn) {
  // Open to others in every way, already owner-only, closed even to the owner, with special bits.
  const mode_t modes[] = {0755, 0777, 0711, 0700, 0600, 0500, 0400, 01777, 04755};
  for (const mode_t found : modes) {
    SCOPED_TRACE(found);
    const fs::path directory = at("folder");
    fs::create_directory(directory);
    spit(at("file"), "kept");
    ASSERT_EQ(::chmod(directory.c_str(), found), 0);
    ASSERT_EQ(::chmod(at("file").c_str(), found), 0);

    // openOwnerOnlyDirectory takes a path, while restrictToOwner takes a name under dir_. Each
    // must reset whatever it finds to exactly 0700 or 0600.
    const DirectoryResult opened = openOwnerOnlyDirectory(directory.string());
    ASSERT_TRUE(opened.ok()) << opened.error.describe();
    const FileStatus file = restrictToOwner(dir_, "file", CreateMissing::no);
    ASSERT_TRUE(file.ok()) << file.error().describe();

    EXPECT_EQ(permissionsOf(directory), 0700u);
    EXPECT_EQ(permissionsOf(at("file")), 0600u);
    // Changing the mode never touches the content.
    EXPECT_EQ(slurp(at("file")), "kept");
    // The directory is removed so the next mode starts fresh. The file is now 0600, so spit can
    // overwrite it in the next round.
    fs::remove(directory);
  }
}

class MissingEntryModes : public FilesTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(MissingEntryModes, AMissingEntryIsLeftMissingOrMadeEmptyAndOwnerOnly) {
  const UmaskGuard guard(GetParam());

  // With CreateMissing::no an absent name succeeds and nothing is created.
  ASSERT_TRUE(restrictToOwner(dir_, "absent", CreateMissing::no).ok());
  EXPECT_FALSE(fs::exists(at("absent")));

  // With CreateMissing::yes it becomes an empty file with mode 0600.
  ASSERT_TRUE(restrictToOwner(dir_, "made", CreateMissing::yes).ok());
  EXPECT_EQ(permissionsOf(at("made")), 0600u);
  EXPECT_EQ(fs::file_size(at("made")), 0u);

  // The missing path a/b is created level by level, each level 0700.
  const DirectoryResult created = openOwnerOnlyDirectory(at("a/b").string());
  ASSERT_TRUE(created.ok()) << created.error.describe();
  EXPECT_EQ(permissionsOf(at("a")), 0700u);
  EXPECT_EQ(permissionsOf(at("a/b")), 0700u);
}

INSTANTIATE_TEST_SUITE_P(Umasks, MissingEntryModes, ::testing::Values(mode_t{0}, mode_t{022}, mode_t{077}));

TEST_F(FilesTest, NoModeIsSetThroughALinkOrOnWhatIsNeitherADirectoryNorAFile) {
  fs::create_directory(at("elsewhere"));
  ASSERT_EQ(::chmod(at("elsewhere").c_str(), 0755), 0);
  fs::create_directory_symlink(at("elsewhere"), at("linked-folder"));
  spit(at("target"), "x");
  ASSERT_EQ(::chmod(at("target").c_str(), 0644), 0);
  fs::create_symlink(at("target"), at("linked-file"));
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0644), 0);

  // Both links are refused, and the FIFO is refused because of its type.
  EXPECT_FALSE(openOwnerOnlyDirectory(at("linked-folder").string()).ok());
  EXPECT_FALSE(restrictToOwner(dir_, "linked-file", CreateMissing::yes).ok());
  const FileStatus fifo = restrictToOwner(dir_, "fifo", CreateMissing::no);
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.error().reason, "not a directory or a regular file");

  // The targets of the links keep their modes, so no mode was changed through a link.
  EXPECT_EQ(permissionsOf(at("elsewhere")), 0755u);
  EXPECT_EQ(permissionsOf(at("target")), 0644u);
  EXPECT_TRUE(fs::is_symlink(at("linked-file")));
  EXPECT_EQ(permissionsOf(at("fifo")), 0644u);
}

TEST_F(FilesTest, AnotherUsersEntryIsRefusedAndLeftAsItWas) {
  fs::create_directory(at("theirs"));
  ASSERT_EQ(::chmod(at("theirs").c_str(), 0755), 0);
  spit(at("their-file"), "x");
  ASSERT_EQ(::chmod(at("their-file").c_str(), 0644), 0);
  ForeignOwnerCalls calls;

  const DirectoryResult folder = openOwnerOnlyDirectory(at("theirs").string(), calls);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error.reason, "belongs to another user");
  const FileStatus file = restrictToOwner(dir_, "their-file", CreateMissing::no, calls);
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error().reason, "belongs to another user");

  // No fchmod was even attempted, and both modes are unchanged.
  EXPECT_EQ(calls.modeChanges, 0);
  EXPECT_EQ(permissionsOf(at("theirs")), 0755u);
  EXPECT_EQ(permissionsOf(at("their-file")), 0644u);
}

TEST_F(FilesTest, AFailedModeChangeIsReported) {
  spit(at("file"), "x");
  ASSERT_EQ(::chmod(at("file").c_str(), 0644), 0);
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::setMode;
  const FileStatus status = restrictToOwner(dir_, "file", CreateMissing::no, calls);
  ASSERT_FALSE(status.ok());
  // The injected mode failure is reported with the code EIO.
  EXPECT_EQ(status.error().code, EIO);
}

// --- directories ---

TEST_F(FilesTest, OpensExistingDirectoriesAndCreatesOnlyWhenAsked) {
  // Without CreateMissing::yes a missing path fails and nothing is created, not even its first
  // level.
  EXPECT_FALSE(openDirectory(dir_, "a/b", CreateMissing::no).ok());
  EXPECT_FALSE(fs::exists(at("a")));

  DirectoryResult created = openDirectory(dir_, "a/b", CreateMissing::yes);
  ASSERT_TRUE(created.ok()) << created.error.describe();
  // The returned descriptor serves as a base for further calls, so f lands in a/b.
  ASSERT_TRUE(replaceFile(created.directory, "f", "1").ok());
  EXPECT_EQ(slurp(at("a/b/f")), "1");

  EXPECT_TRUE(openDirectory(dir_, "a/b", CreateMissing::no).ok());
}

TEST_F(FilesTest, RefusesALinkedDirectoryComponentWithoutCreatingAnythingBehindIt) {
  fs::create_directory(at("real"));
  fs::create_directory_symlink(at("real"), at("a"));

  // a is a link to real. The walk refuses it rather than creating b inside real.
  const DirectoryResult opened = openDirectory(dir_, "a/b", CreateMissing::yes);

  EXPECT_FALSE(opened.ok());
  EXPECT_TRUE(fs::is_empty(at("real")));
  // Even opening the link on its own is refused.
  EXPECT_FALSE(openDirectory(dir_, "a", CreateMissing::no).ok());
}

TEST_F(FilesTest, RefusesAFileWhereADirectoryIsExpected) {
  spit(at("a"), "file");
  // A file named a is refused both as the directory itself and as a step on the way to a/b.
  EXPECT_FALSE(openDirectory(dir_, "a", CreateMissing::yes).ok());
  EXPECT_FALSE(openDirectory(dir_, "a/b", CreateMissing::yes).ok());
}

TEST_F(FilesTest, RefusesPathsThatCouldLeaveTheBaseDirectory) {
  fs::create_directory(at("a"));
  // Refused: empty paths, . and .. components anywhere, absolute paths, empty components from a
  // doubled or trailing slash, and an embedded NUL byte. Afterwards a is still the only entry, so
  // nothing was created.
  const std::vector<std::string> paths = {
      "", ".", "..", "a/..", "a/../a", "../a", "/a", "a//a", "a/", std::string("a\0b", 3),
  };
  for (const std::string& path : paths) {
    EXPECT_FALSE(openDirectory(dir_, path, CreateMissing::yes).ok()) << path;
  }
  EXPECT_EQ(names(), std::vector<std::string>{"a"});
}

TEST_F(FilesTest, RootDirectoryMustBeAbsoluteAndPlain) {
  EXPECT_FALSE(openRootDirectory("relative/path", CreateMissing::yes).ok());
  // A .. component is refused before anything is created, so neither x nor y appears.
  EXPECT_FALSE(openRootDirectory(temp_.path().string() + "/x/../y", CreateMissing::yes).ok());
  EXPECT_FALSE(fs::exists(at("x")));
  EXPECT_FALSE(fs::exists(at("y")));

  // Unlike openDirectory, a root path may have doubled and trailing slashes, and missing levels
  // are created.
  const DirectoryResult nested = openRootDirectory(temp_.path().string() + "//x/y/", CreateMissing::yes);
  ASSERT_TRUE(nested.ok()) << nested.error.describe();
  EXPECT_TRUE(fs::is_directory(at("x/y")));
}

TEST_F(FilesTest, TrustedDirectoriesFollowLinksAndCreateWhatIsMissing) {
  fs::create_directory(at("real"));
  fs::create_directory_symlink(at("real"), at("home"));

  // openTrustedDirectory follows the home link and creates .config/jix inside real, while
  // openRootDirectory refuses the same link.
  const DirectoryResult linked = openTrustedDirectory(at("home").string() + "/.config/jix", CreateMissing::yes);
  ASSERT_TRUE(linked.ok()) << linked.error.describe();
  EXPECT_TRUE(fs::is_directory(at("real/.config/jix")));
  EXPECT_FALSE(openRootDirectory(at("home").string(), CreateMissing::no).ok());

  // A trusted directory still needs an absolute path without .., and a target that exists unless
  // creation is asked for.
  EXPECT_FALSE(openTrustedDirectory("relative", CreateMissing::yes).ok());
  EXPECT_FALSE(openTrustedDirectory(at("real").string() + "/../x", CreateMissing::yes).ok());
  EXPECT_FALSE(openTrustedDirectory(at("absent").string(), CreateMissing::no).ok());
}

TEST_F(FilesTest, SingleNamesMustBePlain) {
  // Each bad name fails as a name, as a replace target and as a read, and nothing is created.
  for (const char* name : {"", ".", "..", "a/b", "/etc"}) {
    EXPECT_FALSE(isPlainName(name)) << name;
    EXPECT_FALSE(replaceFile(dir_, name, "x").ok()) << name;
    EXPECT_EQ(readFile(dir_, name, 10).status, ReadStatus::error) << name;
  }
  EXPECT_FALSE(isPlainName(std::string_view("a\0b", 3)));
  // A leading dot on its own is allowed.
  EXPECT_TRUE(isPlainName(".hidden"));
  EXPECT_TRUE(names().empty());
}

// --- bounded read ---

TEST_F(FilesTest, ReadsAFileUpToExactlyTheCap) {
  spit(at("f"), "12345");
  const ReadResult read = readFile(dir_, "f", 5);
  ASSERT_EQ(read.status, ReadStatus::ok) << read.error.describe();
  EXPECT_EQ(read.bytes, "12345");

  // The cap is inclusive: 5 bytes under a cap of 5 read fine, while a cap of 4 reports tooLarge
  // and returns no bytes.
  const ReadResult over = readFile(dir_, "f", 4);
  EXPECT_EQ(over.status, ReadStatus::tooLarge);
  EXPECT_TRUE(over.bytes.empty());
}

TEST_F(FilesTest, TellsAMissingFileFromAnUnreadableOne) {
  EXPECT_EQ(readFile(dir_, "absent", 100).status, ReadStatus::missing);

  spit(at("present"), "x");
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::openForRead;
  calls.faultErrno = EACCES;
  // A permission failure is an error carrying EACCES, kept apart from the missing status.
  const ReadResult denied = readFile(dir_, "present", 100, calls);
  EXPECT_EQ(denied.status, ReadStatus::error);
  EXPECT_EQ(denied.error.code, EACCES);
}

TEST_F(FilesTest, RefusesToReadAnythingButAPlainSingleLinkedFile) {
  spit(at("real"), "secret");
  fs::create_symlink(at("real"), at("link"));
  fs::create_hard_link(at("real"), at("hard"));
  fs::create_directory(at("dir"));
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);

  // real is refused too, because the hard link gave it a second name. Only a regular file with a
  // single link, reached without following a symbolic link, is read.
  for (const char* name : {"link", "hard", "real", "dir", "fifo"}) {
    const ReadResult read = readFile(dir_, name, 100);
    EXPECT_EQ(read.status, ReadStatus::error) << name;
    EXPECT_TRUE(read.bytes.empty()) << name;
  }
}

TEST_F(FilesTest, AFileThatChangesSizeWhileReadIsAnError) {
  spit(at("f"), "0123456789");
  // Whether the file shrinks during the read or stat under-reports its size, the mismatch is an
  // error and no partial bytes are returned.
  for (const auto fault : {FaultyCalls::Fault::readShrinks, FaultyCalls::Fault::statUnderreports}) {
    FaultyCalls calls;
    calls.fault = fault;
    const ReadResult read = readFile(dir_, "f", 100, calls);
    EXPECT_EQ(read.status, ReadStatus::error);
    EXPECT_TRUE(read.bytes.empty());
  }
}

// --- locks ---

TEST_F(FilesTest, ASecondLockOnTheSameFileIsBusyUntilTheFirstIsReleased) {
  FileLock first = FileLock::tryAcquire(dir_, "store.lock");
  ASSERT_EQ(first.result(), LockResult::acquired) << first.error().describe();

  // A second acquire from the same process is busy, so the lock conflicts between two opens of the
  // file, not only between processes.
  const FileLock second = FileLock::tryAcquire(dir_, "store.lock");
  EXPECT_EQ(second.result(), LockResult::busy);
  EXPECT_FALSE(second.held());

  // After release the same name can be acquired again.
  first.release();
  EXPECT_FALSE(first.held());
  const FileLock third = FileLock::tryAcquire(dir_, "store.lock");
  EXPECT_TRUE(third.held());
}

TEST_F(FilesTest, ALockIsReleasedWhenItsOwnerGoesAway) {
  {
    const FileLock scoped = FileLock::tryAcquire(dir_, "store.lock");
    ASSERT_TRUE(scoped.held());
  }
  EXPECT_TRUE(FileLock::tryAcquire(dir_, "store.lock").held());
  // Releasing leaves the lock file in place; only the lock goes away.
  EXPECT_TRUE(fs::exists(at("store.lock")));
}

TEST_F(FilesTest, RefusesToLockThroughALink) {
  spit(at("elsewhere"), "");
  fs::create_symlink(at("elsewhere"), at("store.lock"));
  const FileLock lock = FileLock::tryAcquire(dir_, "store.lock");
  EXPECT_EQ(lock.result(), LockResult::failed);
  // A link in place of the lock file is refused with ELOOP.
  EXPECT_EQ(lock.error().code, ELOOP);
}

// --- seam helpers for callers that hold their own descriptors ---

// Counts flock and fsync calls and can interrupt the first flock, as a signal would.
class CountingCalls : public SystemCalls {
 public:
  // The number of flock calls that still fail with EINTR before real calls resume.
  int interruptFlocks = 0;
  std::vector<int> flockOperations;
  std::vector<int> syncedDescriptors;

  int flock(int fd, int operation) override {
    flockOperations.push_back(operation);
    if (interruptFlocks > 0) {
      --interruptFlocks;
      errno = EINTR;
      return -1;
    }
    return SystemCalls::flock(fd, operation);
  }
  // Records each descriptor passed to fsync, so tests can count directory flushes.
  int fsync(int fd) override {
    syncedDescriptors.push_back(fd);
    return SystemCalls::fsync(fd);
  }
};

// Opens or creates the file read-write with mode 0600 and close-on-exec. Each call makes a
// separate open file description, which flock treats as a separate holder.
UniqueFd openLockFile(const fs::path& path) {
  return UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
}

TEST_F(FilesTest, AnExclusiveLockIsBusyForASecondDescriptionAndNeverWaits) {
  const UniqueFd first = openLockFile(at("l"));
  const UniqueFd second = openLockFile(at("l"));
  CountingCalls calls;
  calls.interruptFlocks = 1;
  // The one interrupted try falls on first, which is retried and acquires the lock.
  ASSERT_EQ(lockExclusiveNonBlocking(first, nullptr, calls), LockResult::acquired);
  FileError error;
  EXPECT_EQ(lockExclusiveNonBlocking(second, &error, calls), LockResult::busy);
  // A busy result fills the optional error with EWOULDBLOCK; the first call passed nullptr because
  // it needed no error.
  EXPECT_EQ(error.code, EWOULDBLOCK);
  // The interrupted first try was asked again, and every try carried LOCK_NB.
  ASSERT_EQ(calls.flockOperations.size(), 3U);
  for (const int operation : calls.flockOperations) {
    EXPECT_EQ(operation, LOCK_EX | LOCK_NB);
  }
  // An empty UniqueFd fails outright.
  EXPECT_EQ(lockExclusiveNonBlocking(UniqueFd(), &error, calls), LockResult::failed);
}

TEST_F(FilesTest, OpensADirectoryByPathButNotThroughALinkInItsLastComponent) {
  fs::create_directory(at("real"));
  fs::create_directory_symlink(at("real"), at("link"));
  spit(at("file"), "x");
  EXPECT_TRUE(openDirectoryNoFollow(at("real").string()).ok());
  const DirectoryResult link = openDirectoryNoFollow(at("link").string());
  EXPECT_FALSE(link.ok());
  // Linux answers ENOTDIR when O_DIRECTORY meets the unfollowed link, ELOOP elsewhere.
  EXPECT_TRUE(link.error.code == ENOTDIR || link.error.code == ELOOP) << link.error.code;
  // A regular file gives ENOTDIR, a missing path gives ENOENT, and a relative path is refused.
  EXPECT_EQ(openDirectoryNoFollow(at("file").string()).error.code, ENOTDIR);
  EXPECT_EQ(openDirectoryNoFollow(at("missing").string()).error.code, ENOENT);
  EXPECT_FALSE(openDirectoryNoFollow("relative/path").ok());
}

TEST_F(FilesTest, CreatesMissingDirectoriesPrivateAndFlushesTheParentOfEachNewOne) {
  const UmaskGuard umask(0);
  CountingCalls calls;
  ASSERT_TRUE(createDirectories(at("a/b/c").string(), calls).ok());
  EXPECT_EQ(permissionsOf(at("a")), 0700U);
  EXPECT_EQ(permissionsOf(at("a/b/c")), 0700U);
  // One flush per created directory: temp/, a/ and b/ received new entries.
  EXPECT_EQ(calls.syncedDescriptors.size(), 3U);

  calls.syncedDescriptors.clear();
  // A second call finds every level already present and flushes nothing.
  ASSERT_TRUE(createDirectories(at("a/b/c").string(), calls).ok());
  EXPECT_TRUE(calls.syncedDescriptors.empty());

  spit(at("plain"), "x");
  // A file in the way fails the call.
  EXPECT_FALSE(createDirectories(at("plain/d").string(), calls).ok());
}

TEST_F(FilesTest, ADirectoryFlushFailureIsReported) {
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::directoryFsync;
  const FileStatus status = syncDirectory(dir_, calls);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().code, EIO);
  // Without the fault the same directory syncs fine.
  EXPECT_TRUE(syncDirectory(dir_).ok());
}

TEST_F(FilesTest, ARandomUuidComesFromTheSeamAndIsRefusedWithoutRandomBytes) {
  const std::optional<Uuid> uuid = randomUuid();
  ASSERT_TRUE(uuid.has_value());
  EXPECT_EQ(uuid->version(), 4);
  EXPECT_TRUE(uuid->isRfc4122Variant());
  // Two draws differ.
  EXPECT_NE(uuid, randomUuid());
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::random;
  // Without random bytes no UUID is returned at all.
  EXPECT_FALSE(randomUuid(calls).has_value());
}

// --- removal, aside, listing ---

TEST_F(FilesTest, RemovesAFileAndTreatsAMissingOneAsRemoved) {
  spit(at("f"), "x");
  EXPECT_TRUE(removeFile(dir_, "f").ok());
  EXPECT_FALSE(fs::exists(at("f")));
  // A second removal of the same name still succeeds.
  EXPECT_TRUE(removeFile(dir_, "f").ok());
  // Names are checked here as well, so .. fails.
  EXPECT_FALSE(removeFile(dir_, "..").ok());
}

TEST_F(FilesTest, MovesAFileAsideUnderAFreshName) {
  spit(at("data.json"), "broken");
  std::string first;
  std::string second;
  ASSERT_TRUE(moveAside(dir_, "data.json", "corrupt", &first).ok());
  spit(at("data.json"), "broken again");
  ASSERT_TRUE(moveAside(dir_, "data.json", "corrupt", &second).ok());

  // Both aside names start with data.json.corrupt- followed by a fresh part, so the second move
  // never overwrites the first.
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind("data.json.corrupt-", 0), 0u);
  EXPECT_EQ(slurp(at(first)), "broken");
  EXPECT_EQ(slurp(at(second)), "broken again");
  EXPECT_FALSE(fs::exists(at("data.json")));
}

TEST_F(FilesTest, MovesNothingAsideWithoutRandomBytesForTheName) {
  spit(at("data.json"), "broken");
  FaultyCalls calls;
  calls.fault = FaultyCalls::Fault::random;
  std::string aside;

  const FileStatus status = moveAside(dir_, "data.json", "corrupt", &aside, calls);

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().code, EIO);
  // No name was made, so aside stays empty and data.json stays where it was.
  EXPECT_TRUE(aside.empty());
  EXPECT_EQ(names(), std::vector<std::string>{"data.json"});
}

TEST_F(FilesTest, ListsNamesSorted) {
  spit(at("b"), "");
  spit(at("a"), "");
  fs::create_directory(at("c"));
  // A directory is listed alongside the files, all sorted by name.
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
}

// --- stale temporaries ---

// A write killed before it could clean up: the rename fails and so does the removal that follows,
// so the temporary file of the real write path stays behind.
class KilledWriteCalls : public FaultyCalls {
 public:
  // The rename always fails and every unlinkat fails with EIO, so the replace cannot remove its
  // temporary.
  KilledWriteCalls() { fault = Fault::rename; }
  int unlinkat(int, const char*, int) override {
    errno = EIO;
    return -1;
  }
};

// Returns the real-time clock shifted by the given number of seconds; a negative count gives a
// time in the past.
struct timespec secondsFromNow(time_t seconds) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec += seconds;
  return now;
}

TEST_F(FilesTest, SweepRemovesOnlyTemporariesOlderThanTheCutOff) {
  KilledWriteCalls killed;
  spit(at("history.json"), "kept");
  ASSERT_FALSE(replaceFile(dir_, "history.json", "lost", std::nullopt, killed).ok());
  // The leftover's name starts with a dot, the target's name and .tmp-, followed by a generated
  // part.
  ASSERT_EQ(names().size(), 2u) << "the killed write left its temporary file";
  const std::string leftover = names().front();
  ASSERT_EQ(leftover.rfind(".history.json.tmp-", 0), 0u) << leftover;

  // Names that only look alike, and what is not a plain file, are never touched.
  spit(at(".history.json.tmp-zz"), "");
  spit(at("history.json.tmp-ab"), "");
  spit(at(".tmp-ab"), "");
  fs::create_directory(at(".folder.tmp-ab"));
  fs::create_symlink(at("history.json"), at(".link.tmp-ab"));

  // With no cut-off given, a temporary made after this process started is kept.
  EXPECT_TRUE(sweepStaleTemporaries(dir_).ok());
  EXPECT_TRUE(fs::exists(at(leftover))) << "written by this process: it may still be in use";
  EXPECT_TRUE(sweepStaleTemporaries(dir_, secondsFromNow(-3'600)).ok());
  EXPECT_TRUE(fs::exists(at(leftover))) << "younger than the cut-off";

  // A cut-off a minute ahead removes the leftover. Among the look-alikes even .history.json.tmp-zz
  // survives, so the part after tmp- must match the form the writer produces, not just any text.
  EXPECT_TRUE(sweepStaleTemporaries(dir_, secondsFromNow(60)).ok());
  EXPECT_EQ(names(), (std::vector<std::string>{".folder.tmp-ab", ".history.json.tmp-zz", ".link.tmp-ab", ".tmp-ab",
                                               "history.json", "history.json.tmp-ab"}));
  EXPECT_EQ(slurp(at("history.json")), "kept");
}

TEST_F(FilesTest, SweepRemovesTemporariesFromBeforeTheProcessStarted) {
  spit(at(".rounds.json.tmp-0123456789abcdef"), "half");
  const struct timespec hourAgo = secondsFromNow(-3'600);
  const struct timespec times[2] = {hourAgo, hourAgo};
  // The times are set an hour back without following links, so the file is older than the process
  // and the default sweep removes it.
  ASSERT_EQ(::utimensat(AT_FDCWD, at(".rounds.json.tmp-0123456789abcdef").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_TRUE(sweepStaleTemporaries(dir_).ok());
  EXPECT_TRUE(names().empty());
}

TEST_F(FilesTest, ASweepOfSomeFilesLeavesTheTemporariesOfOthersAlone) {
  const struct timespec hourAgo = secondsFromNow(-3'600);
  const struct timespec times[2] = {hourAgo, hourAgo};
  for (const char* name : {".rounds.json.tmp-0123456789abcdef", ".ledger.json.tmp-0123456789abcdef",
                           ".rounds.json.tmp-zz", "rounds.json"}) {
    spit(at(name), "half");
    ASSERT_EQ(::utimensat(AT_FDCWD, at(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  std::vector<std::string> asked;
  // The predicate is asked only about files whose temporaries are well formed, ledger.json and
  // rounds.json, and only the temporary it approves is removed.
  EXPECT_TRUE(sweepStaleTemporariesOf(dir_, [&asked](std::string_view file) {
                asked.emplace_back(file);
                return file == "rounds.json";
              }).ok());
  EXPECT_EQ(asked, (std::vector<std::string>{"ledger.json", "rounds.json"})) << "asked about temporaries only";
  EXPECT_EQ(names(),
            (std::vector<std::string>{".ledger.json.tmp-0123456789abcdef", ".rounds.json.tmp-zz", "rounds.json"}));
}

TEST(UniqueFd, ClosesOnDestructionAndMovesOwnership) {
  int raw = -1;
  {
    UniqueFd first(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    raw = first.get();
    ASSERT_GE(raw, 0);
    UniqueFd second = std::move(first);
    EXPECT_FALSE(first.valid());  // NOLINT(bugprone-use-after-move): checking the moved-from state
    EXPECT_EQ(second.get(), raw);
  }
  // Once the scope ends the raw descriptor is closed and fcntl fails with EBADF; second closed it,
  // since the moved-from first no longer held it.
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace jix::platform
