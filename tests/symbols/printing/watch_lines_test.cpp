// The watch list and its Watch lines on the types program stopped on the simulated board: the
// W and Y commands, the 16-watch limit, duplicates, expansion and collapse (the flags moving with
// the lines), the lines while the target runs, watches out of scope, memory watches; and a
// child whose expression would not fit its item.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/window_commands.h"
#include "platform/text_encoding.h"
#include "symbols/data_lines.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "symbols/watch_list.h"
#include "target/state/target_state.h"
#include "tests/support/symbol_test_support.h"
#include "tests/symbols/printing/data_window_fixture.h"
#include "tests/support/gdb_reference.h"
#include "tests/symbols/printing/printer_fixture.h"

namespace printtest {
namespace {

using gdbref::FixturePath;
using gdbref::HexAfter;
using gdbref::ReadText;
using gdbref::Section;

constexpr const char* kDuplicate = "ウォッチ指定が重複しています";
constexpr const char* kNoRoom = "ウォッチの設定ができません";
constexpr const char* kBadValue = "データ指定が誤りです";
constexpr const char* kNoSuchNumber = "指定された設定がありません";
constexpr const char* kTargetRuns = "ターゲット実行中は使用できません";

class WatchSessionTest : public DataWindowTest {
 protected:
  // The breakpoints of the types program (GDB's reference text).
  static uint32_t Stop(const std::string& heading) {
    const std::string text =
        heading == "globals"
            ? ReadText(FixturePath("gdb/types_O0.globals.txt"))
            : Section(ReadText(FixturePath("gdb/types_O0.stops.txt")), "== stop " + heading);
    return HexAfter(text, "Breakpoint 1 at 0x");
  }
  static std::string At(const char* symbol) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", SymbolAddress(symbol));
    return text;
  }
  static bool StartsWith(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0;
  }
};

TEST_F(WatchSessionTest, ScriptedSession) {
  Load("types_O0");
  RunTo(Stop("globals"));
  ASSERT_NE(SymbolAddress("g_point"), 0u);

  // Expression and memory watches; a duplicate and a constant are refused.
  const DumpViewState memory_view = MemoryViewState;
  for (const char* command : {"W ?g_point", "W ?g_list", "W ?sum", "W g_array", "W ?corner"})
    EXPECT_EQ(Output(command), "") << command;
  // The memory watch's arguments leave the Memory window's view alone.
  EXPECT_EQ(MemoryViewState.address, memory_view.address);
  EXPECT_EQ(MemoryViewState.units, memory_view.units);
  ASSERT_EQ(WatchTable.count, 5);
  EXPECT_NE(Output("W ? g_point ").find(kDuplicate), std::string::npos);
  EXPECT_NE(Output("W g_array").find(kDuplicate), std::string::npos);
  EXPECT_NE(Output("W ?5").find(kBadValue), std::string::npos);
  EXPECT_EQ(WatchTable.count, 5);

  std::vector<std::string> lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " 1|+(struct point )g_point = @" + At("g_point") + " {x=3,y=FFFFFFFC}");
  EXPECT_EQ(lines[1], " 2|+(struct node *)g_list = *" + At("g_nodes"));
  EXPECT_EQ(lines[2], " 3| (int )sum = 0 (0x0)");
  EXPECT_TRUE(StartsWith(
      lines[3], " 4| " + At("g_array") + "  01 00 00 00 FE FF FF FF  03 00 00 00 FC FF FF FF"))
      << lines[3];
  EXPECT_EQ(WatchItemText(0), "g_point");
  EXPECT_EQ(WatchItemText(3), "");

