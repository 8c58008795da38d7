/*
 * Checks which property assignments the component accepts, which it refuses, and what a refusal
 * shows the user. One table drives the refusals: each row gets a fresh component, is brought to a
 * starting state, makes one bad assignment, and must leave the values unchanged and exactly one
 * message behind. The fixture's recorder collects those messages and is shared by the rows, so it
 * is emptied after each. Separate tests pin the message's raw bytes, the text written to standard
 * error when nothing records it, and the boundary values that must pass in silence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "component/TTwirlix.h"
#include "component_fixture.h"
#include "host/text/cp1251.h"

namespace {

using component_test::ComponentTest;
using component_test::utf8;

// The ten property values, to show what a refused assignment left unchanged.
struct Values {
  std::uint16_t wdmin_create, wdmin_close;
  std::int32_t dobwd_create, dobwd_close;
  double dobyg_create, dobyg_close;
  std::string rastr, size;
  // Doubles compare by value, so a NaN that got into a property would make the comparison fail,
  // even against itself.
  friend bool operator==(const Values&, const Values&) = default;
};

// The initialisers are matched to the members by position, so their order must follow the
// declaration in Values.
Values values_of(const TTwirlix& t) {
  return {t.WdminCreate(), t.WdminClose(), t.DobwdCreate(),   t.DobwdClose(),
          t.DobygCreate(), t.DobygClose(), t.FileNamerastr(), t.FileNamesize()};
}

// A nullptr `prepare` becomes an empty std::function, which the loop tests for before calling.
struct Refusal {
  const char* name;
  std::function<void(TTwirlix&)> prepare;  // accepted assignments before the refused one
  std::function<void(TTwirlix&)> refused;
  const char8_t* message;
};

const double nan = std::numeric_limits<double>::quiet_NaN();

// Rows without a `prepare` rely on the component's initial values: a step of 1001 is refused
// because the width starts at 1000.
const Refusal refusals[] = {
    {"WdminCreate below DobwdCreate", [](TTwirlix& t) { t.SetDobwdCreate(10); },
     [](TTwirlix& t) { t.SetWdminCreate(9); },
     u8"Свойство WdminCreate не может быть меньше свойства DobwdCreate"},
    {"DobwdCreate 0", nullptr, [](TTwirlix& t) { t.SetDobwdCreate(0); },
     u8"Свойство DobwdCreate не может равняться 0"},
    {"DobwdCreate above WdminCreate", nullptr, [](TTwirlix& t) { t.SetDobwdCreate(1001); },
     u8"Свойство DobwdCreate не может быть больше свойства WdminCreate"},
    {"WdminClose below DobwdClose", [](TTwirlix& t) { t.SetDobwdClose(10); },
     [](TTwirlix& t) { t.SetWdminClose(9); },
     u8"Свойство WdminClose не может быть меньше свойства DobwdClose"},
    {"DobwdClose 0", nullptr, [](TTwirlix& t) { t.SetDobwdClose(0); },
     u8"Свойство DobwdClose не может равняться 0"},
    {"DobwdClose above WdminClose", nullptr, [](TTwirlix& t) { t.SetDobwdClose(1001); },
     u8"Свойство DobwdClose не может быть больше свойства WdminClose"},
    {"DobygCreate 0", nullptr, [](TTwirlix& t) { t.SetDobygCreate(0.0); },
     u8"Свойство DobygCreate не может равняться 0"},
    {"DobygCreate -0", nullptr, [](TTwirlix& t) { t.SetDobygCreate(-0.0); },
     u8"Свойство DobygCreate не может равняться 0"},
    {"DobygCreate NaN", nullptr, [](TTwirlix& t) { t.SetDobygCreate(nan); },
     u8"Свойство DobygCreate не может равняться 0"},
    {"DobygClose -0", nullptr, [](TTwirlix& t) { t.SetDobygClose(-0.0); },
     u8"Свойство DobygClose не может равняться 0"},
    {"DobygClose NaN", nullptr, [](TTwirlix& t) { t.SetDobygClose(-nan); },
     u8"Свойство DobygClose не может равняться 0"},
    {"FileNamerastr empty", nullptr, [](TTwirlix& t) { t.SetFileNamerastr(""); },
     u8"Свойство FileNamerastr не может быть nil"},
    {"FileNamesize empty", nullptr, [](TTwirlix& t) { t.SetFileNamesize(""); },
     u8"Свойство FileNamesize не может быть nil"},
    // A width as 0..65535 against a signed step: 40000 is less than 65535.
    {"WdminCreate 16-bit unsigned",
     [](TTwirlix& t) { t.SetWdminCreate(65535), t.SetDobwdCreate(65535); },
     [](TTwirlix& t) { t.SetWdminCreate(40000); },
     u8"Свойство WdminCreate не может быть меньше свойства DobwdCreate"},
};

TEST_F(ComponentTest, ARefusedValueShowsItsMessageAndLeavesTheProperty) {
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    TTwirlix t(&form_);
    if (r.prepare) r.prepare(t);
    // A message from `prepare` would be taken for the refusal's own, so the row must start with
    // none.
    ASSERT_TRUE(messages_.calls().empty());
    const Values before = values_of(t);
    r.refused(t);
    EXPECT_EQ(values_of(t), before);
    // Fatal, because the next line indexes the first call.
    ASSERT_EQ(messages_.calls().size(), 1u);
    const host::MessageDlgCall& call = messages_.calls()[0];
    // Held as Windows-1251: one byte per character.
    EXPECT_EQ(host::cp1251_to_utf8(call.message), utf8(r.message));
    EXPECT_EQ(call.message, host::utf8_to_cp1251(utf8(r.message)));
    EXPECT_EQ(call.type, host::mtError);
    EXPECT_EQ(call.buttons, host::TMsgDlgButtons{host::mbOK});
    EXPECT_EQ(call.help_ctx, 0);
    messages_.clear();
  }
}

TEST_F(ComponentTest, MessagesAreWindows1251Bytes) {
  TTwirlix t(&form_);
  t.SetDobwdCreate(0);
  ASSERT_EQ(messages_.calls().size(), 1u);
  // The bytes are spelled out so that the check does not depend on the conversion helpers. The
  // space after \xEE also ends that escape; without it the D of DobwdCreate would be read as
  // another hex digit.
  EXPECT_EQ(messages_.calls()[0].message,
            "\xD1\xE2\xEE\xE9\xF1\xF2\xE2\xEE DobwdCreate \xED\xE5 \xEC\xEE\xE6\xE5\xF2 "
            "\xF0\xE0\xE2\xED\xFF\xF2\xFC\xF1\xFF 0");
}

#ifndef _WIN32  // Linux layer
// With no presenter of its own in place, a program sees the component's message, then the same
// in English, each on a line of its own (on standard error, where the default presenter writes;
// on Windows it is a message box).
TEST(SetterRefusalTest, TheMessageIsFollowedByAnEnglishLine) {
  // Declared before the form so that it outlives it: locals are destroyed in reverse order.
  const platform::DisplayScope display(platform::make_headless_display(640, 480));
  host::TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  TTwirlix t(&form);
  ::testing::internal::CaptureStderr();
  t.SetDobwdCreate(0);
  t.SetFileNamesize("");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            utf8(u8"Свойство DobwdCreate не может равняться 0\n") +
                "Property DobwdCreate cannot equal 0\n" +
                utf8(u8"Свойство FileNamesize не может быть nil\n") +
                "Property FileNamesize cannot be nil (empty)\n");
}
#endif  // Linux layer

TEST_F(ComponentTest, AcceptsWhatNoTestRefuses) {
  TTwirlix t(&form_);
  t.SetDobwdCreate(1000);  // equal to WdminCreate
  EXPECT_EQ(t.DobwdCreate(), 1000);
  t.SetWdminCreate(1000);  // equal to DobwdCreate
  t.SetDobwdCreate(-5);
  // The step has to be negative first: against the earlier step of 1000, a width of 0 would be
  // refused.
  t.SetWdminCreate(0);  // 0 is not less than -5
  EXPECT_EQ(t.WdminCreate(), 0);
  EXPECT_EQ(t.DobwdCreate(), -5);
  t.SetDobwdClose(-1);
  t.SetWdminClose(0);
  EXPECT_EQ(t.WdminClose(), 0);
  t.SetDobygCreate(-0.1);
  EXPECT_EQ(t.DobygCreate(), -0.1);
  // The zero test has no tolerance: a value this tiny passes, and it would read back as 0 if it
  // were narrowed to float.
  t.SetDobygClose(1e-300);
  EXPECT_EQ(t.DobygClose(), 1e-300);
  // Infinity is accepted, though NaN is refused with the message for 0.
  t.SetDobygClose(std::numeric_limits<double>::infinity());
  EXPECT_EQ(t.DobygClose(), std::numeric_limits<double>::infinity());
  // The setter refuses only an empty name; whether a path is usable as a store name is decided
  // later, as forget_stored_pair does with its no_store result.
  t.SetFileNamerastr("..\\pictures\\Form1.rrr");
  EXPECT_EQ(t.FileNamerastr(), "..\\pictures\\Form1.rrr");
  t.SetFileNamesize("/elsewhere/Size.sss");
  EXPECT_EQ(t.FileNamesize(), "/elsewhere/Size.sss");
  // The largest 32-bit unsigned value, which would come back changed from a signed or narrower
  // field.
  t.SetDobsleepCreate(4294967295u);
  t.SetDobsleepClose(0);
  EXPECT_EQ(t.DobsleepCreate(), 4294967295u);
  // The recorder is never cleared in this test, so one check covers every assignment above.
  EXPECT_TRUE(messages_.calls().empty());
}

}  // namespace
