// The two passes of the I/O definition parser: which files it accepts and where it stops
// (error code, expected character, line), the item tree it builds, and the bodies that a body
// load reads again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iowin/defs/io_help.h"
#include "iowin/defs/io_parser.h"
#include "iowin/defs/io_store.h"
#include "iowin/defs/io_tree.h"
#include "tests/iowin/io_test_support.h"

namespace {

using iotest::FindIoItem;
using iotest::IoErrorText;
using iotest::IoString;
using iotest::LoadIoText;

class IoParserTest : public ::testing::Test {
 protected:
  void SetUp() override { iotest::FreshIoDatabase(); }
};

struct GrammarCase {
  const char* text;
  const char* error;  // "code/value@line", "0/0@0" when accepted
};

TEST_F(IoParserTest, GrammarAcceptsAndRejectsWithCodeAndLine) {
  const GrammarCase cases[] = {
      // Accepted.
      {"R : \"t\" = { }, { };", "0/0@0"},
      {"R : \"t\" = { default 5; read; write; size word; valid 0xFF : NOREAD, 0x0F;"
       " address 0x10, 0x20; }, { };",
       "0/0@0"},
      {"R : \"t\" = { offset 0x10; }, { flag : S (7-4, 0) \"F\" = title : \"a\", \"b\","
       " 0 : \"x\", 1 : \"y\"; value (3) \"V\" = put : [%d], get : [D:0-3];"
       " help = \"h1\", \"h2\"; };",
       "0/0@0"},
      {"$G : \"g\" = { R : \"t\" = {},{}; $H : \"h\" = { %L : \"l\" = { \"a\" str(1,2),"
       " CR strd(3,4) bogus }; }; };",
       "0/0@0"},
      {"$G : \"g\" = { R : \"t\" = {},{};", "0/0@0"},  // a group closed by the end of the file
      {"R : \"t\" = {},{}; help = \"x\";", "0/0@0"},
      {"%L : \"l\" = { };", "0/0@0"},
      {"R : \"t\" = {},{ help = \"h\"; };", "0/0@0"},  // refused only by the body load
      // Refused.
      {"", "61/0@0"},
      {"// nothing but a comment\r\n", "61/0@0"},
      {"R \"t\" = {},{};", "5/58@1"},  // ':'
      {"R : t = {},{};", "3/0@1"},
      {"R : \"t\" {},{};", "5/61@1"},    // '='
      {"R : \"t\" = {} {};", "5/44@1"},  // ','
      {"R : \"t\" = {},{}", "5/59@2"},   // ';', seen at the end: behind the last line end
      {"R : \"t\" = { size half; },{};", "3/0@1"},
      {"R : \"t\" = { bogus; },{};", "3/0@1"},
      {"R : \"t\" = { default x; },{};", "3/0@1"},
      {"R : \"t\" = { valid 1 : 2, 3; },{};", "3/0@1"},
      {"R : \"t\" = { address 1 2; },{};", "5/59@1"},
      {"R : \"t\" = { size byte;", "3/0@2"},
      {"R : \"t\" = {},{ flag (1) \"F\" = 0 : \"a\", };", "3/0@1"},
      {"R : \"t\" = {},{ flag (1) \"F\" = 0 : \"a\" };", "5/59@1"},
      {"R : \"t\" = {},{ flag (1,) \"F\" = 0 : \"a\"; };", "3/0@1"},
      {"R : \"t\" = {},{ flag (32) \"F\" = 0 : \"a\"; };", "3/0@1"},
      {"R : \"t\" = {},{ flag 1 \"F\" = 0 : \"a\"; };", "5/40@1"},   // '('
      {"R : \"t\" = {},{ flag (1 \"F\" = 0 : \"a\"; };", "5/41@1"},  // ')'
      {"R : \"t\" = {},{ flag (1) F = 0 : \"a\"; };", "3/0@1"},
      {"R : \"t\" = {},{ flag : (1) \"F\" = 0 : \"a\"; };", "3/0@1"},
      {"R : \"t\" = {},{ flag (1) \"F\" = title \"a\", 0 : \"b\"; };", "5/58@1"},
      {"R : \"t\" = {},{ flag (1) \"F\" = title : 0 : \"b\"; };", "3/0@1"},
      {"R : \"t\" = {},{ flag (1) \"F\" = title : \"a\" 0 : \"b\"; };", "5/44@1"},
      {"R : \"t\" = {},{ flag (1) \"F\" = 0 \"b\"; };", "5/58@1"},
      {"R : \"t\" = {},{ value (1) \"V\" = put : \"x\"; };", "3/0@1"},
      {"R : \"t\" = {},{ value (1) \"V\" = ; };", "3/0@1"},
      {"R : \"t\" = {},{ value (1) \"V\" = put : [x] get : [H]; };", "5/59@1"},
      {"R : \"t\" = {},{ bogus };", "3/0@1"},
      {"R : \"t\" = {},{}; help = 1;", "3/0@1"},
      {"R : \"t\" = {},{}; help = \"a\", 2;", "3/0@1"},
      {"R : \"t\" = {},{}; help = \"a\" \"b\";", "5/59@1"},
      {"R : \"t\" = {},{}; }", "3/0@1"},  // left over behind the last item
      {"$G : \"g\" = { };", "3/0@1"},     // a group holds one or more items
      {"$G : \"g\" = { R : \"t\" = {},{}; } R2 : \"t\" = {},{};", "5/59@1"},
      {"$G \"g\" = { R : \"t\" = {},{}; };", "5/58@1"},
      {"%L : \"l\" = { \"a\" str 1, 2) };", "5/40@1"},
      {"%L : \"l\" = { \"a\" str(1 2) };", "5/44@1"},
      {"%L : \"l\" = { \"a\" str(x, 2) };", "3/0@1"},
      {"%L : \"l\" = { \"a\"", "5/125@2"},  // '}'
      {"%1 : \"l\" = { };", "3/0@1"},
      {"/", "3/0@2"},  // the "/" looked for a second "/" behind the line end
      {"\"s\"", "3/0@1"},
      {"R : \"t\" = {\r\n size byte;\r\n bogus;\r\n},{};", "3/0@3"},
      {"R : \"t\" = {\n}\n,\n{ x };", "3/0@4"},
      // The line is where the lexer stands: the scan of R3 went on behind its line end.
      {"\r\n\r\nR : \"t\" = {},{};\r\nR2 : \"t\" = {},{}\r\nR3", "5/59@6"},
      {"\r\n\r\nR : \"t\" = {},{};\r\nR2 : \"t\" = {},{}\r\n}", "5/59@5"},
  };
  for (const GrammarCase& c : cases) {
    iotest::FreshIoDatabase();
    const uint16_t lines = LoadIoText(c.text);
    EXPECT_EQ(IoErrorText(), c.error) << c.text;
    if (std::string(c.error) != "0/0@0") {
      EXPECT_EQ(lines, 0) << c.text;
    }
  }
}

TEST_F(IoParserTest, StringsAndTitleListsLongerThanTheirLimitsAreError4) {
  const std::string title(129, 't');
  LoadIoText("\r\nR : \"" + title + "\" = {},{};");
  EXPECT_EQ(IoErrorText(), "4/0@2");
  // Titles packed with their length bytes: 132 bytes at most, the end byte included.
  const std::string a(64, 'a'), b(64, 'b');
  iotest::FreshIoDatabase();
  LoadIoText("R : \"t\" = {},{ flag (0) \"F\" = title : \"" + a + "\", \"" + b.substr(0, 63) +
             "\", 0 : \"x\"; };");
  EXPECT_EQ(IoErrorText(), "0/0@0");  // 1 + 64 + 1 + 63 + 1 = 130
  iotest::FreshIoDatabase();
  LoadIoText("R : \"t\" = {},{ flag (0) \"F\" = title : \"" + a + "\", \"" + b +
             "\", \"cd\","
             " 0 : \"x\"; };");
  EXPECT_EQ(IoErrorText(), "4/0@1");
}

TEST_F(IoParserTest, GroupsNestAtMostAHundredDeep) {
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "$G" + std::to_string(i) + " : \"g\" = {\n";
    text += "R : \"t\" = {},{};\n";
    for (int i = 0; i < depth; ++i) text += "};\n";
    return text;
  };
  EXPECT_GT(LoadIoText(nested(99)), 0);
  iotest::FreshIoDatabase();
  EXPECT_EQ(LoadIoText(nested(100)), 0);
  EXPECT_EQ(IoErrorText(), "3/0@101");  // at the "{" of the 100th group, seen behind its line
}

