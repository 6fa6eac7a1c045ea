// The inspection on the GCC-built programs (tests/fixtures/programs), loaded by L with their
// sources beside them and stopped at a breakpoint on the built-in board, compared with GDB's
// reference text where GDB shows the same fact:
// - the code pane's inspect key (F6) evaluates the word at the cursor in the scope of the cursor
//   line's function: main's "total" while the PC stands in sum_many, as GDB's frame 1 shows it;
//   window command 0x8100 evaluates the same text at the PC (GDB's frame 0);
// - a function name is no inspectable value: the pane jumps to its definition line, the line GDB's
//   line table gives for the function, found at most 19 lines above the line the reference names
//   (a copy of calls_math.c moves the definition away from it);
// - a literal names no variable and is tried as a line reference; a cast literal is inspectable;
// - ^V prints the inspect line over the prompt line; INS prints it as its output; both post the
//   inspector request (GuiRequest 1), which the console host leaves undone;
// - the inspector window's checks (storable values, assignments, ranges) from the window side.
//
// Deliberate differences from GDB: the inspect line has the printer's listing form
// ("(int)total = 5 (0x5)" where GDB prints "total = 5"); only the numbers are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code_pane_services.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/shell/keys.h"
#include "engine/messages.h"
#include "engine/shell/options.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/window_commands.h"
#include "platform/text_encoding.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/ins_command.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/value_lines.h"
#include "symbols/watch_list.h"
#include "target/access/target_access.h"
#include "target/go/go_commands.h"
#include "tests/support/gdb_reference.h"
#include "tests/support/run_test_support.h"

