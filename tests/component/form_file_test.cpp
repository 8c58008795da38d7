/*
 * Reads a TTwirlix out of form text and writes one back, to hold the reader, the writer and the
 * property setters to each other. The first test shows that stored values pass through the same
 * checks as assignments in code, so a refused value shows a message and keeps the default while
 * later lines still load. The second writes a component, reads the text and writes it again,
 * expecting the same text and no message.
 */
#include <gtest/gtest.h>

#include <memory>

#include "component/TTwirlix.h"
#include "component/twirlix_class.h"
#include "component_fixture.h"
#include "host/text/cp1251.h"
#include "host/formfile/form_reader.h"
#include "host/formfile/form_writer.h"

namespace {

using component_test::ComponentTest;
using component_test::utf8;

class TwirlixFormFileTest : public ComponentTest {
 protected:
  TwirlixFormFileTest() { register_twirlix_class(); }
};

// The setters run in table order: WdminCreate meets the constructor's DobwdCreate of 1.
TEST_F(TwirlixFormFileTest, AssignsStoredValuesInTableOrderThroughTheChecks) {
  const std::unique_ptr<host::TForm> form = host::read_form(
      "object Form1: TForm\n"
      "  Width = 1000\n"
      "  object Twirlix1: TTwirlix\n"
      "    WdminCreate = 0\n"
      "    DobwdCreate = -5\n"
      "    DobygCreate = 0.25\n"
      "  end\n"
      "end\n");
  ASSERT_EQ(messages_.calls().size(), 1u);
  EXPECT_EQ(host::cp1251_to_utf8(messages_.calls()[0].message),
            utf8(u8"Свойство WdminCreate не может быть меньше свойства DobwdCreate"));
  const TTwirlix& t = *host::as<TTwirlix>(form->FindComponent("Twirlix1"));
  EXPECT_EQ(t.WdminCreate(), 1000);
  EXPECT_EQ(t.DobwdCreate(), -5);
  EXPECT_EQ(t.DobygCreate(), 0.25);  // loading went on after the refusal
}

TEST_F(TwirlixFormFileTest, AStoredComponentReadsBackAlike) {
  form_.SetName("Form1");
  TTwirlix& t = host::make_owned<TTwirlix>(form_);
  t.SetName("Twirlix1");
  t.SetDobwdCreate(-5);
  // 500 is above the default DobwdCreate of 1, so reading back, which sets WdminCreate before
  // DobwdCreate, draws no refusal.
  t.SetWdminCreate(500);
  t.SetDobygClose(-0.1);
  t.SetDobsleepClose(4294967295u);
  t.SetFileNamerastr("\xD0\xE0\xF1\xF2\xF0.rrr");  // Растр.rrr
  const std::string text = host::write_form(form_);
  // Doubles appear with 17 significant digits, enough to read back the same value: 0.1 becomes
  // 0.10000000000000001.
  EXPECT_NE(
      text.find("    WdminCreate = 500\n"
                "    DobwdCreate = -5\n"
                "    DobygCreate = 0.10000000000000001\n"
                "    DobsleepCreate = 0\n"
                "    WdminClose = 1000\n"
                "    DobwdClose = 1\n"
                "    DobygClose = -0.10000000000000001\n"
                "    DobsleepClose = 4294967295\n" +
                utf8(u8"    FileNamerastr = 'Растр.rrr'\n") + "    FileNamesize = 'Size.sss'\n"),
      std::string::npos)
      << text;
  const std::unique_ptr<host::TForm> back = host::read_form(text);
  EXPECT_TRUE(messages_.calls().empty());
  EXPECT_EQ(host::write_form(*back), text);
}

}  // namespace