// A file with every kind of item and attribute, for the tree and body details.
constexpr char kTreeFile[] =
    "$PORT : \"Ports\" = {\r\n"                                                              // 1
    "  P0 : \"Port 0\" = { size byte; default 0x5A; valid 0xFF, 0x0F;\r\n"                   // 2
    "       offset 0x400, 0x03FFF400; }, {\r\n"                                              // 3
    "    flag : S (7-4) \"HIGH NIBBLE NAME\" = title : \"t1\", \"t2\",\r\n"                  // 4
    "         0 : \"zero\", 15 : \"all\";\r\n"                                               // 5
    "    help = \"field help 1\", \"field help two\";\r\n"                                   // 6
    "    flag (3, 1-0) \"LOW\" = 0 : \"a\", 1 : \"bb\", 2 : \"ccc\";\r\n"                    // 7
    "    value (3-0) \"A NAME OF 19 CHARS\" = put : [%4x], get : [D:4-7];\r\n"               // 8
    "  };\r\n"                                                                               // 9
    "  help = \"item help\";\r\n"                                                            // 10
    "  RX : \"Receive\" = { size long; valid 0xFF : noread, 0; address 0x1234; }, { };\r\n"  // 11
    "};\r\n"                                                                                 // 12
    "%MAP : \"Map\" = { \"ROM \" str(1, 8) CR \"RAM\" strd(2, 6), str(3, 4) };\r\n"          // 13
    "W : \"Word\" = { size word; }, { value (15-0) \"W\" = put : [%d]; };\r\n";              // 14

