#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "component/TTwirlix.h"
#include "component_fixture.h"
#include "host/objects/TForm.h"

namespace {

using component_test::ComponentTest;
using component_test::TmpDirEnv;

TEST_F(ComponentTest, StartsWithTheDefaultsOnAForm1000Wide) {
  const TTwirlix t(&form_);
  EXPECT_EQ(t.WdminCreate(), 1000);
  EXPECT_EQ(t.DobwdCreate(), 1);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(t.DobygCreate()), 0x3FB999999999999Au);
  EXPECT_EQ(t.DobsleepCreate(), 0u);
  EXPECT_EQ(t.WdminClose(), 1000);
  EXPECT_EQ(t.DobwdClose(), 1);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(t.DobygClose()), 0x3FB999999999999Au);
  EXPECT_EQ(t.DobsleepClose(), 0u);
  EXPECT_EQ(t.FileNamerastr(), "Rastr.rrr");
  EXPECT_EQ(t.FileNamesize(), "Size.sss");
  EXPECT_FALSE(t.effect_done());
  EXPECT_FALSE(t.image_held());
  EXPECT_EQ(t.image_dc(), nullptr);
  EXPECT_EQ(t.image_bitmap(), nullptr);
  EXPECT_EQ(t.image_width(), 0);
  EXPECT_EQ(t.image_height(), 0);
  EXPECT_EQ(t.temp_dir(), temp_.temp_dir());
  EXPECT_TRUE(messages_.calls().empty());
}

TEST_F(ComponentTest, AWidthBeyond16BitsKeepsItsLow16Bits) {
  const struct {
    int width;
    std::uint16_t kept;
  } cases[] = {{70000, 4464}, {65536, 0}, {65535, 65535}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    form_.SetWidth(c.width);
    const TTwirlix t(&form_);
    EXPECT_EQ(t.WdminCreate(), c.kept);
    EXPECT_EQ(t.WdminClose(), c.kept);
    EXPECT_EQ(t.GetFormWidth(), c.width);
  }
}

TEST_F(ComponentTest, ReadsTheFormsRectangleAfreshAtEveryCall) {
  const TTwirlix t(&form_);
  EXPECT_EQ(t.GetFormLeft(), 12);
  EXPECT_EQ(t.GetFormTop(), 34);
  form_.SetBounds(-5, 7, 320, 200);
  EXPECT_EQ(t.GetFormLeft(), -5);
  EXPECT_EQ(t.GetFormTop(), 7);
  EXPECT_EQ(t.GetFormWidth(), 320);
  EXPECT_EQ(t.GetFormHeight(), 200);
}

TEST_F(ComponentTest, CannotBeMadeWithoutAnOwner) {
  EXPECT_THROW(TTwirlix(nullptr), std::invalid_argument);
}

TEST_F(ComponentTest, CannotBeMadeOnAnOwnerThatIsNotAForm) {
  host::TComponent not_a_form(nullptr);
  EXPECT_THROW(TTwirlix{&not_a_form}, host::EInvalidCast);
  EXPECT_THROW(host::make_owned<TTwirlix>(not_a_form), host::EInvalidCast);
  EXPECT_EQ(not_a_form.ComponentCount(), 0);
}

// The directory is taken only when it fits the 99 characters the system is offered, terminator
// included; otherwise there is none (never the current directory, never "/").
TEST_F(ComponentTest, KeepsNoTemporaryDirectoryThatDoesNotFit) {
  const struct {
    std::size_t length;  // of TMPDIR, without the separator the system adds
    bool fits;
  } cases[] = {{97, true}, {98, false}, {120, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string dir(c.length, 'd');  // "/ddd…", built so as not to trip GCC 12's -Wrestrict
#ifdef _WIN32
    // A full path, as the system gives it back ("C:\ddd…"): one without its drive it would
    // lengthen.
    dir.replace(0, 3, "C:\\");
    const char separator = '\\';
#else
    dir.front() = '/';
    const char separator = '/';
#endif
    const TmpDirEnv env(dir);
    const TTwirlix t(&form_);
    EXPECT_EQ(t.temp_dir(), c.fits ? dir + separator : "");
  }
}

}  // namespace