namespace {

using gdbref::FixturePath;
using gdbref::HexAfter;
using gdbref::ReadText;
using gdbref::Section;

const char kCannotInspect[] = "ｲﾝｽﾍﾟｸﾄできません";
const char kBadValue[] = "データ指定が誤りです";
constexpr uint16_t kKeyF6 = kKeyF1 + 5;
constexpr uint8_t kCtrlV = 22;

// What GDB's "info locals" printed for `name` in frame `frame` of a stop.
std::string GdbLocal(const std::string& section, int frame, const std::string& name) {
  const size_t at = section.find(">>> frame " + std::to_string(frame) + "\n");
  if (at == std::string::npos) return "";
  const size_t locals = section.find(">>> info locals\n", at);
  if (locals == std::string::npos) return "";
  std::istringstream lines(section.substr(locals + 16));
  std::string line;
  while (std::getline(lines, line) && line.rfind(">>> ", 0) != 0) {
    if (line.rfind(name + " = ", 0) == 0) return line.substr(name.size() + 3);
  }
  return "";
}

// The line GDB's line table gives for the start of `function` in `file`.
int GdbFunctionLine(const std::string& program, const std::string& file,
                    const std::string& function) {
  std::istringstream lines(ReadText(FixturePath("gdb/" + program + ".lines.txt")));
  std::string line;
  while (std::getline(lines, line)) {
    // Line 24 of "calls_math.c" starts at address 0x100488 <sum_many> and ends at ...
    unsigned number = 0;
    char name[64] = {};
    char label[64] = {};
    if (std::sscanf(line.c_str(), "Line %u of \"%63[^\"]\" starts at address 0x%*x <%63[^>]>",
                    &number, name, label) == 3 &&
        file == name && function == label)
      return static_cast<int>(number);
  }
  return 0;
}

// File names as the modules spell them (the loader upper-cases them).
bool SameFile(const char* name, const char* file) {
  std::string a = name;
  std::string b = file;
  for (std::string* s : {&a, &b})
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a == b;
}

// An inspector request as the window side received it.
struct InspectorRequest {
  std::string line;  // argument 2
  std::string text;  // the reply word's expression text
  uintptr_t column;
  uintptr_t row;
};

class InspectTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallGoCommands();  // the real G
    host().on_request = [this](uint16_t code) {
      if (code != kGuiInspect) return false;
      requests_.push_back({reinterpret_cast<const char*>(GuiRequestBlock[2]),
                           reinterpret_cast<const char*>(GuiRequestBlock[3]), GuiRequestBlock[0],
                           GuiRequestBlock[1]});
      if (on_inspector) on_inspector();
      return false;  // the console host's own answer: nothing opens
    };
  }
  void TearDown() override {
    host().on_request = nullptr;
    ResetSymbolTables();
    DefaultRadix = 16;
    EngineTest::TearDown();
  }

  // The program and its sources copied into the working directory (a source replaced by
  // `replaced` when its name is given), loaded by L as GCC's and run to `stop`.
  void LoadAndRun(const std::string& program, uint32_t stop, const std::string& replaced_name = "",
                  const std::string& replaced = "") {
    std::string path;
    ASSERT_TRUE(ParseEngineOptions("-XG", path).ok);
    const std::string base = program.substr(0, program.find('_'));
    const std::vector<std::string> sources =
        base == "calls"
            ? std::vector<std::string>{"calls_main.c", "calls_math.c", "calls_chain.c",
                                       "calls_shapes.c", "calls.h"}
            : std::vector<std::string>{"types_main.c", "types_data.c", "types_more.c", "types.h"};
    for (const std::string& name : sources) {
      std::ofstream out(directory() + "/" + name, std::ios::binary);
      out << (name == replaced_name ? replaced : ReadText(FixturePath("src/" + name)));
    }
    {
      const std::string bytes = ReadText(FixturePath(program + ".elf"));
      ASSERT_FALSE(bytes.empty());
      std::ofstream out(directory() + "/prog.elf", std::ios::binary);
      out << bytes;
    }
    const std::string loaded = Run("L prog.elf");
    ASSERT_NE(loaded.find("\rComplete"), std::string::npos) << loaded;
    ASSERT_NE(stop, 0u);
    Run("BP " + runtest::Hex(stop));
    Run("G ,/W");
    Run("BC *");
    ASSERT_EQ(Pc(), stop) << "the program did not stop at the breakpoint";
    host().TakeOutput();
  }

  // The code pane shows `file` from `line`, with the input cursor in the pane and the code
  // cursor on the first character of `word` in that line.
  void CursorOn(const std::string& file, int line, const std::string& word) {
    Run("V " + file + ":" + std::to_string(line));
    const uint16_t row = PaneFirstRow();
    ASSERT_EQ(CodeRowEntries[row], static_cast<uint32_t>(line));
    const std::string text = host().ScreenRowText(row);
    const size_t at = text.find(word, kFirstTextColumn);
    ASSERT_NE(at, std::string::npos) << text;
    MouseCell = {static_cast<uint16_t>(at), row};
    host().SendWindowCommand(kWindowMouseDown, 0, 12);
    ASSERT_EQ(CodeCursorMode, 1u);
    ASSERT_EQ(CodePaneView.cursor_row, row);
    ASSERT_EQ(CodePaneView.cursor_text_column, at);
  }

  // Window command 0x8100 on `text`, as a data window sends it.
  void InspectWindowCommand(const std::string& text) {
    CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, text.c_str());
    host().SendWindowCommand(kWindowInspect, 0, 11);
  }

  // The status message the engine posted from the window side's call, decoded; then none.
  static std::string TakeStatus() {
    const std::string text = vplatform::Cp932ToUtf8(DecodeStatusMessage(StatusMessageCode).text);
    StatusMessageCode = 0;
    return text;
  }

  bool LastStatusIs(const std::string& text, size_t before) {
    return host().status_messages().size() > before && host().status_messages().back() == text;
  }

  std::vector<InspectorRequest> requests_;
  std::function<void()> on_inspector;
};

std::string CallsStop(const std::string& heading) {
  return Section(ReadText(FixturePath("gdb/calls_O0.stops.txt")), "== stop " + heading);
}

