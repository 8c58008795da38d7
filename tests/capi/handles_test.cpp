// Handles through the C interface: freed twice, used after their free, of the wrong kind, or
// null, each refused with an error and never a crash; a form frees what is on it; the display
// is chosen before forms are made.
#include <string>

#include "tests/capi/capi_fixture.h"

namespace capi_test {
namespace {

// The component is freed before its form, so the form's own free must cope with a component that
// is already gone. Each second free gets an error status instead of touching freed memory.
TEST_F(CApiTest, FreeingTwiceIsRefusedHarmlessly) {
  twirlix_form* form = nullptr;
  ASSERT_EQ(twirlix_form_create(0, 0, 10, 10, &form), TWIRLIX_OK);
  twirlix_component* tw = nullptr;
  ASSERT_EQ(twirlix_component_create(form, &tw), TWIRLIX_OK);
  EXPECT_EQ(twirlix_component_free(tw), TWIRLIX_OK);
  EXPECT_EQ(twirlix_component_free(tw), TWIRLIX_BAD_HANDLE);
  EXPECT_EQ(twirlix_form_free(form), TWIRLIX_OK);
  EXPECT_EQ(twirlix_form_free(form), TWIRLIX_BAD_HANDLE);
  // Read straight after the refused form_free, before further calls are made, so the text belongs
  // to that refusal.
  EXPECT_NE(std::string(twirlix_last_error()).find("freed"), std::string::npos);
  // Null is accepted as nothing to free, unlike a handle that was once valid.
  EXPECT_EQ(twirlix_form_free(nullptr), TWIRLIX_OK);
  EXPECT_EQ(twirlix_component_free(nullptr), TWIRLIX_OK);
}

TEST_F(CApiTest, AFormFreesItsComponentsAndTheirHandlesDieWithIt) {
  twirlix_form* form = nullptr;
  ASSERT_EQ(twirlix_form_create(0, 0, 10, 10, &form), TWIRLIX_OK);
  twirlix_component* first = nullptr;
  twirlix_component* second = nullptr;
  ASSERT_EQ(twirlix_component_create(form, &first), TWIRLIX_OK);
  ASSERT_EQ(twirlix_component_create(form, &second), TWIRLIX_OK);
  ASSERT_EQ(twirlix_form_free(form), TWIRLIX_OK);
  // After the form is freed, playing, setting a property and freeing must each be refused for both
  // components, so the caller must not free them again.
  for (twirlix_component* gone : {first, second}) {
    EXPECT_EQ(twirlix_rotate_create(gone), TWIRLIX_BAD_HANDLE);
    EXPECT_EQ(twirlix_set_property(gone, "DobwdCreate", "2"), TWIRLIX_BAD_HANDLE);
    EXPECT_EQ(twirlix_component_free(gone), TWIRLIX_BAD_HANDLE);
  }
  // The variable still holds the dead component's handle here, so the null check that follows
  // shows that a failed create clears its output.
  EXPECT_EQ(twirlix_component_create(form, &first), TWIRLIX_BAD_HANDLE);
  EXPECT_EQ(first, nullptr);
}

// The second form is made right after the first is freed, with the same arguments. If handles were
// plain heap addresses, the allocator could hand out the same one again and the stale handle would
// then act on the new form.
TEST_F(CApiTest, AHandleIsNeverGivenTwiceSoAStaleOneNamesNothingNew) {
  twirlix_form* old_form = nullptr;
  ASSERT_EQ(twirlix_form_create(0, 0, 10, 10, &old_form), TWIRLIX_OK);
  ASSERT_EQ(twirlix_form_free(old_form), TWIRLIX_OK);
  twirlix_form* new_form = nullptr;
  ASSERT_EQ(twirlix_form_create(0, 0, 10, 10, &new_form), TWIRLIX_OK);
  EXPECT_NE(new_form, old_form);
  EXPECT_EQ(twirlix_form_show(old_form), TWIRLIX_BAD_HANDLE);
  EXPECT_EQ(twirlix_form_free(new_form), TWIRLIX_OK);
}

// The cast changes the type the compiler sees but not the value, so the refusal has to come from a
// check at run time. The frees are tried too, as a mistaken one would destroy the fixture's
// objects.
TEST_F(CApiTest, AHandleOfTheOtherKindIsRefused) {
  // What a C caller's cast, or a script's untyped pointer, can pass.
  auto* form_as_component = reinterpret_cast<twirlix_component*>(form_);
  auto* component_as_form = reinterpret_cast<twirlix_form*>(tw_);
  EXPECT_EQ(twirlix_rotate_create(form_as_component), TWIRLIX_BAD_HANDLE);
  EXPECT_EQ(twirlix_component_free(form_as_component), TWIRLIX_BAD_HANDLE);
  EXPECT_EQ(twirlix_form_show(component_as_form), TWIRLIX_BAD_HANDLE);
  EXPECT_EQ(twirlix_form_free(component_as_form), TWIRLIX_BAD_HANDLE);
  // A value that was not handed out must be turned down without being followed as a pointer.
  auto* made_up = reinterpret_cast<twirlix_form*>(static_cast<std::uintptr_t>(0xDEADBEEF));
  EXPECT_EQ(twirlix_form_hide(made_up), TWIRLIX_BAD_HANDLE);
  // Both still work.
  EXPECT_EQ(twirlix_rotate_create(tw_), TWIRLIX_OK);
  EXPECT_EQ(twirlix_form_show(form_), TWIRLIX_OK);
}

TEST_F(CApiTest, NullAndOutOfRangeArgumentsAreRefused) {
  EXPECT_EQ(twirlix_form_create(0, 0, 10, 10, nullptr), TWIRLIX_BAD_ARGUMENT);
  // Starts as something other than null, so that the check below can tell a cleared output from an
  // untouched one.
  twirlix_form* form = reinterpret_cast<twirlix_form*>(1);
  EXPECT_EQ(twirlix_form_create(0, 0, -1, 10, &form), TWIRLIX_BAD_ARGUMENT);
  EXPECT_EQ(form, nullptr);  // an output is cleared when the call fails
  // A size out of range is a bad argument. A sound size whose far edge passes the largest int gets
  // TWIRLIX_REFUSED instead, as edges_test.cpp expects.
  EXPECT_EQ(twirlix_form_create(0, 0, 40000, 10, &form), TWIRLIX_BAD_ARGUMENT);
  EXPECT_EQ(twirlix_component_create(form_, nullptr), TWIRLIX_BAD_ARGUMENT);
  EXPECT_EQ(twirlix_effect_done(tw_, nullptr), TWIRLIX_BAD_ARGUMENT);
  EXPECT_EQ(twirlix_form_set_bounds(form_, 0, 0, -5, 5), TWIRLIX_BAD_ARGUMENT);
  unsigned char pixel[3] = {};
  // Two pixels at three bytes each need a row of 6 bytes, so a stride of 3 is too short. The next
  // call has a stride that fits one pixel, leaving the null picture as its fault.
  EXPECT_EQ(twirlix_form_set_picture(form_, pixel, 2, 1, 3), TWIRLIX_BAD_ARGUMENT);
  EXPECT_EQ(twirlix_form_set_picture(form_, nullptr, 1, 1, 3), TWIRLIX_BAD_ARGUMENT);
  EXPECT_EQ(twirlix_screen_read(nullptr, 0, 0), TWIRLIX_BAD_ARGUMENT);
}

TEST_F(CApiTest, TheDisplayIsChosenBeforeFormsAreMade) {
  EXPECT_EQ(twirlix_use_headless_display(200, 100), TWIRLIX_BUSY);  // the fixture's form
  // The fixture's form is alive here as well, yet the answer is not TWIRLIX_BUSY: the size is
  // checked before the question of living forms.
  EXPECT_EQ(twirlix_use_headless_display(-1, 5), TWIRLIX_BAD_ARGUMENT);
  EXPECT_EQ(twirlix_use_desktop_display(), TWIRLIX_NO_DISPLAY);  // Windows only
  // The screen is still the fixture's 320 wide, so the refused calls changed nothing. The height
  // may be left out by passing null.
  int width = 0;
  ASSERT_EQ(twirlix_screen_size(&width, nullptr), TWIRLIX_OK);
  EXPECT_EQ(width, 320);
}

// Choosing by name keeps the same rule as the direct call, with options or without, and leaves the
// present screen as it is.
TEST_F(CApiTest, NoDisplayIsChosenWhileFormsAreMade) {
  EXPECT_EQ(twirlix_use_display("headless", "200x100"), TWIRLIX_BUSY);
  EXPECT_EQ(twirlix_use_display("headless", nullptr), TWIRLIX_BUSY);
  int width = 0;
  ASSERT_EQ(twirlix_screen_size(&width, nullptr), TWIRLIX_OK);
  EXPECT_EQ(width, 320);
}

// By name, with no form made: each case the status and the message it leaves.
struct UseDisplayCase {
  // May be null, which is itself one of the cases; the loop must not build a string from it.
  const char* name;
  const char* options;
  twirlix_status status;
  // Compared when the name is not null; for the null name the status alone is checked.
  std::string message;
};

// Uses no fixture, because the fixture's form would make each choice answer TWIRLIX_BUSY. The
// order of the table matters: the successes come first, and the failures after them must leave the
// last chosen screen in place, which the size check after the loop relies on.
TEST(CApiDisplays, ADisplayIsChosenByNameWithItsOwnOptions) {
  const UseDisplayCase cases[] = {
      {"headless", "200x100", TWIRLIX_OK, ""},
      {"headless", nullptr, TWIRLIX_OK, ""},
      {"headless", "", TWIRLIX_OK, ""},
      {"headless", "200", TWIRLIX_BAD_ARGUMENT,
       "a headless screen is 1 to 32768 pixels a side, given as WIDTHxHEIGHT, not '200'"},
      {"wayland", nullptr, TWIRLIX_NO_DISPLAY, "no display is named 'wayland'"},
      {"desktop", nullptr, TWIRLIX_NO_DISPLAY, "only Windows has the desktop display"},
      {nullptr, nullptr, TWIRLIX_BAD_ARGUMENT, ""},
  };
  for (const UseDisplayCase& c : cases) {
    SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "(null)") + " " +
                 (c.options != nullptr ? c.options : "(null)"));
    EXPECT_EQ(twirlix_use_display(c.name, c.options), c.status);
    if (c.name != nullptr) {
      EXPECT_EQ(std::string(twirlix_last_error()), c.message);
    }
  }
  int width = 0;
  int height = 0;
  ASSERT_EQ(twirlix_screen_size(&width, &height), TWIRLIX_OK);
  EXPECT_EQ(width, 1024);  // the last one made: the default size
  EXPECT_EQ(height, 768);
  // A display can be replaced by another as long as no form lives; the new size shows at once.
  ASSERT_EQ(twirlix_use_headless_display(200, 100), TWIRLIX_OK);
  ASSERT_EQ(twirlix_screen_size(&width, &height), TWIRLIX_OK);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
}

TEST_F(CApiTest, AWindowThatIsNotThereIsNotAdopted) {
  twirlix_form* form = nullptr;
  EXPECT_EQ(twirlix_form_adopt(0x1234, &form), TWIRLIX_NO_WINDOW);  // headless adopts none
  EXPECT_EQ(form, nullptr);
  // The cause, as a user who forgot to choose the X11 display first needs it.
  EXPECT_NE(std::string(twirlix_last_error()).find("choose the X11 display before adopting"),
            std::string::npos)
      << twirlix_last_error();
  // Zero is refused like any other window that is not there. This call comes last because the
  // message checked above belongs to the first refusal.
  EXPECT_EQ(twirlix_form_adopt(0, &form), TWIRLIX_NO_WINDOW);
}

// A literal on purpose of comparison: it must change together with the version macros, which
// manual_test.cpp holds against the same function.
TEST(CApiVersion, IsTheProjectsVersion) {
  EXPECT_STREQ(twirlix_version(), "1.0.0");
}

}  // namespace
}  // namespace capi_test
