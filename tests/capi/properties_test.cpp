// The published properties by name through the C interface: as text and typed, the
// component's refusals in both its words and English, and text that is no value.
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/capi/capi_fixture.h"
#include "tests/support/test_names.h"

namespace capi_test {
namespace {

// An index is a position in this list, 0 to 9. Either side of that range gives null rather than an
// error, so a caller can also walk the names until null.
TEST_F(CApiTest, ListsTheTenPropertiesInTheOrderAFormFileStoresThem) {
  const char* expected[] = {"WdminCreate",   "DobwdCreate", "DobygCreate", "DobsleepCreate",
                            "WdminClose",    "DobwdClose",  "DobygClose",  "DobsleepClose",
                            "FileNamerastr", "FileNamesize"};
  ASSERT_EQ(twirlix_property_count(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(twirlix_property_name(i), expected[i]);
  EXPECT_EQ(twirlix_property_name(10), nullptr);
  EXPECT_EQ(twirlix_property_name(-1), nullptr);
}

// The two widths start from the form, so "64" follows kFormWidth and changes with it. The angle
// reads back as the short "0.1", not as the longer decimal expansion of the nearest double.
TEST_F(CApiTest, ReadsTheDefaultsAsText) {
  EXPECT_EQ(get("WdminCreate"), "64");  // the form's width
  EXPECT_EQ(get("DobwdCreate"), "1");
  EXPECT_EQ(get("DobygCreate"), "0.1");
  EXPECT_EQ(get("DobsleepClose"), "0");
  EXPECT_EQ(get("FileNamerastr"), "Rastr.rrr");
  EXPECT_EQ(get("filenamesize"), "Size.sss");  // names compare without ASCII case
}

// One value the component takes. reads_back is kept apart from value so that a row can state a
// different spelling on reading; in the present rows the two are equal.
struct Accepted {
  const char* name;
  const char* property;
  const char* value;
  const char* reads_back;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by its name
// instead of its raw bytes.
void PrintTo(const Accepted& c, std::ostream* os) {
  *os << c.name;
}

class AcceptedValue : public CApiTest, public ::testing::WithParamInterface<Accepted> {};

TEST_P(AcceptedValue, IsStoredAndReadsBack) {
  const Accepted& c = GetParam();
  ASSERT_EQ(twirlix_set_property(tw_, c.property, c.value), TWIRLIX_OK) << twirlix_last_error();
  // Checked before get() makes another call: an accepted value leaves the error text empty.
  EXPECT_STREQ(twirlix_last_error(), "");
  EXPECT_EQ(get(c.property), c.reads_back);
  EXPECT_TRUE(shown_.calls().empty());
}

// The rows sit at the edges of the rules. A step of 64 equals the starting width of 64 and is
// allowed, while 65 is refused further down. Negative steps and angles pass because zero is the
// value ruled out, and 1e-300 is tiny but not zero. 4294967295 is the largest 32-bit unsigned
// number. The lower-case property name also exercises the case-blind lookup on writing.
INSTANTIATE_TEST_SUITE_P(
    Values, AcceptedValue,
    ::testing::Values(Accepted{"StepAsWide", "DobwdCreate", "64", "64"},
                      Accepted{"NegativeStep", "DobwdClose", "-5", "-5"},
                      Accepted{"NegativeAngle", "dobygcreate", "-0.25", "-0.25"},
                      Accepted{"TinyAngle", "DobygClose", "1e-300", "1e-300"},
                      Accepted{"WaitForever", "DobsleepCreate", "4294967295", "4294967295"},
                      Accepted{"CyrillicName", "FileNamerastr",
                               "\xD0\xA0\xD0\xB0\xD1\x81\xD1\x82\xD1\x80.rrr",
                               "\xD0\xA0\xD0\xB0\xD1\x81\xD1\x82\xD1\x80.rrr"}),
    twirlix_test::NameFromPrintTo());

// One value that parses correctly but breaks a rule of the component. own is the component's
// message as UTF-8 and english its counterpart; both are compared whole, so a change of wording
// must be made here too.
struct Refused {
  const char* name;
  const char* property;
  const char* value;
  const char8_t* own;
  const char* english;
};

void PrintTo(const Refused& c, std::ostream* os) {
  *os << c.name;
}

class RefusedValue : public CApiTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedValue, KeepsTheOldValueAndGivesBothMessagesWithoutShowingThem) {
  const Refused& c = GetParam();
  const std::string before = get(c.property);
  ASSERT_EQ(twirlix_set_property(tw_, c.property, c.value), TWIRLIX_REFUSED);
  // char8_t is a type of its own in C++20, so the expected text is cast to the plain char that the
  // comparison takes. Both messages are read before get(), which is another interface call and
  // could replace them.
  EXPECT_STREQ(twirlix_last_error(), reinterpret_cast<const char*>(c.own));
  EXPECT_STREQ(twirlix_last_error_english(), c.english);
  EXPECT_EQ(get(c.property), before);
  EXPECT_TRUE(shown_.calls().empty()) << "a refusal reached the host's message box unasked";
}

// These rows rely on the fixture's defaults: 65 is one more than the WdminCreate of 64, and a
// WdminClose of 0 is less than the DobwdClose of 1. Negative zero compares equal to zero. NaN does
// not, yet it is refused with the same words, so a bare comparison with 0 would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValue,
    ::testing::Values(
        Refused{"StepZero", "DobwdCreate", "0", u8"Свойство DobwdCreate не может равняться 0",
                "Property DobwdCreate cannot equal 0"},
        Refused{"StepWiderThanStart", "DobwdCreate", "65",
                u8"Свойство DobwdCreate не может быть больше свойства WdminCreate",
                "Property DobwdCreate cannot be greater than property WdminCreate"},
        Refused{"EndBelowStep", "WdminClose", "0",
                u8"Свойство WdminClose не может быть меньше свойства DobwdClose",
                "Property WdminClose cannot be less than property DobwdClose"},
        Refused{"NegativeZeroAngle", "DobygClose", "-0",
                u8"Свойство DobygClose не может равняться 0", "Property DobygClose cannot equal 0"},
        Refused{"NanAngle", "DobygCreate", "nan", u8"Свойство DobygCreate не может равняться 0",
                "Property DobygCreate cannot equal 0"},
        Refused{"EmptyName", "FileNamesize", "", u8"Свойство FileNamesize не может быть nil",
                "Property FileNamesize cannot be nil (empty)"}),
    twirlix_test::NameFromPrintTo());

TEST_F(CApiTest, ARefusalIsShownByTheHostTooWhenAsked) {
  ASSERT_EQ(twirlix_show_refusals(1), TWIRLIX_OK);
  EXPECT_EQ(twirlix_set_property(tw_, "DobwdCreate", "0"), TWIRLIX_REFUSED);
  EXPECT_STREQ(twirlix_last_error_english(), "Property DobwdCreate cannot equal 0");
  // The switch takes no component handle, so it is not tied to tw_; it is turned off again here so
  // that later refusals stay silent. The second refusal below proves it, as the count stays at 1.
  ASSERT_EQ(twirlix_show_refusals(0), TWIRLIX_OK);
  // ASSERT rather than EXPECT, because the next line indexes the first call and needs it to exist.
  ASSERT_EQ(shown_.calls().size(), 1u);
  EXPECT_EQ(shown_.calls()[0].type, host::mtError);
  EXPECT_EQ(twirlix_set_property(tw_, "DobwdCreate", "0"), TWIRLIX_REFUSED);
  EXPECT_EQ(shown_.calls().size(), 1u);
}

// Text that cannot be turned into a value of the property's type. It fails with TWIRLIX_BAD_VALUE,
// where a well-formed value that breaks a rule gives TWIRLIX_REFUSED.
struct WrongText {
  const char* name;
  const char* property;
  const char* value;
};

void PrintTo(const WrongText& c, std::ostream* os) {
  *os << c.name;
}

class WrongTextValue : public CApiTest, public ::testing::WithParamInterface<WrongText> {};

TEST_P(WrongTextValue, IsNoValueAndChangesNothing) {
  const WrongText& c = GetParam();
  const std::string before = get(c.property);
  ASSERT_EQ(twirlix_set_property(tw_, c.property, c.value), TWIRLIX_BAD_VALUE);
  EXPECT_NE(std::string(twirlix_last_error()).find(c.property), std::string::npos)
      << twirlix_last_error();
  // These errors have a single wording, so both functions return the same text.
  EXPECT_STREQ(twirlix_last_error(), twirlix_last_error_english());
  EXPECT_EQ(get(c.property), before);
  EXPECT_TRUE(shown_.calls().empty());
}

// The whole text must be the number: a trailing space, a plus sign or a hex prefix spoils it.
// 2147483648 and 65536 are each one past the largest value of their type, and 1e999 is beyond a
// double. An empty text is no number for WdminClose, though for FileNamesize it is a value that
// gets refused. The last two rows differ: one is valid UTF-8 that the code page lacks, the other a
// lead byte with no continuation byte after it.
INSTANTIATE_TEST_SUITE_P(Values, WrongTextValue,
                         ::testing::Values(WrongText{"Word", "DobwdCreate", "eight"},
                                           WrongText{"TrailingSpace", "DobwdCreate", "8 "},
                                           WrongText{"LeadingPlus", "DobwdCreate", "+8"},
                                           WrongText{"Hex", "DobwdCreate", "0x10"},
                                           WrongText{"Fraction", "DobwdCreate", "2.5"},
                                           WrongText{"Int32Overflow", "DobwdClose", "2147483648"},
                                           WrongText{"UInt16Overflow", "WdminCreate", "65536"},
                                           WrongText{"UnsignedNegative", "DobsleepCreate", "-1"},
                                           WrongText{"EmptyNumber", "WdminClose", ""},
                                           WrongText{"RealTooLarge", "DobygCreate", "1e999"},
                                           WrongText{"RealWithComma", "DobygCreate", "0,1"},
                                           WrongText{"NotInCodePage", "FileNamerastr",
                                                     "\xE6\x97\xA5.rrr"},
                                           WrongText{"BrokenUtf8", "FileNamesize", "\xD0.sss"}),
                         twirlix_test::NameFromPrintTo());

TEST_F(CApiTest, AnUnknownNameIsToldApartFromABadValue) {
  EXPECT_EQ(twirlix_set_property(tw_, "Dobwd", "8"), TWIRLIX_UNKNOWN_PROPERTY);
  // The message quotes the name as the caller gave it; a prefix of a real name, such as this one,
  // does not match.
  EXPECT_NE(std::string(twirlix_last_error()).find("'Dobwd'"), std::string::npos);
  char buffer[16];
  EXPECT_EQ(twirlix_get_property(tw_, "Width", buffer, sizeof buffer, nullptr),
            TWIRLIX_UNKNOWN_PROPERTY);  // the form's, not the component's
  EXPECT_EQ(twirlix_set_property(tw_, nullptr, "8"), TWIRLIX_BAD_ARGUMENT);
  EXPECT_EQ(twirlix_set_property(tw_, "DobwdCreate", nullptr), TWIRLIX_BAD_ARGUMENT);
}

TEST_F(CApiTest, ATooSmallBufferIsLeftAsItWasAndTheSizeIsTold) {
  char buffer[6];
  // Filled with a known letter so that even a partial copy of the name would show.
  std::memset(buffer, 'x', sizeof buffer);
  size_t needed = 0;
  EXPECT_EQ(twirlix_get_property(tw_, "FileNamerastr", buffer, sizeof buffer, &needed),
            TWIRLIX_TOO_SMALL);
  EXPECT_EQ(needed, 10u);  // "Rastr.rrr" and its zero
  EXPECT_EQ(std::string(buffer, sizeof buffer), "xxxxxx");
  // A null buffer of size 0 is the way to ask for the size alone: the status is still
  // TWIRLIX_TOO_SMALL, but needed is set.
  EXPECT_EQ(twirlix_get_property(tw_, "FileNamerastr", nullptr, 0, &needed), TWIRLIX_TOO_SMALL);
  EXPECT_EQ(needed, 10u);
}

TEST_F(CApiTest, TypedValuesGoThroughTheSameSettersAndRanges) {
  EXPECT_EQ(twirlix_set_property_int(tw_, "DobwdCreate", 0), TWIRLIX_REFUSED);
  // 70000 does not fit 16 bits and is turned down rather than cut to its low bits, which would
  // give 4464.
  EXPECT_EQ(twirlix_set_property_int(tw_, "WdminCreate", 70000), TWIRLIX_BAD_VALUE);
  EXPECT_EQ(twirlix_set_property_int(tw_, "FileNamerastr", 1), TWIRLIX_BAD_VALUE);
  EXPECT_EQ(twirlix_set_property_double(tw_, "DobwdCreate", 2.5), TWIRLIX_BAD_VALUE);
  // A double is taken for an integer property when it is whole: 4.0 is stored as 4, while 2.5
  // above is refused instead of rounded.
  EXPECT_EQ(twirlix_set_property_double(tw_, "DobwdCreate", 4.0), TWIRLIX_OK);
  EXPECT_EQ(twirlix_set_property_int(tw_, "DobygCreate", 2), TWIRLIX_OK);
  int64_t whole = 0;
  EXPECT_EQ(twirlix_get_property_int(tw_, "DobwdCreate", &whole), TWIRLIX_OK);
  EXPECT_EQ(whole, 4);
  // The stored angle is 2.0, yet reading it as an integer fails: the property's kind decides, not
  // its present value. The other direction works, as WdminCreate shows below.
  EXPECT_EQ(twirlix_get_property_int(tw_, "DobygCreate", &whole), TWIRLIX_BAD_VALUE);
  double real = 0;
  EXPECT_EQ(twirlix_get_property_double(tw_, "DobygCreate", &real), TWIRLIX_OK);
  EXPECT_EQ(real, 2.0);
  EXPECT_EQ(twirlix_get_property_double(tw_, "WdminCreate", &real), TWIRLIX_OK);
  EXPECT_EQ(real, 64.0);
  EXPECT_EQ(twirlix_get_property_double(tw_, "FileNamesize", &real), TWIRLIX_BAD_VALUE);
  EXPECT_EQ(twirlix_set_property_double(tw_, "DobygClose", std::nan("")), TWIRLIX_REFUSED);
}

}  // namespace
}  // namespace capi_test