  // Expanding: the struct's members, the pointer's object and its members in turn.
  EXPECT_EQ(SetWatchItemExpand(1, 2), 0) << "an int does not expand";
  EXPECT_EQ(SetWatchItemExpand(1, 0), 1);
  lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].substr(0, 4), " 1|-");
  EXPECT_EQ(lines[1], "   (int )g_point.x = 3 (0x3)");
  EXPECT_EQ(lines[2], "   (int )g_point.y = -4 (0xFFFFFFFC)");
  EXPECT_EQ(WatchItemText(2), "g_point.y");
  EXPECT_TRUE(StartsWith(lines[3], " 2|+"));
  ASSERT_EQ(SetWatchItemExpand(1, 3), 1);
  WatchLinesNow();
  ASSERT_EQ(SetWatchItemExpand(1, 4), 1);
  lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_TRUE(StartsWith(lines[4], "  -(struct node )*g_list = @" + At("g_nodes")));
  EXPECT_EQ(lines[5], "     (int )g_list->value = 10 (0xA)");
  EXPECT_TRUE(StartsWith(lines[6], "    +(struct node *)g_list->next = *")) << lines[6];
  EXPECT_EQ(WatchItemText(6), "g_list->next");
  EXPECT_TRUE(StartsWith(lines[7], " 3| (int )sum"));

  // Collapsing g_point removes its two lines; g_list stays expanded two levels deep.
  ASSERT_EQ(SetWatchItemExpand(1, 0), 1);
  lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_TRUE(StartsWith(lines[0], " 1|+"));
  EXPECT_TRUE(StartsWith(lines[1], " 2|-"));
  EXPECT_TRUE(StartsWith(lines[2], "  -(struct node )*g_list"));
  EXPECT_EQ(lines[3], "     (int )g_list->value = 10 (0xA)");
  // Expanded again, g_point's members go before g_list, which keeps both its levels.
  ASSERT_EQ(SetWatchItemExpand(1, 0), 1);
  lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_TRUE(StartsWith(lines[3], " 2|-"));
  EXPECT_TRUE(StartsWith(lines[4], "  -(struct node )*g_list"));
  EXPECT_EQ(lines[5], "     (int )g_list->value = 10 (0xA)");
  ASSERT_EQ(SetWatchItemExpand(1, 0), 1);
  ASSERT_EQ(WatchLinesNow().size(), 8u);
  // Collapsing g_list removes every deeper line; expanded again, its child starts collapsed.
  ASSERT_EQ(SetWatchItemExpand(1, 1), 1);
  lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(StartsWith(lines[2], " 3| (int )sum"));
  ASSERT_EQ(SetWatchItemExpand(1, 1), 1);
  lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(StartsWith(lines[2], "  +(struct node )*g_list"));

  // Sixteen watches: the numbers keep two columns; the 17th is refused, by the command with its
  // message and by the window command with the status text.
  for (const char* name : {"g_int", "g_char", "g_short", "g_uint", "g_float", "g_double", "g_color",
                           "g_flags", "g_greeting", "g_str"})
    ASSERT_EQ(Output(std::string("W ?") + name), "") << name;
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, "g_int_ptr");
  host().SendWindowCommand(kWindowAddWatch, 0, 0);
  ASSERT_EQ(WatchTable.count, 16);
  lines = WatchLinesNow();
  int number = 0;
  for (const std::string& line : lines) {
    if (line[2] != '|') continue;
    char expected[16];  // room for any int, as the compiler cannot see the count stays below 100
    std::snprintf(expected, sizeof expected, "%2d|", ++number);
    EXPECT_EQ(line.substr(0, 3), expected);
  }
  EXPECT_EQ(number, 16);
  EXPECT_NE(Output("W ?g_ushort").find(kNoRoom), std::string::npos);
  const size_t statuses = host().status_messages().size();
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, "g_ushort");
  host().SendWindowCommand(kWindowAddWatch, 0, 0);
  ASSERT_GT(host().status_messages().size(), statuses);
  EXPECT_EQ(host().status_messages().back(), "ｳｫｯﾁ登録できません");
  EXPECT_EQ(WatchTable.count, 16);

  // While the target runs: one line, the message; a watch is refused. After the stop every
  // line is built again, the expansions kept.
  ASSERT_EQ(SetWatchItemExpand(1, 5), 1);  // corner, expanded for the stop in add_ints
  lines = WatchLinesNow();
  ASSERT_TRUE(StartsWith(lines[6], "   (int )corner.x = ")) << lines[6];
  TargetRunState = kRunStateRunning;  // as a background run leaves it
  lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(vplatform::Cp932ToUtf8(lines[0]).find(kTargetRuns), std::string::npos);
  EXPECT_EQ(lines[0].find('\n'), std::string::npos);
  EXPECT_EQ(AddWatch(kWatchText, "g_ushort"), 1);
  TargetRunState = kRunStateStopped;
  RunTo(SymbolAddress("add_ints"));

  // In add_ints main's locals are out of scope: "????", the expanded struct's members "???".
  lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_TRUE(StartsWith(lines[1], " 2|-"));  // g_list kept its expansion across the run
  EXPECT_EQ(lines[3], " 3| (int )sum = ????");
  EXPECT_TRUE(StartsWith(lines[5], " 5|-(struct point )corner = ????")) << lines[5];
  EXPECT_EQ(lines[6], "   (int )corner.x = ???");
  EXPECT_EQ(lines[7], "   (int )corner.y = ???");
  EXPECT_EQ(SetWatchItemExpand(1, 6), 0) << "a placeholder line does not expand";
  EXPECT_EQ(SetWatchItemExpand(0, 6) & kItemPlaceholder, kItemPlaceholder);
  // The expanded placeholder may still be collapsed: its lines go, its mark is blank.
  ASSERT_EQ(SetWatchItemExpand(1, 5), 1);
  lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[5], " 5| (struct point )corner = ????");
  EXPECT_TRUE(StartsWith(lines[6], " 6|"));

  // Back in main: the values come back.
  RunTo(Stop("types_main.c:51"));
  lines = WatchLinesNow();
  EXPECT_EQ(lines[3], " 3| (int )sum = 60 (0x3C)");

  // Y with a list: watches 1 and 3 go (the second with its child line), the rest move up.
  EXPECT_EQ(Output("Y 1,3"), "");
  ASSERT_EQ(WatchTable.count, 14);
  lines = WatchLinesNow();
  EXPECT_TRUE(StartsWith(lines[0], " 1|-(struct node *)g_list")) << lines[0];
  EXPECT_TRUE(StartsWith(lines[1], "  +(struct node )*g_list"));
  EXPECT_TRUE(StartsWith(lines[2], " 2| " + At("g_array")));
  EXPECT_NE(Output("Y 15").find(kNoSuchNumber), std::string::npos);
  EXPECT_NE(Output("Y 0").find(kNoSuchNumber), std::string::npos);
  EXPECT_EQ(WatchTable.count, 14);
  EXPECT_EQ(Output("Y *"), "");
  EXPECT_EQ(WatchTable.count, 0);
  EXPECT_EQ(RefreshWatchLines(), 0u);
  // Without watches Y does nothing.
  EXPECT_EQ(Output("Y 3"), "");
}

