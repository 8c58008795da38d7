// Why an effect played or stored nothing: each case the component meets gives its reason, one
// English line, heard by a listener whether or not reporting is on, and written on standard
// error only while it is on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "component/why_nothing_played.h"
#include "component_fixture.h"
#include "platform/why_report.h"

namespace {

using component_test::ComponentTest;

class WhyNothingPlayedTest : public ComponentTest {
 public:
  WhyNothingPlayedTest() : ComponentTest(300, 200) {
    platform::set_why_listener([this](std::string_view why) { heard_.emplace_back(why); });
    forget_why_nothing_played();
  }
  ~WhyNothingPlayedTest() override {
    platform::set_why_listener(nullptr);
    report_why_nothing_played(false);
  }

  // One showing: the opening (if a pair is stored), then the closing, which stores the pair.
  void showing(TTwirlix& twirlix) {
    twirlix.Rotate_Create();
    form_.Show();
    twirlix.Rotate_Closes();
  }

  std::string file(const std::string& name) const { return temp_.temp_dir() + name; }
  void truncate(const std::string& name, std::uintmax_t size) const {
    std::filesystem::resize_file(file(name), size);
  }

  bool heard(const std::string& part) const {
    for (const std::string& why : heard_)
      if (why.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> heard_;
};

struct Case {
  const char* name;
  // What happens between the showing that stores the pair and the one that would play it.
  std::function<void(WhyNothingPlayedTest&, host::TForm&)> between;
  std::vector<std::string> reasons;  // parts of the lines the second showing gives
};

TEST_F(WhyNothingPlayedTest, TheFirstShowingSaysThereIsNoPairYetAndNothingToClose) {
  TTwirlix twirlix(&form_);
  showing(twirlix);
  EXPECT_TRUE(
      heard("the opening plays nothing: no stored pair yet ('Rastr.rrr' and 'Size.sss' in " +
            temp_.temp_dir() + "): the first closing at this size stores it"));
  EXPECT_TRUE(heard("the closing plays nothing: no picture is held, as the opening did not play"));
  EXPECT_EQ(why_nothing_played(), heard_.back());
}

// These two store a real picture first. On Linux the headless screen gives one; the Windows
// build runs this program where Wine has no screen to capture, and the stored pair's reasons
// there are the capture's (the first test above), so they are Linux's alone.
#ifndef _WIN32
TEST_F(WhyNothingPlayedTest, EachReasonASecondShowingMeetsIsSaid) {
  const Case cases[] = {
      {"the form's size changed",
       [](WhyNothingPlayedTest&, host::TForm& form) { form.SetBounds(12, 34, 320, 240); },
       {"the size changed: the stored picture is 300 x 200, the form is now 320 x 240"}},
      {"a raster of another shape",
       [](WhyNothingPlayedTest& test, host::TForm&) { test.truncate("Rastr.rrr", 4 + 3); },
       {"the stored raster does not fill the 300 x 200 picture its size file gives"}},
      {"a size file cut short",
       [](WhyNothingPlayedTest& test, host::TForm&) { test.truncate("Size.sss", 3); },
       {"the size file 'Size.sss' is shorter than its 4 bytes"}},
      {"a raster without its count",
       [](WhyNothingPlayedTest& test, host::TForm&) { test.truncate("Rastr.rrr", 2); },
       {"the raster file 'Rastr.rrr' is shorter than its count"}},
      {"the pair gone",
       [](WhyNothingPlayedTest& test, host::TForm&) {
         std::filesystem::remove(test.file("Size.sss"));
       },
       {"no stored pair yet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file("Rastr.rrr"));
    std::filesystem::remove(file("Size.sss"));
    form_.SetBounds(12, 34, 300, 200);
    TTwirlix twirlix(&form_);
    showing(twirlix);
    c.between(*this, form_);
    heard_.clear();
    TTwirlix again(&form_);
    again.Rotate_Create();
    for (const std::string& reason : c.reasons) EXPECT_TRUE(heard(reason)) << reason;
    form_.Hide();
  }
}

TEST_F(WhyNothingPlayedTest, ASecondShowingThatPlaysSaysNothing) {
  TTwirlix twirlix(&form_);
  showing(twirlix);
  heard_.clear();
  twirlix.Rotate_Create();
  EXPECT_TRUE(twirlix.image_held());
  EXPECT_TRUE(heard_.empty()) << heard_.front();
}

#endif  // !_WIN32

TEST_F(WhyNothingPlayedTest, ANameThatLeavesTheStoreIsSaid) {
  TTwirlix twirlix(&form_);
  twirlix.SetFileNamerastr("..\\Rastr.rrr");
  twirlix.Rotate_Create();
  EXPECT_TRUE(heard("name no file inside " + temp_.temp_dir()));
}

// Off, nothing reaches standard error; on, each reason does, as one line.
TEST_F(WhyNothingPlayedTest, ReportingOnWritesEachReasonOnStandardError) {
  platform::set_why_listener(nullptr);
  TTwirlix twirlix(&form_);
  report_why_nothing_played(false);
  ::testing::internal::CaptureStderr();
  twirlix.Rotate_Create();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(why_nothing_played().find("no stored pair yet"), std::string::npos);
  report_why_nothing_played(true);
  ::testing::internal::CaptureStderr();
  twirlix.Rotate_Close();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "twirlix: the closing plays nothing: no picture is held, as the opening did not "
            "play\n");
}

}  // namespace
