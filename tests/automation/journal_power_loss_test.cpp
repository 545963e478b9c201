#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "automation/jix_pending_action_journal.hpp"
#include "automation/journal_test_support.hpp"

// A power-loss model of the file system under a test directory: file data is durable only after an
// fsync of the file, and a directory entry (created, renamed or removed) only after an fsync of its
// directory. The journal runs one whole action on the real files while the model follows every
// call; after each call the model yields the tree a power loss at that moment would leave, and a
// fresh journal on each such tree must answer as the journal promises.
namespace jix::automation {
namespace {

namespace fs = std::filesystem;
using Journal = JixPendingActionJournal;
using Recovery = Journal::Recovery;

class PowerLossModel : public platform::SystemCalls {
 public:
  // One tree a power loss could leave: relative path to file content, or nothing for a directory.
  using Image = std::map<std::string, std::optional<std::string>>;

  explicit PowerLossModel(std::string root) : root_(std::move(root)) {}

  // Swallows the directory flush that follows the rename of the journal document, so that the
  // test can show the checks notice a journal without it.
  bool dropFlushAfterDocumentRename = false;

  std::vector<Image> images;  // images[k]: the tree after k calls

  int open(const char* path, int flags, mode_t mode) override {
    return opened(SystemCalls::open(path, flags, mode), path, flags);
  }
  int openat(int directoryFd, const char* name, int flags, mode_t mode) override {
    return opened(SystemCalls::openat(directoryFd, name, flags, mode), join(pathOf(directoryFd), name), flags);
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override { return after(SystemCalls::read(fd, buffer, size)); }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    const ssize_t count = SystemCalls::write(fd, buffer, size);
    if (count > 0 && fileNodes_.contains(fd)) {
      nodes_[fileNodes_[fd]].data.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    }
    return after(count);
  }
  int fstat(int fd, struct stat* status) override { return after(SystemCalls::fstat(fd, status)); }
  int fstatat(int directoryFd, const char* name, struct stat* status, int flags) override {
    return after(SystemCalls::fstatat(directoryFd, name, status, flags));
  }
  int fchmod(int fd, mode_t mode) override { return after(SystemCalls::fchmod(fd, mode)); }
  int fsync(int fd) override {
    // The real flush adds nothing here: the model decides what survives.
    const std::string path = pathOf(fd);
    if (directories_.contains(fd)) {
      if (dropFlushAfterDocumentRename && lastWasDocumentRename_) {
        lastWasDocumentRename_ = false;
        return after(0);
      }
      for (auto it = durable_.begin(); it != durable_.end();) {
        it = parentOf(it->first) == path && !live_.contains(it->first) ? durable_.erase(it) : std::next(it);
      }
      for (const auto& [entry, node] : live_) {
        if (parentOf(entry) == path) {
          durable_[entry] = node;
        }
      }
    } else if (fileNodes_.contains(fd)) {
      nodes_[fileNodes_[fd]].durableData = nodes_[fileNodes_[fd]].data;
    }
    return after(0);
  }
  int renameat(int fromDirectoryFd, const char* fromName, int toDirectoryFd, const char* toName) override {
    const int result = SystemCalls::renameat(fromDirectoryFd, fromName, toDirectoryFd, toName);
    const std::string from = join(pathOf(fromDirectoryFd), fromName);
    const std::string to = join(pathOf(toDirectoryFd), toName);
    if (result == 0 && live_.contains(from)) {
      live_[to] = live_[from];
      live_.erase(from);
    }
    const int answer = after(result);
    lastWasDocumentRename_ = result == 0 && std::string_view(toName) == Journal::kDocumentName;
    return answer;
  }
  int unlinkat(int directoryFd, const char* name, int flags) override {
    const int result = SystemCalls::unlinkat(directoryFd, name, flags);
    if (result == 0) {
      live_.erase(join(pathOf(directoryFd), name));
    }
    return after(result);
  }
  int mkdirat(int directoryFd, const char* name, mode_t mode) override {
    const int result = SystemCalls::mkdirat(directoryFd, name, mode);
    const std::string path = join(pathOf(directoryFd), name);
    if (result == 0 && inside(path)) {
      live_[path] = newNode(true);
    }
    return after(result);
  }
  int flock(int fd, int operation) override { return after(SystemCalls::flock(fd, operation)); }
  ssize_t getrandom(void* buffer, std::size_t size, unsigned flags) override {
    return after(SystemCalls::getrandom(buffer, size, flags));
  }