// The Watch window's delete key runs Y on its line's number; a load and INIT delete every watch.
TEST_F(WatchSessionTest, TheDeleteKeyALoadAndInitDeleteWatches) {
  Load("types_O0");
  RunTo(Stop("globals"));
  for (const char* command : {"W ?g_point", "W ?g_int", "W ?g_char"})
    ASSERT_EQ(Output(command), "") << command;
  ASSERT_EQ(WatchTable.count, 3);
  StatusMessageCode = 0;
  EXPECT_EQ(RunLineRequest("2", 3), 0);
  ASSERT_EQ(WatchTable.count, 2);
  // The deletion's window refresh waits for the engine's next wait: no status message (729).
  EXPECT_EQ(StatusMessageCode, 0);
  EXPECT_EQ(RefreshAfterLineRequest, 1);
  std::vector<std::string> lines = WatchLinesNow();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[1], " 2| (char )g_char")) << lines[1];
  StatusMessageCode = 0;
  EXPECT_EQ(RunLineRequest("7", 3), 1);
  EXPECT_NE(vplatform::Cp932ToUtf8(DecodeStatusMessage(StatusMessageCode).text).find(kNoSuchNumber),
            std::string::npos);
  EXPECT_EQ(WatchTable.count, 2);

  // A load that fails empties the symbol tables, the watches' texts with them. (A file that
  // cannot be opened is no such load: it leaves everything, watches included.)
  const std::string missing = Run("L missing.elf");
  EXPECT_EQ(missing.find("\rComplete"), std::string::npos) << missing;
  EXPECT_EQ(WatchTable.count, 2);
  std::ofstream(directory() + "/bad.elf", std::ios::binary) << std::string(200, 'L');
  const std::string failed = Run("L bad.elf");
  EXPECT_EQ(failed.find("\rComplete"), std::string::npos) << failed;
  EXPECT_NE(Output("? g_point").find("Ｃの変数が見つかりません"), std::string::npos);
  EXPECT_EQ(WatchTable.count, 0);
  // A load that succeeds deletes them too (a memory watch needs no symbols).
  ASSERT_EQ(Output("W 100000"), "");
  ASSERT_EQ(WatchTable.count, 1);
  Load("calls_O0");
  EXPECT_EQ(WatchTable.count, 0);
  EXPECT_EQ(RefreshWatchLines(), 0u);
  RunTo(
      HexAfter(Section(ReadText(FixturePath("gdb/calls_O0.stops.txt")), "== stop calls_main.c:40"),
               "Breakpoint 1 at 0x"));
  ASSERT_EQ(Output("W ?p"), "");
  ASSERT_EQ(WatchTable.count, 1);
  Run("INIT");
  EXPECT_EQ(WatchTable.count, 0);
}

