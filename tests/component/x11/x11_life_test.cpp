// TTwirlix on the X11 display of a private Xvfb: a form's whole life leaves no handle behind and
// the screen as it was, and a server that dies at any point of it ends the effects early without
// ending the process, leaking a handle or damaging the stored files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "component/TTwirlix.h"
#include "effect/store/pair_reader.h"
#include "host/objects/TForm.h"
#include "platform/layer.h"
#include "platform/x11_display.h"
#include "tests/component/x11/pattern.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir_scope.h"
#include "tests/support/test_names.h"
#include "tests/support/x_server.h"

namespace {

using test_support::XServer;
using test_support::XServerOptions;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

using x11_test::pattern;

// When in the life the server goes.
enum class Death { Never, BeforeTheFirstClose, DuringTheOpening, DuringTheClosing };

struct Case {
  const char* name;
  Death death;
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

class X11LifeTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XServer>(XServerOptions{160, 120, true});
    X_SERVER_OR_SKIP(*server_);
    auto display = platform::make_x11_display(platform::X11Options{server_->display()});
    x11_ = display.get();
    x11_->set_desktop(desktop_);
    scope_.emplace(std::move(display));
    form_.SetBounds(37, 21, kWidth, kHeight);
    form_.SetPicture(pattern(kWidth, kHeight, 3));
    twirlix_ = &host::make_owned<TTwirlix>(form_);
    twirlix_->SetWdminCreate(8);
    twirlix_->SetDobwdCreate(8);
    twirlix_->SetDobygCreate(0.3);
    twirlix_->SetWdminClose(8);
    twirlix_->SetDobwdClose(8);
    twirlix_->SetDobygClose(0.3);
    twirlix_->set_frame_listener([this](const effect::FrameEvent& event) {
      frames_ += event.drawn;
      if (event.index != 1) return;
      const bool opening = event.effect == effect::EffectKind::Opening;
      if ((opening && GetParam().death == Death::DuringTheOpening) ||
          (!opening && GetParam().death == Death::DuringTheClosing)) {
        server_->kill_server();
      }
    });
  }

  void TearDown() override {
    if (twirlix_ != nullptr) twirlix_->set_frame_listener(nullptr);
  }

  std::string raster() const { return temp_.file(twirlix_->FileNamerastr()); }
  std::string size() const { return temp_.file(twirlix_->FileNamesize()); }

  test_support::TempDirScope temp_;
  std::unique_ptr<XServer> server_;
  const platform::Surface desktop_ = pattern(160, 120, 1);
  platform::X11Display* x11_ = nullptr;
  platform::RecordingClock clock_;
  platform::SleepClockScope clock_scope_{clock_};
  std::optional<platform::DisplayScope> scope_;
  host::TForm form_{nullptr};
  TTwirlix* twirlix_ = nullptr;
  int frames_ = 0;
};

TEST_P(X11LifeTest, EndsWithNoHandleLeftAndTheStoredFilesWhole) {
  const Death death = GetParam().death;
  twirlix_->Rotate_Create();
  form_.Show();
  if (death == Death::BeforeTheFirstClose) server_->kill_server();
  twirlix_->Rotate_Closes();
  EXPECT_EQ(platform::live_handles(), platform::LiveHandles{});
  if (death == Death::BeforeTheFirstClose) {
    // No capture happened, so no picture is stored: a black one would be made up.
    EXPECT_FALSE(std::filesystem::exists(raster()));
    EXPECT_FALSE(std::filesystem::exists(size()));
    form_.Hide();
    scope_.reset();
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(raster()));
  const std::optional<std::string> stored_raster = test_support::read_file<std::string>(raster());
  const std::optional<std::string> stored_size = test_support::read_file<std::string>(size());

  twirlix_->Rotate_Create();
  form_.Show();
  twirlix_->Rotate_Closes();
  EXPECT_EQ(platform::live_handles(), platform::LiveHandles{});
  // The second showing writes nothing: the pair stays as the first close wrote it, whole.
  EXPECT_EQ(test_support::read_file<std::string>(raster()), stored_raster);
  EXPECT_EQ(test_support::read_file<std::string>(size()), stored_size);
  std::optional<effect::store::PairReader> reader = effect::store::PairReader::open(
      temp_.temp_dir(), twirlix_->FileNamerastr(), twirlix_->FileNamesize(), kWidth, kHeight);
  EXPECT_TRUE(reader.has_value());

  EXPECT_EQ(x11_->connected(), death == Death::Never);
  if (death == Death::Never) {
    EXPECT_GT(frames_, 4);
    EXPECT_EQ(x11_->snapshot(), desktop_);
  }
  form_.Hide();
  scope_.reset();  // the display goes, on a broken connection too, without ending the process
}

// A server lost while a form's first showing is stored once left an all-black picture in place of
// the good pair the store held.
class X11LostServerTest : public X11LifeTest {};

TEST_P(X11LostServerTest, KeepsThePairThatWasThere) {
  const std::string good_raster("\x01\x00\x00\x00\x42\x00\x24\x00\x00", 9);
  const std::string good_size("\x30\x00\x40\x00", 4);  // 48 x 64: not this form's size
  test_support::write_file(raster(), good_raster);
  test_support::write_file(size(), good_size);
  twirlix_->Rotate_Create();
  form_.Show();
  server_->kill_server();
  twirlix_->Rotate_Closes();
  EXPECT_EQ(platform::live_handles(), platform::LiveHandles{});
  EXPECT_EQ(test_support::read_file<std::string>(raster()), good_raster);
  EXPECT_EQ(test_support::read_file<std::string>(size()), good_size);
  form_.Hide();
  scope_.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, X11LifeTest,
    testing::Values(Case{"ServerStays", Death::Never},
                    Case{"ServerDiesBeforeTheFirstClose", Death::BeforeTheFirstClose},
                    Case{"ServerDiesDuringTheOpening", Death::DuringTheOpening},
                    Case{"ServerDiesDuringTheClosing", Death::DuringTheClosing}),
    twirlix_test::NameFromPrintTo());

INSTANTIATE_TEST_SUITE_P(BeforeTheClose, X11LostServerTest,
                         testing::Values(Case{"ServerDiesBeforeTheFirstClose",
                                              Death::BeforeTheFirstClose}),
                         twirlix_test::NameFromPrintTo());

}  // namespace