TEST_F(InspectTest, TheInspectKeySeesTheLocalsOfTheFunctionUnderTheCursor) {
  // GDB at calls_math.c:28: sum_many (frame 0) and main (frame 1) each have a "total".
  const std::string stop = CallsStop("calls_math.c:28");
  const std::string pc_total = GdbLocal(stop, 0, "total");
  const std::string main_total = GdbLocal(stop, 1, "total");
  ASSERT_FALSE(pc_total.empty());
  ASSERT_FALSE(main_total.empty());
  ASSERT_NE(pc_total, main_total);
  ASSERT_NO_FATAL_FAILURE(LoadAndRun("calls_O0", HexAfter(stop, "Breakpoint 1 at 0x")));

  // The cursor in main, on "total" of line 22.
  ASSERT_NO_FATAL_FAILURE(CursorOn("calls_main.c", 22, "total"));
  host().PressKey(kKeyF6);
  ASSERT_EQ(requests_.size(), 1u);
  const auto value = [](int n) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", n);
    return std::to_string(n) + " (0x" + hex + ")";
  };
  EXPECT_EQ(requests_[0].line, " (int )total = " + value(std::stoi(main_total)));
  EXPECT_EQ(requests_[0].text, "total");
  EXPECT_EQ(requests_[0].column, CodePaneView.cursor_column);
  EXPECT_EQ(requests_[0].row, CodePaneView.cursor_row);
  // The inspector window gets the value's description.
  EXPECT_EQ(InspectRequest.mode, kInspectScalar);

  // The inspect window command evaluates at the PC: sum_many's total.
  GuiRequestBlock[0] = 77;
  InspectWindowCommand("total");
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[1].line, " (int )total = " + value(std::stoi(pc_total)));
  EXPECT_EQ(requests_[1].column, 77u) << "the window command leaves the cursor position unset";
}

// The code pane's watch key watches the expression at the cursor, in the PC's scope; a text
// that names no variable is refused with the status text.
TEST_F(InspectTest, TheWatchKeyWatchesTheExpressionAtTheCursor) {
  ASSERT_NO_FATAL_FAILURE(
      LoadAndRun("calls_O0", HexAfter(CallsStop("calls_math.c:28"), "Breakpoint 1 at 0x")));
  ASSERT_NO_FATAL_FAILURE(CursorOn("calls_math.c", 28, "total"));
  ASSERT_EQ(WatchTable.count, 0);
  CodePane.AddWatchAtCursor();
  ASSERT_EQ(WatchTable.count, 1);
  char line[kDataLineSize];
  ASSERT_EQ(RefreshWatchLines(), 1u);
  GetWatchLineText(line, sizeof line, 0);
  EXPECT_EQ(std::string(line), " 1| (int )total = 38 (0x26)");

  ASSERT_NO_FATAL_FAILURE(CursorOn("calls_math.c", 28, "4"));
  StatusMessageCode = 0;
  CodePane.AddWatchAtCursor();
  EXPECT_EQ(WatchTable.count, 1);
  EXPECT_EQ(vplatform::Cp932ToUtf8(DecodeStatusMessage(StatusMessageCode).text),
            "ｳｫｯﾁ登録できません");
}

TEST_F(InspectTest, AFunctionNameAtTheCursorShowsTheLineThatDefinesIt) {
  const int definition = GdbFunctionLine("calls_O0", "calls_math.c", "sum_many");
  ASSERT_EQ(definition, 24);
  ASSERT_NO_FATAL_FAILURE(
      LoadAndRun("calls_O0", HexAfter(CallsStop("calls_main.c:40"), "Breakpoint 1 at 0x")));
  ASSERT_NO_FATAL_FAILURE(CursorOn("calls_main.c", 32, "sum_many"));
  ASSERT_FALSE(SameFile(CurrentSourceFileName, "calls_math.c"));
  const size_t messages = host().status_messages().size();
  host().PressKey(kKeyF6);
  EXPECT_TRUE(requests_.empty()) << "a function is no value to inspect";
  EXPECT_TRUE(SameFile(CurrentSourceFileName, "calls_math.c")) << CurrentSourceFileName;
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], static_cast<uint32_t>(definition));
  EXPECT_EQ(CodePaneView.cursor_text_column, kFirstTextColumn);
  EXPECT_FALSE(LastStatusIs(kCannotInspect, messages));
}

// The definition moved to `distance` lines above the line the line table gives for sum_many.
struct DefinitionCase {
  int distance;
  bool found;
};
void PrintTo(const DefinitionCase& c, std::ostream* os) { *os << c.distance << " lines above"; }

class DefinitionSearchTest : public InspectTest,
                             public ::testing::WithParamInterface<DefinitionCase> {};