// A watch whose value comes back with a type record equal to the one it was added with, under
// another TypeIndex (as two modules' copies of one header's struct), shows its value; a type
// that differs shows ????.
TEST_F(WatchSessionTest, AnEqualTypeUnderAnotherIndexStillShowsTheValue) {
  Load("types_O0");
  RunTo(Stop("globals"));
  ASSERT_EQ(Output("W ?g_point"), "");
  ASSERT_EQ(WatchTable.count, 1);
  const TypeIndex added = WatchTable.entries[0].format;
  uint32_t length = 0;
  const uint8_t* bytes = TypeRecordBytes(added, &length);
  ASSERT_NE(bytes, nullptr);
  const std::vector<uint8_t> record(bytes, bytes + length);
  const TypeIndex copy = NewTypeRecord(record.data(), length);
  ASSERT_NE(copy, 0u);
  ASSERT_NE(copy, added);
  const std::string shown = " 1|+(struct point )g_point = @" + At("g_point") + " {x=3,y=FFFFFFFC}";
  ASSERT_EQ(WatchLinesNow()[0], shown);
  WatchTable.entries[0].format = copy;
  EXPECT_EQ(WatchLinesNow()[0], shown);
  WatchTable.entries[0].format = kEvalTypeInt;
  EXPECT_EQ(WatchLinesNow()[0], " 1| (int )g_point = ????");
}

// A circular list expands level after level (a node, then its members, then the node its next
// points to, ...): the lines end at level 15, whose pointer does not expand although its text
// is short enough to.
TEST_F(WatchSessionTest, ExpansionStopsAtTheFifteenthLevel) {
  Load("types_O0");
  RunTo(Stop("globals"));
  const uint32_t nodes = SymbolAddress("g_nodes");
  ASSERT_NE(nodes, 0u);
  Poke32(nodes + 2 * 8 + 4, nodes);  // g_nodes[2].next = &g_nodes[0]
  ASSERT_EQ(Output("W ?g_list"), "");
  // The mark of a line stands right before its type's parenthesis.
  auto mark = [](const std::string& line) {
    const size_t open = line.find('(');
    return open == std::string::npos || open == 0 ? ' ' : line[open - 1];
  };
  // Expands the last line with a '+' until an expansion adds no lines.
  std::vector<std::string> lines = WatchLinesNow();
  int last = -1;
  for (int step = 0; step < 40; ++step) {
    last = -1;
    for (size_t n = 0; n < lines.size(); ++n)
      if (mark(lines[n]) == '+') last = static_cast<int>(n);
    ASSERT_GE(last, 0);
    const size_t before = lines.size();
    SetWatchItemExpand(1, static_cast<uint32_t>(last));
    lines = WatchLinesNow();
    if (lines.size() == before) break;
  }
  // One line at each even level, two (value and next) at each odd level from 3: the last one,
  // g_list's seventh next, is at level 15 and stays as it is.
  ASSERT_EQ(lines.size(), 22u);
  ASSERT_EQ(last, 21);
  EXPECT_EQ(WatchItemText(21), "((((((g_list->next)->next)->next)->next)->next)->next)->next");
  EXPECT_EQ(lines[21].find("(struct node *)"), 2 * (kMaxExpansionLevel - 1) + 1) << lines[21];
}

