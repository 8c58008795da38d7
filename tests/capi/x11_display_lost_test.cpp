// The X server under the forms dies, shut down (SIGTERM) or killed (SIGKILL): every later call
// that needs it says so (TWIRLIX_DISPLAY_LOST) instead of returning TWIRLIX_OK, freeing still
// works, and another display may then be chosen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "capi/twirlix.h"
#include "platform/layer.h"
#include "tests/support/temp_dir_scope.h"
#include "tests/support/x_server.h"

namespace capi_test {
namespace {

using ::testing::HasSubstr;

class CApiX11 : public ::testing::TestWithParam<int> {};

TEST_P(CApiX11, CallsAfterTheServerDiedSayTheDisplayIsLost) {
  test_support::XServer server;
  X_SERVER_OR_SKIP(server);
  test_support::TempDirScope temp;
  platform::RecordingClock clock;
  platform::SleepClockScope clock_scope(clock);
  ASSERT_EQ(twirlix_use_x11_display(server.display().c_str()), TWIRLIX_OK) << twirlix_last_error();
  twirlix_form* form = nullptr;
  twirlix_component* tw = nullptr;
  ASSERT_EQ(twirlix_form_create(20, 20, 64, 48, &form), TWIRLIX_OK) << twirlix_last_error();
  ASSERT_EQ(twirlix_component_create(form, &tw), TWIRLIX_OK);
  ASSERT_EQ(twirlix_form_show(form), TWIRLIX_OK);

  ::kill(server.pid(), GetParam());
  server.kill_server();  // and reaped
  // The first call that reaches the server finds it gone; every one after knows already.
  EXPECT_EQ(twirlix_form_hide(form), TWIRLIX_DISPLAY_LOST);
  EXPECT_THAT(twirlix_last_error(), HasSubstr("X server"));
  struct Call {
    const char* name;
    twirlix_status status;
  };
  int width = 0;
  twirlix_form* another = nullptr;
  const Call calls[] = {
      {"show", twirlix_form_show(form)},
      {"set_bounds", twirlix_form_set_bounds(form, 30, 30, 64, 48)},
      {"get_bounds", twirlix_form_get_bounds(form, nullptr, nullptr, &width, nullptr)},
      {"rotate_create", twirlix_rotate_create(tw)},
      {"write_rastr", twirlix_write_rastr(tw)},
      {"rotate_closes", twirlix_rotate_closes(tw)},
      {"screen_size", twirlix_screen_size(&width, nullptr)},
      {"form_create", twirlix_form_create(0, 0, 8, 8, &another)},
  };
  for (const Call& call : calls) EXPECT_EQ(call.status, TWIRLIX_DISPLAY_LOST) << call.name;
  EXPECT_EQ(another, nullptr);
  // A property is no drawing: it still reads.
  EXPECT_EQ(twirlix_set_property(tw, "DobwdCreate", "4"), TWIRLIX_OK);

  EXPECT_EQ(twirlix_form_free(form), TWIRLIX_OK);
  EXPECT_EQ(twirlix_use_headless_display(0, 0), TWIRLIX_OK) << twirlix_last_error();
  ASSERT_EQ(twirlix_form_create(0, 0, 8, 8, &form), TWIRLIX_OK);
  EXPECT_EQ(twirlix_form_show(form), TWIRLIX_OK);
  EXPECT_EQ(twirlix_form_free(form), TWIRLIX_OK);
}

INSTANTIATE_TEST_SUITE_P(Signals, CApiX11, ::testing::Values(SIGTERM, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(signal.param == SIGKILL ? "Killed" : "ShutDown");
                         });

}  // namespace
}  // namespace capi_test