  // The tree a power loss would leave now: durable entries whose parents are durable, with the
  // data their files had at their last fsync.
  [[nodiscard]] Image image() const {
    Image result;
    for (const auto& [path, node] : durable_) {  // sorted, so parents come before children
      const std::string parent = parentOf(path);
      if (parent != root_ && !(result.contains(relative(parent)) && !result.at(relative(parent)))) {
        continue;
      }
      result[relative(path)] =
          nodes_[node].directory ? std::nullopt : std::optional<std::string>(nodes_[node].durableData);
    }
    return result;
  }

 private:
  struct Node {
    bool directory = false;
    std::string data;
    std::string durableData;
  };

  static std::string join(const std::string& directory, std::string_view name) {
    // The file layer opens a folder below another from a descriptor of its own, "." of it.
    if (name == ".") {
      return directory;
    }
    return directory == "/" ? "/" + std::string(name) : directory + "/" + std::string(name);
  }
  static std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
  }
  [[nodiscard]] bool inside(const std::string& path) const { return path.starts_with(root_ + "/"); }
  [[nodiscard]] std::string relative(const std::string& path) const { return path.substr(root_.size() + 1); }
  [[nodiscard]] std::string pathOf(int fd) const {
    const auto found = paths_.find(fd);
    return found == paths_.end() ? std::string() : found->second;
  }
  std::size_t newNode(bool directory) {
    nodes_.push_back(Node{directory, {}, {}});
    return nodes_.size() - 1;
  }

  int opened(int fd, const std::string& path, int flags) {
    if (fd >= 0) {
      // Descriptors are closed outside the seam, so a number seen again is a new descriptor.
      paths_[fd] = path;
      fileNodes_.erase(fd);
      directories_.erase(fd);
      if ((flags & O_DIRECTORY) != 0) {
        directories_.insert(fd);
      } else if (inside(path)) {
        if (!live_.contains(path) && (flags & O_CREAT) != 0) {
          live_[path] = newNode(false);
        }
        if (live_.contains(path)) {
          fileNodes_[fd] = live_[path];
        }
      }
    }
    return after(fd);
  }

  template <typename Result>
  Result after(Result result) {
    const int savedErrno = errno;
    lastWasDocumentRename_ = false;
    images.push_back(image());
    errno = savedErrno;
    return result;
  }