TEST_F(IoParserTest, TheWholeFilePassBuildsTheTree) {
  ASSERT_EQ(LoadIoText(kTreeFile), 3);  // PORT, MAP, W: every group starts collapsed
  const uint16_t port = FindIoItem("PORT"), p0 = FindIoItem("P0"), rx = FindIoItem("RX");
  const uint16_t map = FindIoItem("MAP"), w = FindIoItem("W");
  EXPECT_EQ(port, 1);
  EXPECT_EQ(p0, 2);
  EXPECT_EQ(rx, 3);
  EXPECT_EQ(map, 4);
  EXPECT_EQ(w, 5);
  IoItemNode* g = GetIoItemNode(port);
  EXPECT_EQ(g->flags, kIoItemGroup);
  EXPECT_EQ(IoString(g->title), "Ports");
  EXPECT_EQ(g->first_child, p0);
  EXPECT_EQ(g->next_sibling, map);
  EXPECT_EQ(g->back_link, 0);
  EXPECT_EQ(g->collapsed, 1);
  EXPECT_EQ(g->depth, 0);

  IoItemNode* r = GetIoItemNode(p0);
  EXPECT_EQ(r->flags, kIoItemSecondAddress);
  EXPECT_EQ(r->size, 1);
  EXPECT_EQ(+r->value, 0x5Au);
  EXPECT_EQ(+r->read_mask, 0xFFu);
  EXPECT_EQ(+r->write_mask, 0x0Fu);
  EXPECT_EQ(+r->address, 0xFFFFF400u);         // offset or'ed with the I/O base
  EXPECT_EQ(+r->second_address, 0x03FFF400u);  // the second one as it stands
  EXPECT_EQ(r->back_link, port);
  EXPECT_EQ(r->next_sibling, rx);
  EXPECT_EQ(r->depth, 1);
  EXPECT_EQ(+r->body_position, std::string(kTreeFile).find("P0 :"));
  EXPECT_EQ(r->help_row, kIoItemHelpRow);
  EXPECT_EQ(r->help_column, kIoHelpColumn);
  EXPECT_EQ(r->help_line_count, 1);
  EXPECT_EQ(r->help_width, 9);

  IoItemNode* x = GetIoItemNode(rx);
  EXPECT_EQ(x->flags, kIoItemNoAutoRead | kIoItemValueUnknown);  // only the first letter counts
  EXPECT_EQ(x->size, 4);
  EXPECT_EQ(+x->address, 0x1234u);
  EXPECT_EQ(x->back_link, p0);
  EXPECT_EQ(x->next_sibling, 0);
  EXPECT_EQ(+x->help_position, 0u);

  IoItemNode* m = GetIoItemNode(map);
  EXPECT_EQ(m->flags, kIoItemLayout);
  EXPECT_EQ(+m->body_position, std::string(kTreeFile).find("MAP :"));
  EXPECT_EQ(m->back_link, port);
  EXPECT_EQ(GetIoItemNode(w)->back_link, map);
  EXPECT_EQ(GetIoItemNode(0), nullptr);
  EXPECT_EQ(GetIoItemNode(6), nullptr);

  // The item's help: its position is the first help string's.
  SeekIoHelp(r->help_position);
  char line[64];
  EXPECT_EQ(NextIoHelpLine(line, 63), 1);
  EXPECT_STREQ(line, "item help");
}

