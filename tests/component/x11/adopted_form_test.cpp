// TTwirlix on a form that adopted another program's window, on a private Xvfb: a window its
// program destroys (as SDL does when it makes its window anew) is played over by neither effect,
// and the reason is given; Rotate_Closes, which would hide the window behind its toolkit's back,
// is refused and leaves the window shown.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "host/objects/TForm.h"
#include "platform/layer.h"
#include "platform/why_report.h"
#include "platform/x11_display.h"
#include "tests/support/temp_dir_scope.h"
#include "tests/support/x_server.h"

namespace {

using test_support::XServer;
using test_support::XServerOptions;

class AdoptedFormTest : public testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XServer>(XServerOptions{320, 240, true});
    X_SERVER_OR_SKIP(*server_);
    scope_.emplace(platform::make_x11_display(platform::X11Options{server_->display()}));
    program_ = XOpenDisplay(server_->display().c_str());
    ASSERT_NE(program_, nullptr);
    window_ =
        XCreateSimpleWindow(program_, DefaultRootWindow(program_), 40, 30, 96, 64, 0, 0, 0x3060c0);
    XSync(program_, False);
    ASSERT_TRUE(form_.AdoptWindow(window_));
    twirlix_ = &host::make_owned<TTwirlix>(form_);
    twirlix_->SetWdminCreate(16);
    twirlix_->SetDobwdCreate(16);
    twirlix_->SetWdminClose(16);
    twirlix_->SetDobwdClose(16);
    twirlix_->set_frame_listener([this](const effect::FrameEvent&) { ++frames_; });
    platform::set_why_listener([this](std::string_view why) { heard_.emplace_back(why); });
  }
  void TearDown() override {
    platform::set_why_listener(nullptr);
    if (program_ != nullptr) XCloseDisplay(program_);
  }

  void map() {
    XMapRaised(program_, window_);
    XSync(program_, False);
    for (int i = 0; i < 200 && !form_.Visible(); ++i) platform::Sleep(5);
  }
  void unmap() {
    XUnmapWindow(program_, window_);
    XSync(program_, False);
    for (int i = 0; i < 200 && form_.Visible(); ++i) platform::Sleep(5);
  }
  // One showing as a toolkit's program makes it: its own show and hide around the effects.
  void showing() {
    twirlix_->Rotate_Create();
    map();
    twirlix_->Write_Rastr();
    unmap();
    twirlix_->Rotate_Close();
  }
  bool heard(const std::string& part) const {
    for (const std::string& why : heard_)
      if (why.find(part) != std::string::npos) return true;
    return false;
  }

  test_support::TempDirScope temp_;
  std::unique_ptr<XServer> server_;
  std::optional<platform::DisplayScope> scope_;
  ::Display* program_ = nullptr;
  ::Window window_ = 0;
  host::TForm form_{nullptr};
  TTwirlix* twirlix_ = nullptr;
  int frames_ = 0;
  std::vector<std::string> heard_;
};

TEST_F(AdoptedFormTest, ATwoShowingLifeThroughTheToolkitsOwnShowAndHidePlaysBothEffects) {
  showing();
  EXPECT_EQ(frames_, 0);
  showing();
  EXPECT_GT(frames_, 0);
}

TEST_F(AdoptedFormTest, AWindowDestroyedUnderTheFormPlaysNothingAndSaysWhy) {
  showing();  // stores the pair
  XDestroyWindow(program_, window_);
  XSync(program_, False);
  heard_.clear();
  twirlix_->Rotate_Create();
  EXPECT_FALSE(twirlix_->image_held());
  EXPECT_FALSE(twirlix_->effect_done());
  twirlix_->Write_Rastr();
  twirlix_->Rotate_Close();
  EXPECT_EQ(frames_, 0);
  const std::string gone = "the form's window " + std::to_string(window_) + " is gone";
  EXPECT_TRUE(heard("the opening plays nothing: " + gone)) << platform::last_why();
  EXPECT_TRUE(heard("the closing stores nothing (the old pair stays): " + gone));
}

TEST_F(AdoptedFormTest, RotateClosesIsRefusedAndTheWindowStaysShown) {
  twirlix_->Rotate_Create();
  map();
  try {
    twirlix_->Rotate_Closes();
    ADD_FAILURE() << "Rotate_Closes hid a toolkit's window";
  } catch (const std::logic_error& refused) {
    EXPECT_NE(std::string(refused.what()).find("call Write_Rastr, then the toolkit's own hide"),
              std::string::npos);
  }
  EXPECT_TRUE(form_.Visible());
  XWindowAttributes attributes{};
  XGetWindowAttributes(program_, window_, &attributes);
  EXPECT_EQ(attributes.map_state, IsViewable);
}

}  // namespace
