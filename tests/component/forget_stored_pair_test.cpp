// forget_stored_pair: the stored pair goes, so the next showing finds none and the closing stores
// the form as it looks now; only the user's own regular files are removed, never what a link
// points at.
#include "component/forget_stored_pair.h"

#include <gtest/gtest.h>
#ifndef _WIN32  // links and owners as POSIX has them
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "tests/component/component_fixture.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

platform::Surface solid(int width, int height, platform::Color color) {
  platform::Surface s(width, height);
  s.fill(color);
  return s;
}

class ForgetStoredPairTest : public component_test::ComponentTest {
 protected:
  ForgetStoredPairTest() : ComponentTest(40, 30) {
    form_.SetPicture(solid(40, 30, platform::Color{200, 10, 60}));
    twirlix_ = &host::make_owned<TTwirlix>(form_);
  }

  std::string raster() const { return temp_.file("Rastr.rrr"); }
  std::string size() const { return temp_.file("Size.sss"); }

  // One showing and its closing, as an application calls them.
  void show_and_close() {
    twirlix_->Rotate_Create();
    form_.Show();
    twirlix_->Rotate_Closes();
  }

  TTwirlix* twirlix_ = nullptr;
};

#ifdef _WIN32
// On Windows a closing captures the real screen, which only the screen phase has (WinScreen.*):
// without one, the capture does not happen and nothing is stored.
using WinScreen = ForgetStoredPairTest;
#define FORGET_WITH_A_SCREEN WinScreen
#else
#define FORGET_WITH_A_SCREEN ForgetStoredPairTest
#endif

TEST_F(FORGET_WITH_A_SCREEN, TheNextClosingStoresTheFormAsItLooksNow) {
  show_and_close();
  const auto first = read_file(raster());
  ASSERT_TRUE(first.has_value());

  form_.SetPicture(solid(40, 30, platform::Color{5, 120, 250}));
  show_and_close();  // the pair is stored for this size: the new look is not
  EXPECT_EQ(read_file(raster()), first);

  EXPECT_EQ(forget_stored_pair(*twirlix_), ForgetResult::forgotten);
  EXPECT_FALSE(fs::exists(raster()));
  EXPECT_FALSE(fs::exists(size()));
  show_and_close();
  const auto again = read_file(raster());
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(again, first);
  EXPECT_TRUE(fs::exists(size()));
  EXPECT_EQ(forget_stored_pair(*twirlix_), ForgetResult::forgotten);
  EXPECT_EQ(forget_stored_pair(*twirlix_), ForgetResult::forgotten);  // nothing left: no harm
}

#ifndef _WIN32  // links and owners as POSIX has them
TEST_F(ForgetStoredPairTest, WhatIsNotTheUsersOwnFileIsLeftAlone) {
  const test_support::ScratchDir elsewhere;
  const std::string outside = elsewhere.file("precious");
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;  // puts something at the size file's name
    bool stays;                                         // what was there is there afterwards
  };
  const Case cases[] = {
      {"a link to a file elsewhere",
       [&](const std::string& path) { fs::create_symlink(outside, path); }, true},
      {"a link to nowhere",
       [&](const std::string& path) { fs::create_symlink(elsewhere.file("none"), path); }, true},
      {"a directory", [&](const std::string& path) { fs::create_directory(path); }, true},
      {"another user's file",
       [&](const std::string& path) {
         write_file(path, "x");
         if (::geteuid() != 0 || ::chown(path.c_str(), 65534, 65534) != 0) fs::remove(path);
       },
       true},
  };
  const std::string keep = "keep me";
  const std::optional<std::vector<std::uint8_t>> kept{
      std::vector<std::uint8_t>(keep.begin(), keep.end())};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(outside, keep);
    write_file(raster(), "raster");
    c.make(size());
    if (!fs::exists(fs::symlink_status(size()))) continue;  // not possible here (not root)
    EXPECT_EQ(forget_stored_pair(*twirlix_), ForgetResult::refused);
    EXPECT_EQ(fs::exists(fs::symlink_status(size())), c.stays);
    EXPECT_EQ(read_file(outside), kept);
    fs::remove(size());
  }
}
#endif  // links and owners as POSIX has them

TEST_F(ForgetStoredPairTest, NamesThatAreNoPlainFileNamesGiveNoStore) {
  write_file(raster(), "raster");
  twirlix_->SetFileNamesize("..");
  EXPECT_EQ(forget_stored_pair(*twirlix_), ForgetResult::no_store);
  twirlix_->SetFileNamesize("\\Size.sss");  // a leading separator leaves the store
  EXPECT_EQ(forget_stored_pair(*twirlix_), ForgetResult::no_store);
  EXPECT_TRUE(fs::exists(raster()));  // nothing was removed
}

}  // namespace