  std::string root_;
  std::vector<Node> nodes_;
  std::map<std::string, std::size_t> live_;
  std::map<std::string, std::size_t> durable_;
  std::map<int, std::string> paths_;
  std::map<int, std::size_t> fileNodes_;
  std::set<int> directories_;
  bool lastWasDocumentRename_ = false;
};

// When each step of the run returned, counted in calls made.
struct Timeline {
  std::size_t reserved = 0;
  std::size_t dispatched = 0;  // markDispatching returned and the action was handed out
  std::size_t receiptRecorded = 0;
  std::size_t resolveStarted = 0;
  std::size_t resolved = 0;
};

constexpr std::string_view kReceipt = "receipt-1";

Timeline runAction(const std::string& directory, PowerLossModel& model, const JixPendingAction& action) {
  Timeline timeline;
  Journal journal(directory, model);
  EXPECT_TRUE(journal.reserve(action).ok());
  timeline.reserved = model.images.size();
  EXPECT_TRUE(journal.markDispatching(action).ok());
  timeline.dispatched = model.images.size();
  EXPECT_TRUE(journal.recordReceipt(action, kReceipt).ok());
  timeline.receiptRecorded = model.images.size();
  EXPECT_TRUE(journal.recordObservedSeth2Candidate(action, std::string(24, 'e')).ok());
  timeline.resolveStarted = model.images.size();
  EXPECT_TRUE(journal.resolve(action).ok());
  timeline.resolved = model.images.size();
  return timeline;
}

// Every broken promise over all crash points, as readable lines.
std::vector<std::string> checkEveryCrashPoint(bool dropFlushAfterDocumentRename) {
  const JixPendingAction action = test::goldenSethSpin();
  test::ScratchDir scratch;
  PowerLossModel model(scratch.path().string());
  model.dropFlushAfterDocumentRename = dropFlushAfterDocumentRename;
  model.images.push_back(model.image());
  const Timeline timeline = runAction((scratch.path() / "journal").string(), model, action);

  std::vector<std::string> broken;
  const std::string scopeName = *Journal::seth2ScopeName(action).name;
  for (std::size_t k = 0; k < model.images.size(); ++k) {
    test::ScratchDir crashed;
    for (const auto& [path, content] : model.images[k]) {
      if (content) {
        test::spit(crashed.path() / path, *content);
      } else {
        fs::create_directory(crashed.path() / path);
      }
    }
    const Journal journal((crashed.path() / "journal").string());
    const Recovery::Kind recovery = journal.recovery(action.accountRef, action.kind).kind;
    const std::string at = "after call " + std::to_string(k) + ": ";
    const bool dispatched = k >= timeline.dispatched;
    if (recovery == Recovery::Kind::unsent && dispatched) {
      broken.push_back(at + "a dispatched action reads as unsent");
    }
    if (k < timeline.reserved && recovery != Recovery::Kind::clear && recovery != Recovery::Kind::unsent) {
      broken.push_back(at + "a reservation in progress reads as neither clear nor unsent");
    }
    // Once reserve returned the reservation is durable; while markDispatching runs, the document
    // may already say "dispatching", which asks for a review that was not needed but is safe.
    if ((k == timeline.reserved && recovery != Recovery::Kind::unsent) ||
        (k > timeline.reserved && !dispatched && recovery != Recovery::Kind::unsent &&
         recovery != Recovery::Kind::needsReview)) {
      broken.push_back(at + "a finished reservation was lost");
    }
    if (dispatched && k < timeline.resolved && recovery != Recovery::Kind::needsReview &&
        !(recovery == Recovery::Kind::clear && k > timeline.resolveStarted)) {
      broken.push_back(at + "a dispatched, unresolved action does not wait for review");
    }
    if (k >= timeline.resolved && recovery != Recovery::Kind::clear) {
      broken.push_back(at + "a resolved action came back");
    }
    if (k >= timeline.receiptRecorded && k < timeline.resolveStarted && !journal.hasRecordedReceipt(action, kReceipt)) {
      broken.push_back(at + "a recorded receipt was lost");
    }
    if (dispatched) {
      const std::string marker = test::slurp(crashed.path() / "journal" / "seth2-ready-scopes" / scopeName);
      if (marker != "C" + Journal::seth2ScopeBinding(action) + "\n") {
        broken.push_back(at + "the ready scope of a dispatched spin is not committed");
      }
    }
  }
  if (model.images.size() < 40) {
    broken.push_back("the run made too few calls to be a whole action");
  }
  return broken;
}

TEST(PendingActionJournalPowerLoss, EveryCrashPointLeavesATreeTheJournalReadsSafely) {
  const std::vector<std::string> broken = checkEveryCrashPoint(false);
  EXPECT_TRUE(broken.empty()) << ::testing::PrintToString(broken);
}

// The model is only worth something if it notices a missing flush: without the directory fsync
// after the dispatch rewrite's rename, a power loss brings the "reserved" document back.
TEST(PendingActionJournalPowerLoss, NoticesAJournalThatSkipsTheFlushAfterItsRename) {
  const std::vector<std::string> broken = checkEveryCrashPoint(true);
  ASSERT_FALSE(broken.empty());
  EXPECT_NE(::testing::PrintToString(broken).find("a dispatched action reads as unsent"), std::string::npos)
      << ::testing::PrintToString(broken);
}

}  // namespace
}  // namespace jix::automation