TEST_P(DefinitionSearchTest, TheDefinitionIsFoundAtMost19LinesAboveTheReferencedLine) {
  const DefinitionCase& c = GetParam();
  const int referenced = GdbFunctionLine("calls_O0", "calls_math.c", "sum_many");
  ASSERT_EQ(referenced, 24);
  const int defined = referenced - c.distance;
  std::string source;
  for (int n = 1; n <= 40; ++n) {
    source += n == defined ? "int sum_many(int a, int b, int c, int d, int e, int f, int g) {\n"
                           : "/* line " + std::to_string(n) + " */\n";
  }
  ASSERT_NO_FATAL_FAILURE(LoadAndRun("calls_O0",
                                     HexAfter(CallsStop("calls_main.c:40"), "Breakpoint 1 at 0x"),
                                     "calls_math.c", source));
  Run("V calls_main.c:1");
  ASSERT_TRUE(SameFile(CurrentSourceFileName, "calls_main.c")) << CurrentSourceFileName;
  const size_t messages = host().status_messages().size();
  InspectWindowCommand("sum_many");
  EXPECT_TRUE(requests_.empty());
  if (c.found) {
    EXPECT_TRUE(SameFile(CurrentSourceFileName, "calls_math.c")) << CurrentSourceFileName;
    EXPECT_EQ(CodeRowEntries[PaneFirstRow()], static_cast<uint32_t>(defined));
    EXPECT_FALSE(LastStatusIs(kCannotInspect, messages));
  } else {
    EXPECT_TRUE(SameFile(CurrentSourceFileName, "calls_main.c")) << CurrentSourceFileName;
    EXPECT_EQ(CodeRowEntries[PaneFirstRow()], 1u);
    EXPECT_TRUE(LastStatusIs(kCannotInspect, messages));
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, DefinitionSearchTest,
                         ::testing::Values(DefinitionCase{0, true}, DefinitionCase{19, true},
                                           DefinitionCase{20, false}));

TEST_F(InspectTest, OnlyAnExpressionThatNamesAVariableIsInspected) {
  ASSERT_NO_FATAL_FAILURE(
      LoadAndRun("calls_O0", HexAfter(CallsStop("calls_math.c:28"), "Breakpoint 1 at 0x")));
  Run("V calls_main.c:1");
  struct Case {
    const char* text;
    const char* line;  // the inspect line; null: not inspected
  };
  const Case cases[] = {
      {"5", nullptr},  // a literal: tried as line 5 of the pane's file, which defines nothing
      {"(int)5", " (int )(int)5 = 5 (0x5)"},          // a cast literal counts as a variable
      {"e + f + g", " (int )e + f + g = 18 (0x12)"},  // GDB: print e + f + g = 18
      {"nosuch", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    requests_.clear();
    LineReferenceFile[0] = '\0';
    const size_t messages = host().status_messages().size();
    InspectWindowCommand(c.text);
    if (c.line) {
      ASSERT_EQ(requests_.size(), 1u);
      EXPECT_EQ(requests_[0].line, c.line);
      EXPECT_EQ(requests_[0].text, c.text);
    } else {
      EXPECT_TRUE(requests_.empty());
      EXPECT_TRUE(LastStatusIs(kCannotInspect, messages));
    }
  }
  // The literal was taken as a line of the file the pane shows.
  InspectWindowCommand("5");
  EXPECT_TRUE(SameFile(LineReferenceFile, "calls_main.c")) << LineReferenceFile;
}

TEST_F(InspectTest, CtrlVPrintsTheInspectLineOverThePromptLine) {
  const std::string stop = CallsStop("calls_math.c:28");
  ASSERT_NO_FATAL_FAILURE(LoadAndRun("calls_O0", HexAfter(stop, "Breakpoint 1 at 0x")));
  ASSERT_NO_FATAL_FAILURE(CursorOn("calls_math.c", 28, "total"));
  // Something typed at the prompt goes on behind the new prompt.
  host().PressKey(kKeyHome);
  ASSERT_EQ(CodeCursorMode, 0u);
  host().TypeText("ab");
  ASSERT_EQ(host().CursorRowText(), ">ab");
  host().PressKey(kKeyHome);
  ASSERT_EQ(CodeCursorMode, 1u);
  host().TakeOutput();
  host().PressKey(0, kCtrlBit, kCtrlV);
  const std::string line = " (int )total = " + GdbLocal(stop, 0, "total") + " (0x26)";
  ASSERT_EQ(GdbLocal(stop, 0, "total"), "38");
  EXPECT_EQ(host().ScreenRowText(CursorRow - 1), line);
  EXPECT_EQ(host().CursorRowText(), ">ab");
  EXPECT_TRUE(requests_.empty()) << "^V only prints";
  // On the cursor's blank there is nothing to inspect.
  const size_t messages = host().status_messages().size();
  MouseCell = {static_cast<uint16_t>(CodePaneView.cursor_column - 1), CodePaneView.cursor_row};
  host().SendWindowCommand(kWindowMouseDown, 0, 12);
  ASSERT_EQ(host().ScreenRowText(CodePaneView.cursor_row)[CodePaneView.cursor_text_column], ' ');
  host().PressKey(kKeyF6);
  EXPECT_TRUE(requests_.empty());
  EXPECT_TRUE(LastStatusIs(kCannotInspect, messages));
}

// Where the window side opens inspectors, ^V opens one instead of printing the line.
TEST_F(InspectTest, CtrlVOpensAnInspectorWhereTheWindowSideHasThem) {
  const std::string stop = CallsStop("calls_math.c:28");
  ASSERT_NO_FATAL_FAILURE(LoadAndRun("calls_O0", HexAfter(stop, "Breakpoint 1 at 0x")));
  ASSERT_NO_FATAL_FAILURE(CursorOn("calls_math.c", 28, "total"));
  ASSERT_FALSE(WindowSide.OpensInspectors()) << "the console host has no inspectors";
  WindowSide.OpensInspectors = [] { return true; };
  const std::string prompt = host().CursorRowText();
  host().TakeOutput();
  host().PressKey(0, kCtrlBit, kCtrlV);
  WindowSide.OpensInspectors = kNoWindowSide.OpensInspectors;
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].line, " (int )total = 38 (0x26)");
  EXPECT_EQ(requests_[0].text, "total");
  EXPECT_EQ(requests_[0].row, CodePaneView.cursor_row);
  EXPECT_EQ(host().CursorRowText(), prompt) << "nothing printed over the prompt";
  EXPECT_EQ(host().TakeOutput(), "");
}

