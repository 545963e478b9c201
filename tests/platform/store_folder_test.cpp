/*
 * Tests StoreFolder, which keeps a private directory under a base path, guards it with a flock on
 * a named lock file, and reads and replaces files in it up to a size cap. All system calls go
 * through FaultyCalls, so LockFaultCalls can make flock fail outright, and the tests tell that io
 * error apart from the busy error seen when another descriptor holds the lock. The lock is taken
 * for one body with withLock, kept from attach until detach, or scoped with a Hold; other threads
 * of the same object wait for it rather than see busy. Stale temporaries are swept once per chosen
 * location, and an owner filter with its own lock name confines both sweep and lock to that owner.
 */
#include "platform/store_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/faulty_system_calls.hpp"
#include "support/temp_dir.hpp"

namespace jix::platform {
namespace {

namespace fs = std::filesystem;
using test::FaultyCalls;

// Reads and replacements here are limited to 16 bytes.
constexpr std::size_t kCap = 16;
constexpr std::string_view kLock = ".store.lock";

// The faulty calls, with flock made to fail as a broken file system would (not as a busy lock).
class LockFaultCalls : public FaultyCalls {
 public:
  // Off by default, so flock passes through to the real call.
  bool failLock = false;

  int flock(int fd, int operation) override {
    if (failLock) {
      // ENOLCK rather than EWOULDBLOCK, so the folder must report io, not busy.
      errno = ENOLCK;
      return -1;
    }
    return FaultyCalls::flock(fd, operation);
  }
};

class StoreFolderTest : public ::testing::Test {
 protected:
  // The folder sits at members/abc under the temporary directory and does not exist until a call
  // creates it.
  StoreFolderTest() { folder_.setLocation(StoreFolder::Location{temp_.path().string(), "members/abc"}); }

  // at("") names the folder itself.
  [[nodiscard]] fs::path at(std::string_view name) const { return temp_.path() / "members/abc" / name; }

  // Backdates the file by an hour so a sweep takes it as stale; AT_SYMLINK_NOFOLLOW sets the times
  // on the path itself.
  void plantStaleTemporary(std::string_view name) const {
    std::ofstream(at(name)) << "half";
    struct timespec hourAgo {};
    ::clock_gettime(CLOCK_REALTIME, &hourAgo);
    hourAgo.tv_sec -= 3'600;
    const struct timespec times[2] = {hourAgo, hourAgo};
    ASSERT_EQ(::utimensat(AT_FDCWD, at(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }

  // Holds the folder's lock through a descriptor of its own, as another process would.
  [[nodiscard]] int lockElsewhere() const {
    // A separate open file description, so its flock conflicts with the folder's own even inside
    // this process.
    const int fd = ::open(at(kLock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    // Non-blocking, so the test fails rather than hangs if the lock is already held.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    return fd;
  }

  test::TempDir temp_;
  LockFaultCalls calls_;
  // Declared after temp_ and calls_, so both are constructed before the folder that uses them.
  StoreFolder folder_{calls_, std::string(kLock), kCap};
};

TEST_F(StoreFolderTest, CreatesTheFolderAndRunsTheBodyWithTheLockHeld) {
  bool ran = false;
  // withLock returns an empty optional when the body ran, or the failure that stopped it.
  const auto refused = folder_.withLock([&](const UniqueFd& directory) {
    ran = true;
    EXPECT_TRUE(folder_.replace(directory, "state.json", "{}").ok());
    // A second description of the lock file is refused while the body runs.
    const int other = ::open(at(kLock).c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
  });
  EXPECT_FALSE(refused.has_value());
  EXPECT_TRUE(ran);
  struct stat status {};
  ASSERT_EQ(::stat(at("").c_str(), &status), 0);
  // The created folder is readable only by its owner.
  EXPECT_EQ(status.st_mode & 0777, 0700U);
  const int after = ::open(at(kLock).c_str(), O_RDWR | O_CLOEXEC);
  // The body's return released the lock, so a fresh description takes it at once.
  EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0) << "the lock goes with the body";
  ::close(after);
}

TEST_F(StoreFolderTest, TellsABusyLockFromOneThatCannotBeTaken) {
  // open creates the folder and lock file that lockElsewhere opens.
  ASSERT_TRUE(folder_.open().ok());
  const int other = lockElsewhere();
  bool ran = false;
  auto refused = folder_.withLock([&](const UniqueFd&) { ran = true; });
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->error, StoreFolderError::busy);
  ::close(other);

  // The body is skipped, and the failure carries the errno from flock.
  calls_.failLock = true;
  refused = folder_.withLock([&](const UniqueFd&) { ran = true; });
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->error, StoreFolderError::io);
  EXPECT_EQ(refused->detail.code, ENOLCK);
  EXPECT_FALSE(ran);

  // With no location chosen the answer is io, even with flock working again.
  folder_.setLocation(std::nullopt);
  calls_.failLock = false;
  refused = folder_.withLock([&](const UniqueFd&) { ran = true; });
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->error, StoreFolderError::io) << "no folder chosen";
  EXPECT_FALSE(ran);
}

TEST_F(StoreFolderTest, AnAttachedLockIsHeldUntilDetachedAndABusyOneIsAskedForAgain) {
  ASSERT_TRUE(folder_.open().ok());
  const int other = lockElsewhere();
  // A busy attach leaves the folder detached; once the other holder closes, attach succeeds and
  // stays attached.
  auto refused = folder_.attach();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->error, StoreFolderError::busy);
  EXPECT_FALSE(folder_.attached());
  ::close(other);

  EXPECT_FALSE(folder_.attach().has_value());
  EXPECT_TRUE(folder_.attached());
  // A second object over the same location takes its own description, so it is refused while the
  // first stays attached and succeeds once it detaches.
  StoreFolder second(calls_, std::string(kLock), kCap);
  second.setLocation(folder_.location());
  refused = second.attach();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->error, StoreFolderError::busy) << "one object of this process against another";