TEST_F(IoParserTest, ARegisterBodyHoldsItsFieldsAndValueNames) {
  ASSERT_GT(LoadIoText(kTreeFile), 0);
  const uint16_t p0 = FindIoItem("P0");
  ASSERT_EQ(LoadIoItemBody(p0, 1), 0) << IoErrorText();
  IoItemNode* r = GetIoItemNode(p0);
  EXPECT_EQ(r->body_count, 3);
  EXPECT_EQ(r->name_overhang, 3);  // 18 characters: 18 + 5 - 20

  IoFieldRecord* f = GetIoFieldRecord(0);
  EXPECT_EQ(f->type, kIoFieldFlagsOneRow);
  EXPECT_EQ(+f->bit_mask, 0xF0u);
  EXPECT_EQ(IoString(f->name), "HIGH NIBBLE NAME");
  EXPECT_EQ(f->first_title_row, 4);
  EXPECT_EQ(f->row, 6);  // behind its two title rows
  EXPECT_EQ(IoString(f->title_list), "\x02t1\x02t2");
  EXPECT_EQ(f->first_value_name, 0);
  EXPECT_EQ(f->current_value_name, 0);
  EXPECT_EQ(f->value_name_end, 2);
  EXPECT_EQ(f->help_row, 7);
  EXPECT_EQ(f->help_line_count, 2);
  EXPECT_EQ(f->help_width, 14);
  SeekIoHelp(f->help_position);
  char line[8];
  EXPECT_EQ(NextIoHelpLine(line, 5), 0);
  EXPECT_STREQ(line, "field");  // cut to the buffer
  EXPECT_EQ(NextIoHelpLine(line, 7), 1);
  EXPECT_STREQ(line, "field h");

  IoValueName* v0 = GetIoValueName(0);
  IoValueName* v1 = GetIoValueName(1);
  EXPECT_EQ(+v0->value, 0u);
  EXPECT_EQ(IoString(v0->text), "zero");
  EXPECT_EQ(v0->column, 0);
  EXPECT_EQ(v0->row, 6);
  EXPECT_EQ(v0->next, 1);
  EXPECT_EQ(+v1->value, 15u);
  EXPECT_EQ(v1->column, 6);  // "zero" and two blanks
  EXPECT_EQ(v1->next, 0);    // the last one links nowhere

  IoFieldRecord* low = GetIoFieldRecord(1);
  EXPECT_EQ(low->type, kIoFieldFlag);
  EXPECT_EQ(+low->bit_mask, 0x0Bu);
  EXPECT_EQ(low->row, 7);
  EXPECT_EQ(low->first_value_name, 2);
  EXPECT_EQ(low->value_name_end, 5);
  EXPECT_EQ(GetIoValueName(4)->column, 7);  // "a" + 2, "bb" + 2

  IoFieldRecord* value = GetIoFieldRecord(2);
  EXPECT_EQ(value->type, kIoFieldValue);
  EXPECT_EQ(value->row, 8);
  EXPECT_EQ(IoString(value->display_format), "%4lX");  // the stored form
  EXPECT_EQ(IoString(value->input_format), "D:4-7");
  EXPECT_EQ(GetIoFieldRecord(3), nullptr);
  EXPECT_EQ(GetIoValueName(5), nullptr);
}

TEST_F(IoParserTest, ALayoutBodyHoldsItsElements) {
  ASSERT_GT(LoadIoText(kTreeFile), 0);
  const uint16_t map = FindIoItem("MAP");
  ASSERT_EQ(LoadIoItemBody(map, 1), 0) << IoErrorText();
  IoItemNode* m = GetIoItemNode(map);
  EXPECT_EQ(m->body_count, 5);
  EXPECT_EQ(m->selected_element, 1);  // the first "str"
  const struct {
    uint16_t type, column, row, width, number;
    const char* text;
  } expected[] = {
      {kIoFieldLayoutText, 1, 0, 4, 0, "ROM "}, {kIoFieldLayoutStr, 5, 0, 8, 1, ""},
      {kIoFieldLayoutText, 1, 1, 3, 0, "RAM"},  {kIoFieldLayoutStrd, 4, 1, 6, 2, ""},
      {kIoFieldLayoutStr, 10, 1, 4, 3, ""},
  };
  for (uint16_t i = 0; i < 5; ++i) {
    IoFieldRecord* e = GetIoFieldRecord(i);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, expected[i].type) << i;
    EXPECT_EQ(e->column, expected[i].column) << i;
    EXPECT_EQ(e->row, expected[i].row) << i;
    EXPECT_EQ(e->width, expected[i].width) << i;
    EXPECT_EQ(e->layout_number, expected[i].number) << i;
    if (e->type == kIoFieldLayoutText) {
      EXPECT_EQ(IoString(e->name), expected[i].text) << i;
    }
  }
}

