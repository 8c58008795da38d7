// The report of why an effect played nothing: silent unless asked, one line on standard error
// when asked, every report heard by a listener and the last one kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/why_report.h"

namespace platform {
namespace {

class WhyReportTest : public ::testing::Test {
 protected:
  void TearDown() override {
    set_why_listener({});
    set_why_reporting(false);
    clear_last_why();
  }
};

TEST_F(WhyReportTest, OffSaysNothingOnStandardErrorButKeepsTheLastReason) {
  set_why_reporting(false);
  ::testing::internal::CaptureStderr();
  report_why("no stored pair yet");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(last_why(), "no stored pair yet");
}

TEST_F(WhyReportTest, OnWritesOneLineNamingTheLibrary) {
  set_why_reporting(true);
  ::testing::internal::CaptureStderr();
  report_why("the stored pair is 320x240, the form 400x300");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "twirlix: the stored pair is 320x240, the form 400x300\n");
}

TEST_F(WhyReportTest, AListenerHearsEveryReportInsteadOfStandardError) {
  std::vector<std::string> heard;
  set_why_listener([&heard](std::string_view why) { heard.emplace_back(why); });
  set_why_reporting(true);
  ::testing::internal::CaptureStderr();
  report_why("first");
  set_why_reporting(false);
  report_why("second");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
  clear_last_why();
  EXPECT_EQ(last_why(), "");
}

}  // namespace
}  // namespace platform