TEST_F(InspectTest, ARadixTheInspectorSwitchedIsPutBack) {
  ASSERT_NO_FATAL_FAILURE(
      LoadAndRun("calls_O0", HexAfter(CallsStop("calls_math.c:28"), "Breakpoint 1 at 0x")));
  ASSERT_NO_FATAL_FAILURE(CursorOn("calls_math.c", 28, "total"));
  ASSERT_EQ(DefaultRadix, 16);
  on_inspector = [] { DefaultRadix = 10; };
  const size_t before = host().requests().size();
  host().PressKey(kKeyF6);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(DefaultRadix, 16);
  const std::vector<uint16_t> after(host().requests().begin() + before, host().requests().end());
  const auto inspector = std::find(after.begin(), after.end(), kGuiInspect);
  ASSERT_NE(inspector, after.end());
  EXPECT_NE(std::find(inspector, after.end(), kGuiRefreshDataWindows), after.end());
  ASSERT_LE(KeyInputMode, 20);  // the mode whose hint the status bar shows
  EXPECT_NE(std::find(inspector, after.end(), kGuiInputModeHint), after.end());
}

TEST_F(InspectTest, InsPrintsTheInspectLineAndAsksForAnInspector) {
  const std::string stop = CallsStop("calls_math.c:28");
  ASSERT_NO_FATAL_FAILURE(LoadAndRun("calls_O0", HexAfter(stop, "Breakpoint 1 at 0x")));
  struct Case {
    const char* command;
    const char* line;  // null: engine error 1
  };
  const Case cases[] = {
      {"INS total", " (int )total = 38 (0x26)"},
      {"INS total,main", " (int )total = 5 (0x5)"},  // in main's scope
      {"INS  g ", " (int )g = 7 (0x7)"},
      {"INS", nullptr},
      {"INS 5", nullptr},  // no variable
      {"INS nosuch", nullptr},
      {"INS total,nosuch", nullptr},  // a bad scope
      {"INS sum_many", nullptr},      // a function: no definition jump for the command
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    requests_.clear();
    const std::string out = Run(c.command);
    ASSERT_EQ(out.rfind(c.command, 0), 0u) << "the command's echo stays: " << out;
    if (c.line) {
      EXPECT_EQ(out.substr(std::strlen(c.command)), std::string("\n") + c.line + "\n>");
      ASSERT_EQ(requests_.size(), 1u);
      EXPECT_EQ(requests_[0].line, c.line);
    } else {
      EXPECT_NE(out.find(kBadValue), std::string::npos) << out;
      EXPECT_TRUE(requests_.empty());
    }
  }
}

