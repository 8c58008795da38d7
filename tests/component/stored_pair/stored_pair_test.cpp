// The stored pair changes as one: whatever fails, dies or runs beside a writer, a reader finds the
// old pair or the new one, never the raster of one form under the size of another; and a later
// write repairs whatever was left. The two forms' pictures have the same byte count, so only the
// pixels tell a mixed pair from a whole one.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "effect/store/pair_reader.h"
#include "tests/component/stored_pair/fixtures/pair_forms.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_dir_scope.h"

namespace {

namespace fs = std::filesystem;
using pair_forms::Shape;

enum class Found { nothing, wide, tall, mixed };

const char* name_of(Found f) {
  switch (f) {
    case Found::nothing:
      return "nothing";
    case Found::wide:
      return "the wide pair";
    case Found::tall:
      return "the tall pair";
    case Found::mixed:
      return "a mixed pair";
  }
  return "?";
}

// What a reader finds in the store: a whole pair of one form, or pixels of neither at a size.
Found found_in(const std::string& temp_dir) {
  for (const Shape* shape : {&pair_forms::wide, &pair_forms::tall}) {
    std::optional<effect::store::PairReader> reader = effect::store::PairReader::open(
        temp_dir, "Rastr.rrr", "Size.sss", shape->width, shape->height);
    if (!reader) continue;
    effect::Bitmap24 pixels(shape->width, shape->height);
    reader->decode(pixels);
    if (pixels != pair_forms::as_stored(*shape)) return Found::mixed;
    return shape == &pair_forms::wide ? Found::wide : Found::tall;
  }
  return Found::nothing;
}

// Names in the store beyond the pair itself.
std::vector<std::string> left_over(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "Rastr.rrr" && name != "Size.sss" && name != "fill") names.push_back(name);
  }
  return names;
}

// Runs `body` in a child process and gives its exit status (-signal when a signal ended it).
template <class Body>
int in_child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// After any fault: the old pair or the new one, whole; then a write that goes well stores the new
// one and leaves nothing beside the pair.
void expect_whole_then_repaired(const std::string& temp_dir, const std::string& dir,
                                const std::string& what) {
  SCOPED_TRACE(what);
  const Found found = found_in(temp_dir);
  EXPECT_TRUE(found == Found::tall || found == Found::wide) << name_of(found);
  pair_forms::store_form(pair_forms::wide);
  EXPECT_EQ(found_in(temp_dir), Found::wide) << "a later write repairs";
  EXPECT_EQ(left_over(dir), std::vector<std::string>{});
}

class StoredPairTest : public ::testing::Test {
 protected:
  void SetUp() override { pair_forms::store_form(pair_forms::tall); }

  // The writer as a process of its own under strace, which makes the n-th rename fail with EIO or
  // kills the writer as it enters it. False when strace cannot run here.
  bool write_wide_under_strace(const std::string& inject, int n) {
    const std::string command =
        "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 -e "
        "inject=rename,renameat,renameat2:" +
        inject + ":when=" + std::to_string(n) + " " + PAIR_FORM_WRITER + " wide >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return status != -1 && WEXITSTATUS(status) != 127;
  }

  static bool strace_runs() { return std::system("strace -o /dev/null true 2>/dev/null") == 0; }

  test_support::TempDirScope dir;
};