  folder_.detach();
  EXPECT_FALSE(folder_.attached());
  EXPECT_FALSE(second.attach().has_value());
}

TEST_F(StoreFolderTest, AttachingAFolderThatIsMissingWithoutCreatingItSaysSo) {
  const auto refused = folder_.attach(CreateMissing::no);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->error, StoreFolderError::io);
  EXPECT_EQ(refused->detail.code, ENOENT);
  EXPECT_FALSE(fs::exists(at("")));
}

TEST_F(StoreFolderTest, ASecondThreadWaitsForTheHolderInsteadOfFindingTheLockBusy) {
  // entered signals that the first thread holds the lock; release lets its body return.
  std::promise<void> entered;
  std::promise<void> release;
  std::thread first([&] {
    (void)folder_.withLock([&](const UniqueFd&) {
      entered.set_value();
      release.get_future().wait();
    });
  });
  entered.get_future().wait();
  // Asks for the lock from another thread while the first still holds it.
  auto second = std::async(std::launch::async, [&] { return folder_.withLock([](const UniqueFd&) {}); });
  // Time for the second to reach the lock; without the mutex it would come back busy meanwhile.
  (void)second.wait_for(std::chrono::milliseconds(50));
  release.set_value();
  first.join();
  // The second call waited and then succeeded, rather than coming back busy.
  EXPECT_FALSE(second.get().has_value());
}

TEST_F(StoreFolderTest, SweepsStaleTemporariesOncePerLocation) {
  ASSERT_TRUE(folder_.open().ok());
  plantStaleTemporary(".state.json.tmp-0123456789abcdef");
  folder_.sweepOnce();
  EXPECT_FALSE(fs::exists(at(".state.json.tmp-0123456789abcdef")));

  // A second stale file, differing only in its last digit, survives both a repeated sweepOnce and
  // an attach at the same location.
  plantStaleTemporary(".state.json.tmp-0123456789abcdee");
  folder_.sweepOnce();
  ASSERT_FALSE(folder_.attach().has_value());
  EXPECT_TRUE(fs::exists(at(".state.json.tmp-0123456789abcdee"))) << "swept already";

  // Choosing the same location again resets the sweep, so the next attach removes the file.
  folder_.setLocation(folder_.location());
  ASSERT_FALSE(folder_.attach().has_value());
  EXPECT_FALSE(fs::exists(at(".state.json.tmp-0123456789abcdee"))) << "the location was chosen again";
}

TEST_F(StoreFolderTest, ReadsAreBoundedByTheCap) {
  // open hands back the directory descriptor that replace and read work through.
  const auto opened = folder_.open();
  ASSERT_TRUE(opened.ok());
  ASSERT_TRUE(folder_.replace(opened.directory, "exact", std::string(kCap, 'x')).ok());
  // Written directly, so the 17-byte file bypasses the cap that replace enforces.
  std::ofstream(at("over")) << std::string(kCap + 1, 'x');

  const ReadResult exact = folder_.read(opened.directory, "exact");
  EXPECT_EQ(exact.status, ReadStatus::ok);
  EXPECT_EQ(exact.bytes.size(), kCap);
  EXPECT_EQ(folder_.read(opened.directory, "over").status, ReadStatus::tooLarge);
  EXPECT_EQ(folder_.read(opened.directory, "absent").status, ReadStatus::missing);
  // A replacement over the cap fails and leaves the old contents in place.
  EXPECT_FALSE(folder_.replace(opened.directory, "exact", std::string(kCap + 1, 'y')).ok());
  EXPECT_EQ(folder_.read(opened.directory, "exact").bytes, std::string(kCap, 'x'));
}

TEST_F(StoreFolderTest, HoldingWithoutCreatingLeavesAMissingFolderAlone) {
  {
    // With CreateMissing::no a missing folder gives io and ENOENT, and nothing is created.
    const StoreFolder::Hold missing = folder_.hold(CreateMissing::no);
    ASSERT_FALSE(missing.held());
    EXPECT_EQ(missing.failure().error, StoreFolderError::io);
    EXPECT_EQ(missing.failure().detail.code, ENOENT);
    EXPECT_FALSE(fs::exists(at("")));
  }
  ASSERT_TRUE(folder_.open().ok());
  const int other = lockElsewhere();
  {
    const StoreFolder::Hold busy = folder_.hold(CreateMissing::no);
    ASSERT_FALSE(busy.held());
    EXPECT_EQ(busy.failure().error, StoreFolderError::busy);
  }
  ::close(other);
  // The temporary Hold is released at the end of this statement.
  EXPECT_TRUE(folder_.hold(CreateMissing::no).held());
}

// A folder shared by several owners: each sweeps only its own files' temporaries, and each locks
// its own part under the name its location was given with.
TEST_F(StoreFolderTest, AnOwnerOfPartOfAFolderSweepsAndLocksOnlyItsOwn) {
  // The filter receives file names and claims only own.json.
  StoreFolder own(calls_, std::string(kLock), kCap, [](std::string_view name) { return name == "own.json"; });
  own.setLocation(folder_.location(), ".own.lock");
  const auto opened = own.open();
  ASSERT_TRUE(opened.ok());
  plantStaleTemporary(".own.json.tmp-0123456789abcdef");
  plantStaleTemporary(".other.json.tmp-0123456789abcdef");
  // sweepOnce returns true only on its first run at this location.
  EXPECT_TRUE(own.sweepOnce(opened.directory));
  EXPECT_FALSE(own.sweepOnce(opened.directory)) << "swept already";
  EXPECT_FALSE(fs::exists(at(".own.json.tmp-0123456789abcdef")));
  // The filter rejects other.json, so its temporary survives.
  EXPECT_TRUE(fs::exists(at(".other.json.tmp-0123456789abcdef")));

  ASSERT_FALSE(own.attach().has_value());
  // Attaching created the location's lock file, not the default one.
  EXPECT_TRUE(fs::exists(at(".own.lock")));
  EXPECT_FALSE(fs::exists(at(kLock)));
  // folder_ uses the default lock, so it holds alongside the owner.
  EXPECT_TRUE(folder_.hold().held()) << "another name is another lock";
  StoreFolder second(calls_, std::string(kLock), kCap);
  // Built with the default name, this object still takes the location's .own.lock, so it conflicts
  // with the owner.
  second.setLocation(folder_.location(), ".own.lock");
  const auto refused = second.attach();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->error, StoreFolderError::busy);
}

}  // namespace
}  // namespace jix::platform