// Toggles on random lines of nested values (a linked list, arrays of structs, a 3-dimensional
// array, pointers to pointers) keep the lines well formed: one top-level line per watch, each
// child one level below a line before it, an expanded item's '-' mark with its children behind
// it. And what is expanded follows the values, not the line numbers: a model keeps the
// expressions the toggles expanded (a collapse forgets those below it), and every line's
// expansion agrees with it while lines come and go above it.
TEST_F(WatchSessionTest, RandomTogglesKeepTheLinesWellFormed) {
  Load("types_O0");
  RunTo(Stop("globals"));
  for (const char* name : {"g_list", "g_nodes", "g_points", "g_rect", "g_int_ptr_ptr", "g_cube",
                           "g_names", "g_matrix"})
    ASSERT_EQ(Output(std::string("W ?") + name), "") << name;
  std::mt19937 random(20261218);
  std::set<std::string> model;
  size_t expanded_seen = 0;
  int steps = 0;
  for (; steps < 400; ++steps) {
    const uint32_t count = RefreshWatchLines();
    if (count >= kDataLinesFilled) break;  // the lines cut at the limit lose their items
    int top = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const DataLineItem& item = WatchLines.items[i];
      ASSERT_GE(item.level, 1) << "line " << i;
      ASSERT_LE(item.level, kMaxExpansionLevel);
      if (i == 0) {
        ASSERT_EQ(item.level, 1);
      } else {
        ASSERT_LE(item.level, WatchLines.items[i - 1].level + 1) << "line " << i;
      }
      if (item.level == 1) ++top;
      const size_t column = item.level == 1 ? 3 : 2u * (item.level - 1);
      const char mark = WatchLines.lines[i][column];
      const bool expanded = item.flags & kItemExpanded;
      ASSERT_EQ(mark == kMarkExpanded, expanded) << "line " << i << ": " << WatchLines.lines[i];
      ASSERT_EQ(expanded, model.count(item.text) == 1) << "line " << i << ": " << item.text;
      if (expanded) {
        ASSERT_LT(i + 1, count);
        ASSERT_EQ(WatchLines.items[i + 1].level, item.level + 1) << "line " << i;
        ++expanded_seen;
      }
      if (mark == kMarkCollapsed) {
        ASSERT_TRUE(item.flags & kItemExpandable);
      }
    }
    ASSERT_EQ(top, WatchTable.count);
    const uint32_t n = random() % count;
    const DataLineItem& item = WatchLines.items[n];
    const bool was_expanded = item.flags & kItemExpanded;
    if (SetWatchItemExpand(1, n) != 1) continue;
    if (was_expanded) {
      model.erase(item.text);
      for (uint32_t j = n + 1; j < count && WatchLines.items[j].level > item.level; ++j)
        model.erase(WatchLines.items[j].text);
    } else if (std::strlen(item.text) < kExpandTextLimit && item.level < kMaxExpansionLevel) {
      model.insert(item.text);
    }
  }
  EXPECT_GT(steps, 100);
  EXPECT_GT(expanded_seen, 100u) << "the toggles hardly expanded anything";
}

// A member whose name does not fit on its member line cannot be named: the line read back
// holds only the name's first characters, which may name another member. Such a child is shown
// as unreadable, without an expression of its own.
class LongChildTest : public PrinterTest {};

TEST_F(LongChildTest, AMemberNameCutByItsLineIsUnreadable) {
  const std::string cut_name(191, 'm');  // what is left of the long name on its line
  const std::string long_name(230, 'm');
  const TypeIndex record = symtest::Store(
      symtest::AggregateBytes(kTagStruct, 12, "wide",
                              {symtest::Field(kInt, "a", 0), symtest::Field(kInt, cut_name, 4),
                               symtest::Field(kInt, long_name, 8)},
                              true));
  ASSERT_EQ(AddSymbol("_w", kData, record), 0);
  PokeWord(kData, 1);
  PokeWord(kData + 4, 2);
  PokeWord(kData + 8, 3);
  ASSERT_EQ(Output("W ?w"), "");
  ASSERT_EQ(WatchTable.count, 1);
  RefreshWatchLines();
  ASSERT_EQ(SetWatchItemExpand(1, 0), 1);
  ASSERT_EQ(RefreshWatchLines(), 4u);
  char line[kDataLineSize];
  GetWatchLineText(line, sizeof line, 1);
  EXPECT_EQ(std::string(line), "   (int )w.a = 1 (0x1)");
  for (uint32_t n : {2u, 3u}) {
    GetWatchLineText(line, sizeof line, n);
    EXPECT_NE(std::string(line).find(" = ????"), std::string::npos) << line;
    char text[kItemTextSize];
    GetWatchLineText(text, sizeof text, n | kItemTextRequest);
    EXPECT_EQ(std::string(text), "") << "line " << n;
    EXPECT_EQ(SetWatchItemExpand(0, n), kItemPlaceholder);
  }
}

}  // namespace
}  // namespace printtest