#define STRACE_OR_SKIP()                                                                \
  do {                                                                                  \
    if (!strace_runs()) {                                                               \
      if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")          \
        FAIL() << "strace cannot trace here (no strace, or ptrace is not allowed)";     \
      GTEST_SKIP() << "strace cannot trace here (no strace, or ptrace is not allowed)"; \
    }                                                                                   \
  } while (0)

TEST_F(StoredPairTest, FormsOfSwappedDimensionsReplaceEachOtherWhole) {
  EXPECT_EQ(found_in(dir.temp_dir()), Found::tall);
  for (int round = 0; round < 3; ++round) {
    pair_forms::store_form(pair_forms::wide);
    EXPECT_EQ(found_in(dir.temp_dir()), Found::wide);
    pair_forms::store_form(pair_forms::tall);
    EXPECT_EQ(found_in(dir.temp_dir()), Found::tall);
  }
  EXPECT_EQ(left_over(dir.path()), std::vector<std::string>{}) << "the store at rest";
}

// With few descriptors the writer once stored the wide raster and failed to stage the size file.
TEST_F(StoredPairTest, TooFewFileDescriptors) {
  for (int spare = 0; spare <= 8; ++spare) {
    const int status = in_child([&] {
      // Descriptors take the lowest free numbers below the limit: it is set where exactly
      // `spare` numbers below it are free.
      std::vector<bool> open(1024, false);
      DIR* listing = ::opendir("/proc/self/fd");
      if (listing == nullptr) ::_exit(3);
      while (const dirent* entry = ::readdir(listing)) {
        const int number = std::atoi(entry->d_name);
        // The listing's own descriptor is free again once it is closed.
        if (entry->d_name[0] != '.' && number != ::dirfd(listing) && number < 1024)
          open[static_cast<std::size_t>(number)] = true;
      }
      ::closedir(listing);
      rlim_t bound = 0;
      for (int free_below = 0; bound < open.size(); ++bound) {
        if (!open[bound] && free_below++ == spare) break;
      }
      const rlimit limit{bound, bound};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(3);
      pair_forms::store_form(pair_forms::wide);
    });
    ASSERT_EQ(status, 0);
    expect_whole_then_repaired(dir.temp_dir(), dir.path(),
                               "spare descriptors " + std::to_string(spare));
    pair_forms::store_form(pair_forms::tall);
  }
}

// A store on a file system of its own, nearly full of bytes or of inodes.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& options) {
    mount_point_ = scratch_.file("fs");
    fs::create_directory(mount_point_);
    mounted_ = ::mount("none", mount_point_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (mounted_) ::chmod(mount_point_.c_str(), 0700);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& path() const { return mount_point_; }

 private:
  test_support::ScratchDir scratch_;
  std::string mount_point_;
  bool mounted_ = false;
};

#define MOUNT_OR_SKIP(fs)                                                                  \
  do {                                                                                     \
    if (!(fs).mounted()) {                                                                 \
      if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")             \
        FAIL() << "cannot mount a small tmpfs: " << std::strerror(errno);                  \
      GTEST_SKIP() << "cannot mount a small tmpfs (needs root): " << std::strerror(errno); \
    }                                                                                      \
  } while (0)

// Fills the file system but for `free_blocks` blocks, or for `free_inodes` inodes.
void leave_free(const std::string& dir, long free_blocks, long free_inodes) {
  struct statvfs info {};
  ASSERT_EQ(::statvfs(dir.c_str(), &info), 0);
  if (free_blocks >= 0) {
    const long blocks = static_cast<long>(info.f_bavail) - free_blocks;
    std::ofstream fill(dir + "/fill", std::ios::binary);
    const std::string block(info.f_bsize, 'x');
    for (long k = 0; k < blocks; ++k) fill << block;
  }
  if (free_inodes >= 0) {
    fs::create_directory(dir + "/inodes");
    for (long k = 0;
         ::statvfs(dir.c_str(), &info) == 0 && static_cast<long>(info.f_favail) > free_inodes; ++k)
      std::ofstream(dir + "/inodes/" + std::to_string(k));
  }
}

TEST(StoredPairOnASmallFileSystem, NoRoomForBytesOrInodes) {
  struct Case {
    const char* what;
    long free_blocks;  // -1: as many as there are
    long free_inodes;
  };
  // The wide raster takes 23 blocks of 4 KiB, the size file one, the record of a change one.
  const Case cases[] = {
      {"no block free", 0, -1},
      {"one block free", 1, -1},
      {"the raster's blocks free", 23, -1},
      {"the raster's and the size file's", 24, -1},
      {"no inode free", -1, 0},
      {"one inode free", -1, 1},
      {"two inodes free", -1, 2},
      {"three inodes free", -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallFileSystem small("size=512k,nr_inodes=64,mode=0700");
    MOUNT_OR_SKIP(small);
    const std::string store = small.path();
    const test_support::TmpDirEnv env(store);
    pair_forms::store_form(pair_forms::tall);
    ASSERT_EQ(found_in(store + "/"), Found::tall);
    leave_free(store, c.free_blocks, c.free_inodes);
    ASSERT_EQ(in_child([] { pair_forms::store_form(pair_forms::wide); }), 0);
    // With no inode for the lock a reader finds nothing, but never a mixed pair.
    EXPECT_NE(found_in(store + "/"), Found::mixed);
    fs::remove_all(store + "/inodes");
    fs::remove(store + "/fill");
    expect_whole_then_repaired(store + "/", store, c.what);
  }
}

// The record of the change is renamed into place first, then the raster, then the size file.
TEST_F(StoredPairTest, AFailedRename) {
  STRACE_OR_SKIP();
  for (int n = 1; n <= 4; ++n) {
    ASSERT_TRUE(write_wide_under_strace("error=EIO", n));
    expect_whole_then_repaired(dir.temp_dir(), dir.path(),
                               "rename " + std::to_string(n) + " fails");
    pair_forms::store_form(pair_forms::tall);
  }
}

// Killed as it enters the n-th rename: between the raster's rename and the size file's for n = 3.
TEST_F(StoredPairTest, AWriterKilledBetweenTheRenames) {
  STRACE_OR_SKIP();
  for (int n = 1; n <= 4; ++n) {
    ASSERT_TRUE(write_wide_under_strace("signal=KILL", n));
    expect_whole_then_repaired(dir.temp_dir(), dir.path(), "killed at rename " + std::to_string(n));
    pair_forms::store_form(pair_forms::tall);
  }
}

// Two programs, one with each form, store and read on one store in turn: every pair a reader
// finds at its form's size is its own form's, whole.
TEST_F(StoredPairTest, TwoProcessesWithSwappedFormsOnOneStore) {
  constexpr int rounds = 100;
  std::vector<pid_t> children;
  for (const Shape* shape : {&pair_forms::wide, &pair_forms::tall}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const effect::Bitmap24 own = pair_forms::as_stored(*shape);
      int mixed = 0;
      for (int round = 0; round < rounds; ++round) {
        pair_forms::store_form(*shape);
        std::optional<effect::store::PairReader> reader = effect::store::PairReader::open(
            dir.temp_dir(), "Rastr.rrr", "Size.sss", shape->width, shape->height);
        if (!reader) continue;  // the other form's pair, stored since
        effect::Bitmap24 pixels(shape->width, shape->height);
        reader->decode(pixels);
        mixed += pixels != own;
      }
      ::_exit(std::min(mixed, 100));
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "openings from a mixed pair";
  }
  const Found found = found_in(dir.temp_dir());
  EXPECT_TRUE(found == Found::tall || found == Found::wide) << name_of(found);
  EXPECT_EQ(left_over(dir.path()), std::vector<std::string>{});
}

}  // namespace