TEST_F(IoParserTest, ABodyLoadReplacesThePreviousBody) {
  ASSERT_GT(LoadIoText(kTreeFile), 0);
  ASSERT_EQ(LoadIoItemBody(FindIoItem("P0"), 1), 0);
  const IoStringId first_p0_string = GetIoFieldRecord(0)->name;
  ASSERT_EQ(LoadIoItemBody(FindIoItem("W"), 1), 0);
  EXPECT_EQ(IoDatabase.field_count, 1);
  EXPECT_EQ(IoDatabase.value_count, 0);
  EXPECT_EQ(GetIoFieldRecord(1), nullptr);
  EXPECT_EQ(IoString(GetIoFieldRecord(0)->name), "W");
  EXPECT_EQ(+GetIoFieldRecord(0)->name, first_p0_string);  // the body's strings start over
  EXPECT_EQ(IoString(GetIoFieldRecord(0)->display_format), "%ld");
  // The items' own strings are kept.
  EXPECT_EQ(IoString(GetIoItemNode(FindIoItem("P0"))->title), "Port 0");
  EXPECT_EQ(IoString(GetIoItemNode(FindIoItem("MAP"))->title), "Map");
}

TEST_F(IoParserTest, BodyLoadsOfLinesGroupsAndDamagedBodies) {
  ASSERT_EQ(LoadIoText(kTreeFile), 3);
  // Line 2 is MAP while PORT is collapsed; a group and a line without an item are errors.
  EXPECT_EQ(LoadIoItemBody(2, 0), 0);
  EXPECT_EQ(GetIoItemNode(FindIoItem("MAP"))->body_count, 5);
  EXPECT_EQ(LoadIoItemBody(1, 0), -1);
  EXPECT_EQ(IoErrorText(), "2/0@0");
  EXPECT_EQ(CountIoLines(), 0);  // the list empties
  iotest::FreshIoDatabase();
  ASSERT_EQ(LoadIoText(kTreeFile), 3);
  EXPECT_EQ(LoadIoItemBody(9, 0), -1);
  EXPECT_EQ(IoErrorText(), "2/0@0");

  // A help list before the first field passes the whole-file pass but not the body load, and
  // the error stays until the file is read again.
  iotest::FreshIoDatabase();
  ASSERT_EQ(LoadIoText("A : \"a\" = {},{};\r\nB : \"b\" = {},{\r\n help = \"h\"; };"), 2);
  EXPECT_EQ(LoadIoItemBody(1, 1), 0);
  EXPECT_EQ(LoadIoItemBody(2, 1), -1);
  EXPECT_EQ(IoErrorText(), "3/0@2");  // counted from the item's name
  EXPECT_EQ(LoadIoItemBody(1, 1), -1);
  EXPECT_EQ(CountIoLines(), 0);
  EXPECT_EQ(ExpandIoItem(1), 0);
  ASSERT_EQ(LoadIoText("A : \"a\" = {},{};"), 1);
  EXPECT_EQ(LoadIoItemBody(1, 1), 0);
}

TEST_F(IoParserTest, DisplayFormatsAreStoredRewrittenAndBounded) {
  char out[kIoDisplayFormatBytes + 1];
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"%4x", "%4lX"}, {"%d", "%ld"},     {"0x%08x h", "0x%08lX h"},
               {"abc", "abc"},  {"%u%x", "%lu%x"}, {"%X", "%lX"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(RewriteIoDisplayFormat(c.in, out, sizeof out)) << c.in;
    EXPECT_STREQ(out, c.out) << c.in;
  }
  EXPECT_TRUE(RewriteIoDisplayFormat(std::string(127, 'a') + "%", out, sizeof out));
  EXPECT_EQ(std::string(out), std::string(127, 'a') + "%l");
  EXPECT_FALSE(RewriteIoDisplayFormat("%" + std::string(128, 'a'), out, sizeof out));
  // In a file: a text of 129 bytes (a double-byte character at its end) passes the whole-file
  // pass; the body load refuses the longer result.
  const std::string text =
      "R : \"t\" = {},{ value (0) \"V\" = put : [%" + std::string(126, 'a') + "\x83\x41]; };";
  ASSERT_EQ(LoadIoText(text), 1);
  EXPECT_EQ(LoadIoItemBody(1, 1), -1);
  EXPECT_EQ(IoErrorText(), "4/0@1");
}

}  // namespace
