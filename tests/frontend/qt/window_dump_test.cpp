// The window dump's text and the writer that replaces the file.
#include "frontend/qt/window_dump/window_dump.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_directory.h"

namespace {

// Per-cell attributes of a row: `plain` everywhere but the given runs.
std::vector<uint16_t> Attributes(size_t cells, uint16_t plain,
                                 std::initializer_list<std::tuple<size_t, size_t, uint16_t>> runs) {
  std::vector<uint16_t> row(cells, plain);
  for (auto [first, last, attribute] : runs)
    for (size_t c = first; c <= last; ++c) row[c] = attribute;
  return row;
}

WindowDump FixedDump() {
  WindowDump dump;
  DumpWindow code;
  code.kind = 12;
  code.key = "Code Window";
  code.caption = "コード - DEMO_MATH.C";
  code.x = 0;
  code.y = 0;
  code.width = 640;
  code.height = 400;
  code.active = true;
  // "ｺｰﾄﾞ" in half-width katakana, then a double-byte "表" (0x95 0x5C: its trail byte is '\\').
  code.rows = {"   11  hanoi(4, 1, 3, 2);   ", "\xBA\xB0\xC4\xDE \x95\x5C  ", "          "};
  code.attributes = {Attributes(28, 7, {{0, 27, 0x70}}),
                     Attributes(10, 7, {{0, 3, 0x03}, {5, 6, 0x107}}), Attributes(10, 7, {})};
  DumpWindow watch;
  watch.kind = 0;
  watch.key = "Watch Window";
  watch.caption = "ウォッチ";
  watch.x = 640;
  watch.y = 0;
  watch.width = 300;
  watch.height = 200;
  watch.state = DumpState::kMinimised;
  DumpWindow inspect_a;
  inspect_a.kind = 9;
  inspect_a.key = "Inspect Window";
  inspect_a.caption = "インスペクト a";
  inspect_a.state = DumpState::kMaximised;
  inspect_a.rows = {"a = 1\t"};  // a TAB cell is shown as a blank
  inspect_a.attributes = {{0x30, 0x30, 7}};  // shorter than the row: the rest is plain
  DumpWindow inspect_b = inspect_a;
  inspect_b.caption = "インスペクト b";
  inspect_b.state = DumpState::kHidden;
  inspect_b.rows = {};
  inspect_b.attributes = {};
  // Out of kind order, the inspectors in their own order.
  dump.windows = {code, inspect_a, watch, inspect_b};
  DumpDialog exit_box;
  exit_box.object_name = "ExitQuestion";
  exit_box.title = "VANTREL";
  exit_box.x = 440;
  exit_box.y = 400;
  exit_box.width = 400;
  exit_box.height = 120;
  exit_box.text = "Exit VANTREL\nOK?";
  exit_box.active = true;
  // Shown, but the window manager has not given it the keyboard yet.
  DumpDialog find;
  find.object_name = "FindDialog";
  find.title = "文字列検索";
  find.x = 500;
  find.y = 450;
  find.width = 280;
  find.height = 110;
  dump.dialogs = {exit_box, find};
  dump.beeps = 3;
  dump.time_ms = 1234;
  dump.status_message = "ﾌﾞﾚｰｸ No.= 1";
  dump.status_pc = "PC:001006B4";
  return dump;
}

TEST(WindowDump, TextOfAFixedSetOfWindows) {
  const char* golden =
      "== 0 Watch Window | ウォッチ | 640,0,300,200 | minimised\n"
      "== 9 Inspect Window | インスペクト a | 0,0,0,0 | maximised\n"
      "a = 1\n"
      "\t@ 0 0-1:30\n"
      "== 9 Inspect Window | インスペクト b | 0,0,0,0 | hidden\n"
      "== 12 Code Window | コード - DEMO_MATH.C | 0,0,640,400 | normal | active\n"
      "   11  hanoi(4, 1, 3, 2);\n"
      "ｺｰﾄﾞ 表\n"
      "\n"
      "\t@ 0 0-27:70\n"
      "\t@ 1 0-3:03\n"
      "\t@ 1 5-6:107\n"
      "== dialog ExitQuestion | VANTREL | 440,400,400,120 | active | Exit VANTREL OK?\n"
      "== dialog FindDialog | 文字列検索 | 500,450,280,110 | inactive | \n"
      "== beeps 3\n"
      "== time 1234\n"
      "== status | ﾌﾞﾚｰｸ No.= 1 | PC:001006B4\n";
  EXPECT_EQ(FormatWindowDump(FixedDump()), golden);
}

// The fixed set with the menu bar, both bars (one docked left and hidden) and two open popup
// menus.
WindowDump DumpWithBarsAndMenus() {
  WindowDump dump = FixedDump();
  dump.bars = {{"toolBar", false, true, {{406, true, false, 100, 30}, {-1}, {407, false, false}}},
               {"windowBar", true, false, {{421, true, true}, {539, false, true}}}};
  DumpMenu child{"childMenu", "ｺｰﾄﾞ(&C)", 300, 200, 180, 90, {}};
  child.items = {{"ｱﾄﾞﾚｽ(&A)...\tCtrl+A", false, true, false},
                 {"", true},
                 {"ﾌｧｲﾙﾛｯｸ(&F)", false, false, true},
                 {"ｿｰｽ表示(&S)", false, true, true}};
  DumpMenu empty{"popup0", "ﾌｧｲﾙ(&F)", 0, 20, 10, 10, {}};
  dump.menus = {child, empty};
  dump.has_menu_bar = true;
  dump.frame_icon = "vantrel";
  dump.menu_bar_shown = true;
  dump.menu_bar_titles = {"ﾌｧｲﾙ(&F)", "実行(&G)", "ｺｰﾄﾞ(&C)", "表示(&V)"};
  return dump;
}

TEST(WindowDump, TheMenuBarAndTheBarsFollowTheWindowsAndMenusTheDialogs) {
  const std::string before = FormatWindowDump(FixedDump());
  const char* bars =
      "== frame | icon vantrel\n"
      "== menubar | shown | ﾌｧｲﾙ(&F) | 実行(&G) | ｺｰﾄﾞ(&C) | 表示(&V)\n"
      "== bar toolBar | top | shown | 406:@100,30 - 407:greyed\n"
      "== bar windowBar | left | hidden | 421:checked 539:greyed:checked\n";
  const char* menus =
      "== menu childMenu | ｺｰﾄﾞ(&C) | 300,200,180,90\n"
      "\t> ｱﾄﾞﾚｽ(&A)... Ctrl+A | enabled\n"
      "\t> -\n"
      "\t> ﾌｧｲﾙﾛｯｸ(&F) | greyed | checked\n"
      "\t> ｿｰｽ表示(&S) | enabled | checked\n"
      "== menu popup0 | ﾌｧｲﾙ(&F) | 0,20,10,10\n";
  std::string expected = before;
  expected.insert(expected.find("== beeps "), menus);
  expected.insert(expected.find("== dialog "), bars);
  EXPECT_EQ(FormatWindowDump(DumpWithBarsAndMenus()), expected);
}

// A message box is listed as a dialog with its text, followed by a line with its icon; any
// other dialog has no icon line.
// A window that shows one of the program's icons names it at the end of its line, after the
// active mark; a window without one (the widget library's own badge) has no icon field.
TEST(WindowDump, AWindowsIconEndsItsLine) {
  WindowDump dump = FixedDump();
  const std::string before = FormatWindowDump(dump);
  for (DumpWindow& window : dump.windows) {
    if (window.key == "Code Window") window.icon = "code";
    if (window.key == "Watch Window") window.icon = "watch";
  }
  std::string expected = before;
  const std::string code = "== 12 Code Window | コード - DEMO_MATH.C | 0,0,640,400 | normal | active";
  const std::string watch = "== 0 Watch Window | ウォッチ | 640,0,300,200 | minimised";
  ASSERT_NE(expected.find(code + "\n"), std::string::npos);
  ASSERT_NE(expected.find(watch + "\n"), std::string::npos);
  expected.replace(expected.find(code + "\n"), code.size(), code + " | icon code");
  expected.replace(expected.find(watch + "\n"), watch.size(), watch + " | icon watch");
  EXPECT_EQ(FormatWindowDump(dump), expected);
}

TEST(WindowDump, AMessageBoxHasItsIconOnTheLineBehindIt) {
  struct Case {
    DumpBoxIcon icon;
    const char* line;
  };
  const Case cases[] = {{DumpBoxIcon::kStop, "\ticon stop\n"},
                        {DumpBoxIcon::kExclamation, "\ticon exclamation\n"},
                        {DumpBoxIcon::kInformation, "\ticon information\n"},
                        {DumpBoxIcon::kQuestion, "\ticon question\n"},
                        {DumpBoxIcon::kNone, "\ticon none\n"}};
  for (const Case& c : cases) {
    WindowDump dump = FixedDump();
    dump.dialogs[0].icon = c.icon;
    const std::string text = FormatWindowDump(dump);
    const std::string box_line =
        "== dialog ExitQuestion | VANTREL | 440,400,400,120 | active | Exit VANTREL OK?\n";
    EXPECT_NE(text.find(box_line + c.line + "== dialog FindDialog | "), std::string::npos)
        << c.line << text;
    // Only the box has an icon line.
    EXPECT_EQ(text.find("\ticon "), text.rfind("\ticon ")) << text;
  }
  EXPECT_EQ(FormatWindowDump(FixedDump()).find("\ticon "), std::string::npos);
}

TEST(WindowDump, EmptyDumpHasItsLastLines) {
  EXPECT_EQ(FormatWindowDump(WindowDump{}), "== beeps 0\n== time 0\n== status |  | \n");
}

TEST(WindowDump, WriterReplacesTheFileOnlyWhenSomethingButTheTimeChanged) {
  vtest::ScratchDirectory scratch;
  std::string path = scratch.PathOf("dump.txt");
  WindowDumpWriter writer(path);
  ASSERT_TRUE(writer.enabled());
  WindowDump dump = DumpWithBarsAndMenus();

  EXPECT_TRUE(writer.Update(dump));
  EXPECT_EQ(scratch.ReadFile("dump.txt"), FormatWindowDump(dump));
  dump.time_ms = 2000;  // only the time: the file stays
  EXPECT_FALSE(writer.Update(dump));
  EXPECT_NE(scratch.ReadFile("dump.txt").find("== time 1234\n"), std::string::npos);

  struct Change {
    const char* name;
    void (*apply)(WindowDump&);
  } changes[] = {
      {"a row", [](WindowDump& d) { d.windows[0].rows[2] = "x"; }},
      {"a caption", [](WindowDump& d) { d.windows[0].caption = "コード-1"; }},
      {"a placement", [](WindowDump& d) { d.windows[2].x = 1; }},
      {"a state", [](WindowDump& d) { d.windows[2].state = DumpState::kNormal; }},
      {"an attribute", [](WindowDump& d) { d.windows[0].attributes[2][0] = 0x30; }},
      {"the active window", [](WindowDump& d) { d.windows[0].active = false; }},
      {"a beep", [](WindowDump& d) { ++d.beeps; }},
      {"the status", [](WindowDump& d) { d.status_pc = "PC:00100000"; }},
      {"a bar's button greyed", [](WindowDump& d) { d.bars[0].buttons[0].enabled = false; }},
      {"a bar's side", [](WindowDump& d) { d.bars[1].at_left = false; }},
      {"a bar shown", [](WindowDump& d) { d.bars[1].shown = true; }},
      {"a menu item checked", [](WindowDump& d) { d.menus[0].items[0].checked = true; }},
      {"a menu closed", [](WindowDump& d) { d.menus.pop_back(); }},
      {"a dialog given the keyboard", [](WindowDump& d) { d.dialogs[1].active = true; }},
  };
  for (const Change& change : changes) {
    change.apply(dump);
    ++dump.time_ms;
    EXPECT_TRUE(writer.Update(dump)) << change.name;
    EXPECT_EQ(scratch.ReadFile("dump.txt"), FormatWindowDump(dump)) << change.name;
  }
  // Before the end the file is written whatever changed.
  int writes = writer.writes();
  ++dump.time_ms;
  EXPECT_TRUE(writer.Flush(dump));
  EXPECT_EQ(writer.writes(), writes + 1);
  EXPECT_EQ(scratch.ReadFile("dump.txt"), FormatWindowDump(dump));
  // Nothing but the file is left in the folder.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.path()))
    ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(WindowDump, AFailedWriteLeavesWhatWasThere) {
  vtest::ScratchDirectory scratch;
  // The rename cannot replace a folder that holds a file: the folder stays, no temporary file
  // is left beside it.
  scratch.WriteFile("dump.txt/keep", "old\n");
  EXPECT_FALSE(ReplaceFileAtomically(scratch.PathOf("dump.txt"), "new\n"));
  EXPECT_EQ(scratch.ReadFile("dump.txt/keep"), "old\n");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.path()))
    ++entries;
  EXPECT_EQ(entries, 1u);
  EXPECT_FALSE(ReplaceFileAtomically(scratch.PathOf("missing/dump.txt"), "new\n"));
  EXPECT_FALSE(WindowDumpWriter("").Update(FixedDump()));
}

int sounds = 0;
TEST(WindowDump, EveryBeepIsCounted) {
  ResetBeepCount();
  sounds = 0;  // from this run of the test only
  SetBeepSound([] { ++sounds; });
  Beep();
  Beep();
  SetBeepSound(nullptr);
  Beep();  // silent, still counted
  EXPECT_EQ(BeepCount(), 3u);
  EXPECT_EQ(sounds, 2);
}

}  // namespace
