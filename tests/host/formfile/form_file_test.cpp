/*
 * Runs forms through the text format in both directions: built in memory and written, read into a
 * new form or a given one, and saved to disk and loaded. The reader finds classes by name in the
 * registry, so the fixture registers the test classes around each test. Probe records its setter
 * calls and the owner's width at construction, which exposes the order the reader works in. The
 * fault tests pin the line number each error carries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/formfile/form_reader.h"
#include "host/formfile/form_writer.h"
#include "tests/host/test_classes.h"
#include "tests/support/scratch_dir.h"

namespace {

using host::EReadError;
using host_test::Probe;
using host_test::Registered;

// Both registrations last as long as the fixture, so TProbe and TMainForm can be looked up
// throughout each test. TForm is found without one.
class FormFileTest : public ::testing::Test {
 protected:
  Registered probe_class_{Probe::StaticClass()};
  Registered main_form_class_{host_test::TMainForm::StaticClass()};
};

// The checked cast raises if the component at this index is of another class, instead of handing
// back a wrong reference.
Probe& probe_at(const host::TForm& form, int index) {
  return *host::as<Probe>(form.Components(index));
}

// The exact text the writer must give. Text is UTF-8 here although the property holds
// Windows-1251, an apostrophe is doubled, and the line feed stands outside the quotes as #10. The
// second probe has no name, so its header is the class alone, and its zero and empty values are
// still stored.
constexpr const char* stored_form =
    "object Form1: TForm\n"
    "  Left = 10\n"
    "  Top = -20\n"
    "  Width = 1000\n"
    "  Height = 600\n"
    "  object Probe1: TProbe\n"
    "    Small = 65535\n"
    "    Signed = -5\n"
    "    Real = 0.10000000000000001\n"
    "    Large = 4294967295\n"
    "    Text = '\xD0\xA0\xD0\xB0\xD1\x81\xD1\x82\xD1\x80 ''1'''#10'.rrr'\n"
    "  end\n"
    "  object TProbe\n"
    "    Small = 0\n"
    "    Signed = 0\n"
    "    Real = 0\n"
    "    Large = 0\n"
    "    Text = ''\n"
    "  end\n"
    "end\n";

TEST_F(FormFileTest, WhatIsWrittenReadsBackAsTheSameForm) {
  host::TForm form(nullptr);
  form.SetName("Form1");
  form.SetBounds(10, -20, 1000, 600);
  Probe& probe = host::make_owned<Probe>(form);
  probe.SetName("Probe1");
  probe.SetSmall(65535);
  probe.SetSigned(-5);
  probe.SetReal(0.1);
  probe.SetLarge(4294967295u);
  probe.SetText("\xD0\xE0\xF1\xF2\xF0 '1'\n.rrr");  // Windows-1251
  host::make_owned<Probe>(form);
  EXPECT_EQ(host::write_form(form), stored_form);

  const std::unique_ptr<host::TForm> back = host::read_form(stored_form);
  EXPECT_EQ(back->Name(), "Form1");
  EXPECT_EQ(back->Left(), 10);
  EXPECT_EQ(back->Top(), -20);
  ASSERT_EQ(back->ComponentCount(), 2);
  const Probe& read = probe_at(*back, 0);
  EXPECT_EQ(read.Owner(), back.get());
  EXPECT_EQ(read.Name(), "Probe1");
  EXPECT_EQ(read.Text(), probe.Text());
  EXPECT_EQ(read.Real(), 0.1);
  EXPECT_EQ(probe_at(*back, 1).Name(), "");
  // Writing the form that was read compares every stored value at once, including those not
  // checked singly above.
  EXPECT_EQ(host::write_form(*back), stored_form);
}

TEST_F(FormFileTest, StoredValuesGoThroughTheSettersInTableOrder) {
  const auto form = host::read_form(
      "object F: TForm\n"
      "  object P: TProbe\n"
      "    Text = 'x'\n"
      "    Real = 1.5\n"
      "    Small = 3\n"
      "  end\n"
      "end\n");
  // The text stores Text, Real, Small, but the setters run in the order of the published table.
  // Signed and Large are not stored, so their setters are not called at all.
  EXPECT_EQ(probe_at(*form, 0).calls(), (std::vector<std::string>{"Small", "Real", "Text"}));
}

TEST_F(FormFileTest, TheFormsRectangleIsSetBeforeItsComponentsAreMade) {
  const auto form = host::read_form(
      "object F: TForm\n"
      "  object P: TProbe\n"
      "  end\n"
      "  Width = 777\n"
      "end\n");
  // Width stands after the object in the text, yet the probe already saw 777 when it was
  // constructed. Making components while going through the lines would break this.
  EXPECT_EQ(probe_at(*form, 0).owner_width_at_birth(), 777);
}

TEST_F(FormFileTest, MakesTheStoredFormClass) {
  const auto form = host::read_form("object Main: TMainForm\nend\n");
  EXPECT_EQ(form->ClassType(), host_test::TMainForm::StaticClass());
}

TEST_F(FormFileTest, FillsAGivenForm) {
  host_test::TMainForm form(nullptr);
  // The form is a TMainForm and the text says TForm, an ancestor, which is accepted.
  host::read_form("object Main: TForm\n  Height = 50\n  object P: TProbe\n  end\nend\n", form);
  EXPECT_EQ(form.Name(), "Main");
  EXPECT_EQ(form.Height(), 50);
  EXPECT_EQ(form.ComponentCount(), 1);
  // The file's class must be the form's or one of its ancestors; names stay unique.
  EXPECT_THROW(host::read_form("object Main: TProbe\nend\n", form), EReadError);
  // The form still owns P from the first read, and p is the same name when case is ignored.
  EXPECT_THROW(host::read_form("object Main: TForm\n  object p: TProbe\n  end\nend\n", form),
               EReadError);
  host::TForm plain(nullptr);
  // The opposite direction fails: a plain TForm cannot stand in for its descendant TMainForm.
  EXPECT_THROW(host::read_form("object Main: TMainForm\nend\n", plain), EReadError);
}

TEST_F(FormFileTest, ABadFileChangesNothingOfAGivenForm) {
  host::TForm form(nullptr);
  form.SetWidth(300);
  // The fault, 70000 in a 16-bit property, sits in the last object. Width and P before it are
  // valid, so a reader that applied values as it went would leave both behind in the form.
  EXPECT_THROW(host::read_form("object F: TForm\n"
                               "  Width = 5\n"
                               "  object P: TProbe\n"
                               "  end\n"
                               "  object Q: TProbe\n"
                               "    Small = 70000\n"
                               "  end\n"
                               "end\n",
                               form),
               EReadError);
  EXPECT_EQ(form.Width(), 300);
  EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(FormFileTest, ToleratesBomCrLfBlankLinesAndKeywordCase) {
  // Class and property names are matched without regard to case as well: tform and width are
  // found.
  const auto form = host::read_form(
      "\xEF\xBB\xBFOBJECT F: tform\r\n\r\n  width = 5\r\n\tObject P: TProbe\r\n"
      "  END\r\nEnd\r\n\r\n");
  EXPECT_EQ(form->Width(), 5);
  EXPECT_EQ(form->ComponentCount(), 1);
}

TEST_F(FormFileTest, FaultsAreReportedWithTheirLine) {
  std::string deep = "object F: TForm\n";
  for (int i = 0; i < 40; ++i) deep += "object P" + std::to_string(i) + ": TProbe\n";
  struct Case {
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"", 0},
      {"\n  \n", 0},
      {"Width = 5\n", 1},
      {"inherited Form1: TForm\nend\n", 1},
      {"object Form1: TNope\nend\n", 1},
      {"object Form1: TProbe\nend\n", 1},
      {"object Form1 TForm\nend\n", 1},
      {"object 1Form: TForm\nend\n", 1},
      {"object Form1:\nend\n", 1},
      {"object Form1: TForm\n  Colour = 5\nend\n", 2},
      {"object Form1: TForm\n  Width = wide\nend\n", 2},
      {"object Form1: TForm\n  Width =\nend\n", 2},
      {"object Form1: TForm\n  Font.Name = 'x'\nend\n", 2},
      {"object Form1: TForm\n  garbage\nend\n", 2},
      {"object Form1: TForm\n  Width = 1\n  width = 2\nend\n", 3},
      {"object Form1: TForm\n  object P: TNope\n  end\nend\n", 2},
      {"object Form1: TForm\n\n  object P: TProbe\n    Small = 70000\n  end\nend\n", 4},
      {"object Form1: TForm\n  object P: TProbe\n    Text = 'open\n  end\nend\n", 3},
      {"object Form1: TForm\n  object P: TProbe\n  end\n  object p: TProbe\n  end\nend\n", 4},
      {"object Form1: TForm\n  Width = 1\n", 2},
      {"object Form1: TForm\nend\nend\n", 3},
      {deep, 33},  // the 33rd object nests too deep
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Caught by hand because the line and the message of the exception are checked too.
    try {
      host::read_form(c.text);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      if (c.line > 0) {
        // rfind from position 0 can match only at the start, so this asks whether the message
        // begins with the line number.
        EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line), 0), 0u);
      }
    }
  }
}

// Duplicates are found among many names, in any case, and the first one is named.
TEST_F(FormFileTest, ADuplicateAmongManyNamesIsFoundWithTheLineOfTheFirst) {
  std::string text = "object Form1: TForm\n";
  for (int i = 0; i < 500; ++i) text += "  Value" + std::to_string(i) + " = 1\n";
  text += "  VALUE250 = 2\nend\n";
  try {
    host::read_form(text);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.line(), 502);
    EXPECT_NE(std::string(e.what()).find("VALUE250 is stored twice (first on line 252)"),
              std::string::npos)
        << e.what();
  }
  std::string objects = "object Form1: TForm\n";
  for (int i = 0; i < 500; ++i) objects += "  object P" + std::to_string(i) + ": TProbe\n  end\n";
  objects += "  object p250: TProbe\n  end\nend\n";
  EXPECT_THROW(host::read_form(objects), EReadError);
}

TEST_F(FormFileTest, SavesAndLoadsFiles) {
  const test_support::ScratchDir scratch;
  const std::filesystem::path dir = scratch.path();
  const auto form = host::read_form(stored_form);
  host::save_form_file(dir / "Unit1.dfm", *form);
  const auto loaded = host::load_form_file(dir / "Unit1.dfm");
  EXPECT_EQ(host::write_form(*loaded), stored_form);
  EXPECT_THROW(host::load_form_file(dir / "missing.dfm"), EReadError);
  // The parent directories do not exist and saving does not create them.
  EXPECT_THROW(host::save_form_file(dir / "no" / "such" / "dir.dfm", *form), host::EWriteError);
}

TEST_F(FormFileTest, AComponentNameThatIsNoIdentifierCannotBeWritten) {
  host::TForm form(nullptr);
  // SetName accepts the space; the refusal comes only when the form is written.
  form.SetName("Form 1");
  EXPECT_THROW(host::write_form(form), host::EWriteError);
}

}  // namespace