TEST_F(InspectTest, TheInspectorsChecksRunFromTheWindowSide) {
  const std::string globals = ReadText(FixturePath("gdb/types_O0.globals.txt"));
  ASSERT_NO_FATAL_FAILURE(LoadAndRun("types_O0", HexAfter(globals, "Breakpoint 1 at 0x")));
  ASSERT_EQ(EngineActive, 0u);
  InspectScope = kInspectScopeAtPc;

  // What the change command may store into.
  struct Storable {
    const char* text;
    bool storable;
  };
  const Storable storables[] = {
      {"g_int", true},      {"g_char", true},        {"g_ushort", true},   {"g_bool", true},
      {"g_float", true},    {"g_double", true},      {"g_int_ptr", true},  {"g_str", true},
      {"g_array[1]", true}, {"g_flags.small", true}, {"g_point.x", true},  {"g_array", false},
      {"g_point", false},   {"g_color", false},      {"g_int + 1", false}, {"5", false},
      {"add_ints", false},  {"nosuch", false},
  };
  for (const Storable& s : storables)
    EXPECT_EQ(CheckScalarExpression(s.text), s.storable ? 0 : 1) << s.text;

  // The change command's assignment.
  ASSERT_EQ(CheckExpression("(g_int)=1234"), 1);
  EXPECT_EQ(TakeStatus(), "");
  uint32_t address = 0;
  ASSERT_TRUE(LookupSymbolAddress("_g_int", &address));
  EXPECT_EQ(ReadTargetWord(address), 1234u);
  EXPECT_EQ(CheckExpression("(g_int)="), 0);
  EXPECT_NE(TakeStatus().find(kBadValue), std::string::npos);
  EXPECT_EQ(ReadTargetWord(address), 1234u);

  // The range command's start and end.
  struct Range {
    const char* text;
    bool accepted;
    int32_t first;
    int32_t second;
  };
  const Range ranges[] = {
      {"0x100,0x1ff", true, 0x100, 0x200},
      {"0x1ff,0x100", false, 0, 0},
      {"0x100", true, 0x100, 0x100},
      {"0x100,0xff", true, 0x100, 0x100},  // an end one below the start: the start alone
      {"',',0x70", true, 0x2C, 0x71},      // the ',' inside quotes belongs to the start
      {"g_array[1],g_array[2]", true, 0, 0},
      {"0x10,g_int_ptr", false, 0, 0},  // a pointer is no scalar
      {"0x10,", false, 0, 0},
      {"-2,1", true, -2, 2},  // signed: -2 lies below 1
      {"1,-2", false, 0, 0},
      {"0,0x7fffffff", false, 0, 0},  // one past the end wraps below the start
  };
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.text);
    int32_t pair[2] = {111, 222};
    const int result = ParseAddressRangeText(r.text, pair);
    const std::string status = TakeStatus();
    EXPECT_EQ(result, r.accepted ? 1 : 0);
    if (!r.accepted) {
      EXPECT_NE(status.find(kBadValue), std::string::npos) << status;
      EXPECT_EQ(pair[0], 111);
      continue;
    }
    EXPECT_EQ(status, "");
    if (r.first || r.second) {
      EXPECT_EQ(pair[0], r.first);
      EXPECT_EQ(pair[1], r.second);
    }
  }
  // g_array's elements as GDB printed them: "$n = {a, b, c, ...}".
  int32_t pair[2] = {};
  ASSERT_EQ(ParseAddressRangeText("g_array[1],g_array[2]", pair), 1);
  const std::string gdb_array = Section(globals, "== g_array");
  const size_t print = gdb_array.find(">>> print g_array\n");
  ASSERT_NE(print, std::string::npos);
  const size_t brace = gdb_array.find('{', print);
  ASSERT_NE(brace, std::string::npos);
  int elements[3] = {};
  ASSERT_EQ(std::sscanf(gdb_array.c_str() + brace, "{%d, %d, %d", &elements[0], &elements[1],
                        &elements[2]),
            3);
  EXPECT_EQ(pair[0], elements[1]);
  EXPECT_EQ(pair[1], elements[2] + 1);
}

}  // namespace
