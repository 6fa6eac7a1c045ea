// The load commands typed into the engine on the simulated board, with the GCC-built demo and
// test programs: the reload question, the file-name rules, what L, LA, LS and LP leave behind
// (memory, PC, symbols, breakpoints, watches, the system-call entry, main), the failures with
// their messages and the reset after them, the progress line and ESC.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/code_pane_services.h"
#include "engine/screen.h"
#include "engine/symbol_services.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/shell/interpreter.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/window_commands.h"
#include "engine/console_output.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/download_progress.h"
#include "symbols/load_command.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/page_pool.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/watch_list.h"
#include "target/breakpoints/breakpoints.h"
#include "target/registers/register_table.h"
#include "target/run/run_control.h"
#include "target/syscall/system_call.h"
#include "symbols/project_directory.h"
#include "tests/support/gdb_reference.h"
#include "tests/support/quiet_regex.h"
#include "tests/symbols/load/elf_image.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

constexpr uint32_t kRam = 0x00100000;
constexpr uint32_t kDemoSyscall = 0x0010015E;
constexpr uint32_t kDemoMain = 0x00100044;
constexpr uint32_t kDemoHanoi = 0x001006B4;
constexpr uint32_t kGarbagePc = 0x00123456;
constexpr uint8_t kUntouched = 0xEE;
constexpr uint8_t kAttrPcLine = 0x60;  // the code pane's PC row

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class LoadCommandTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // As the default project's "@Current" makes it: the working directory.
    UseScratchAsProjectDirectory();
    Copy(loadtest::ProgramPath("demo"), "demo.elf");
    Copy(loadtest::ProgramPath("calls_O0"), "calls.elf");
  }
  void UseScratchAsProjectDirectory() {
    CopyText(ProjectDirectory, sizeof ProjectDirectory, directory().c_str());
    ASSERT_STREQ(ProjectDirectory, directory().c_str());
  }
  void Copy(const std::string& from, const std::string& to) {
    const std::vector<uint8_t> bytes = loadtest::ReadSourceFile(from);
    ASSERT_FALSE(bytes.empty()) << from;
    Write(to, bytes);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(directory() + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  std::vector<uint8_t> Memory(uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i) bytes[i] = board().memory().Read8(address + i);
    return bytes;
  }
  bool HasSymbol(const char* name) { return FindSymbolByName(name, kFindExact) != 0; }
  // The first bytes of a program's ".text" (both programs start at 0x100000).
  std::vector<uint8_t> TextOf(const std::string& program) {
    const std::vector<uint8_t> file = loadtest::ReadSourceFile(loadtest::ProgramPath(program));
    return std::vector<uint8_t>(file.begin() + 0x1000, file.begin() + 0x1040);
  }
};

TEST_F(LoadCommandTest, LWithoutANameAndNoEarlierLoadLoadsNothing) {
  ASSERT_EQ(LoadNameBuffer[0], '\0');
  const std::string out = Run("L");
  EXPECT_TRUE(Contains(out, "L\n\n 指定ファイルがありません")) << out;
  EXPECT_FALSE(Contains(out, "Sure ?")) << out;
  EXPECT_FALSE(Contains(out, "%")) << out;
  EXPECT_EQ(SymbolCount, 0u);
  EXPECT_TRUE(host().AtCommandLine());
}

TEST_F(LoadCommandTest, TheReloadQuestionShowsTheNameAndLoadsOnlyOnY) {
  ASSERT_TRUE(Contains(Run("L demo.elf"), "Complete"));
  const std::string full = directory() + "/demo.elf";
  EXPECT_STREQ(LoadNameBuffer, full.c_str());
  board().memory().Write8(kRam, 0x55);  // a change a reload puts right

  std::string out = Run("L");
  EXPECT_TRUE(Contains(out, " " + full + "\nSure ? (Y/N) ")) << out;
  host().Type('n');
  out = host().TakeOutput();
  EXPECT_TRUE(Contains(out, "n")) << out;
  EXPECT_FALSE(Contains(out, "Load ")) << out;
  EXPECT_EQ(board().memory().Read8(kRam), 0x55);

  Run("L");
  host().Type('y');
  out = host().TakeOutput();
  EXPECT_TRUE(Contains(out, "y\nLoad " + full + "\n")) << out;
  EXPECT_TRUE(Contains(out, "Complete")) << out;
  EXPECT_EQ(Memory(kRam, 0x40), TextOf("demo"));
}

TEST_F(LoadCommandTest, AProgramNamedAtStartUpLoadsWithoutTheQuestion) {
  CopyText(LoadNameBuffer, sizeof LoadNameBuffer, "demo.elf");
  AutoLoadProgram = 1;
  const std::string out = Run("L");
  EXPECT_FALSE(Contains(out, "Sure ?")) << out;
  EXPECT_TRUE(Contains(out, "Complete")) << out;
  EXPECT_EQ(AutoLoadProgram, 0);
  EXPECT_TRUE(Contains(Run("L"), "Sure ? (Y/N) "));
  host().Type('n');
}

TEST_F(LoadCommandTest, TheExtensionRulesOfTheToolChains) {
  for (const char* name :
       {"prog.elf", "prog.out", "other.out", "x.elfish", "code.abs", "sub.d/prog.out"}) {
    if (std::string(name).find('/') != std::string::npos)
      mkdir((directory() + "/sub.d").c_str(), 0755);
    Copy(loadtest::ProgramPath("calls_O0"), name);
  }
  struct Case {
    uint16_t kind;
    const char* typed;
    const char* loaded;  // relative to the scratch directory
  };
  const Case cases[] = {
      {kToolChainCw, "prog", "prog.elf"},
      {kToolChainCw, "other", "other.out"},
      {kToolChainCw, "x.elfish", "x.elfish"},
      {kToolChainCw, "code.abs", "code.abs"},
      {kToolChainGnu, "prog", "prog.out"},
      {kToolChainGnu, "code.abs", "code.abs"},
      {kToolChainAssembler, "prog", "prog.out"},
      {kToolChainAssembler, "sub.d/prog", "sub.d/prog.out"},
      {kToolChainAssembler, "sub.d\\prog", "sub.d\\prog.out"},
  };
  for (const Case& c : cases) {
    CompilerKind = c.kind;
    // Each load makes its program's directory the project's: start each case from the top.
    UseScratchAsProjectDirectory();
    const std::string out = Run(std::string("L ") + c.typed);
    EXPECT_TRUE(Contains(out, "Load " + directory() + "/" + c.loaded + "\n")) << c.typed << out;
    EXPECT_TRUE(Contains(out, "Complete")) << c.typed << out;
    // The loaded program's directory, made absolute, is the project's now.
    const std::string typed(c.typed);
    const std::string expected =
        typed.rfind("sub.d", 0) == 0 ? directory() + "/sub.d" : directory();
    EXPECT_EQ(ProjectDirectory, expected) << c.typed;
  }
  // A full name is used as it stands.
  CompilerKind = kToolChainAssembler;
  const std::string full = directory() + "/code.abs";
  EXPECT_TRUE(Contains(Run("L " + full), "Load " + full + "\n"));
}

TEST_F(LoadCommandTest, WhatEachLoadVariantLeavesBehind) {
  struct Case {
    const char* command;  // "LP ..." goes through the window side's load
    bool writes_code;
    bool sets_pc;
    bool keeps_old_symbols;
    bool reads_new_symbols;
    bool clears_breakpoints;
    bool deletes_watches;
    bool resets_code_windows;
  };
  const Case cases[] = {
      {"L calls.elf", true, true, false, true, true, true, true},
      {"LA calls.elf", true, true, true, true, true, true, false},
      {"LS calls.elf", false, false, false, true, true, true, false},
      {"LP calls.elf", true, true, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Contains(Run("L demo.elf"), "Complete")) << c.command;
    Run("BP " + runtest::Hex(kDemoHanoi));
    ASSERT_EQ(BreakpointCount, 1);
    Run("W " + runtest::Hex(kRam));  // a memory watch, which means the same in either program
    ASSERT_EQ(WatchTable.count, 1) << c.command;
    RegisterValues[kRegisterSlotPc] = kGarbagePc;
    const size_t requests = host().requests().size();

    std::string out;
    if (std::string(c.command).rfind("LP", 0) == 0) {
      Progress.mode = kProgressDialogWanted;  // as the window side asks for a load
      ASSERT_EQ(RunLineRequest(c.command, 2), 0) << c.command;
      out = host().TakeOutput();
    } else {
      out = Run(c.command);
      EXPECT_TRUE(Contains(out, "Complete")) << c.command << out;
    }
    EXPECT_EQ(Memory(kRam, 0x40) == TextOf("calls_O0"), c.writes_code) << c.command;
    EXPECT_EQ(RegisterValues[kRegisterSlotPc], c.sets_pc ? kRam : kGarbagePc) << c.command;
    EXPECT_EQ(HasSymbol("_hanoi"), c.keeps_old_symbols) << c.command;
    EXPECT_EQ(HasSymbol("_level1"), c.reads_new_symbols) << c.command;
    EXPECT_EQ(BreakpointCount == 0, c.clears_breakpoints) << c.command;
    EXPECT_EQ(WatchTable.count == 0, c.deletes_watches) << c.command;
    bool reset_requested = false;
    for (size_t i = requests; i < host().requests().size(); ++i)
      reset_requested |= host().requests()[i] == kGuiLoaded;
    EXPECT_EQ(reset_requested, c.resets_code_windows) << c.command;
    bool refreshed = false;
    for (size_t i = requests; i < host().requests().size(); ++i)
      refreshed |= host().requests()[i] == kGuiRefreshDataWindows;
    // (LP through the window side cannot have its request served; it is still raised.)
    if (std::string(c.command).rfind("LP", 0) != 0) {
      EXPECT_TRUE(refreshed) << c.command;
    }
    // The breakpoints of a load that clears them were saved first: BL brings them back.
    if (c.clears_breakpoints) {
      EXPECT_NE(SavedBreakpointText, 0u) << c.command;
      EXPECT_TRUE(Contains(SavedBreakpointTextData(), "hanoi")) << SavedBreakpointTextData();
    }
    Run("BC *");
    Run("Y *");
  }
}

TEST_F(LoadCommandTest, MainAndTheSystemCallEntryComeFromTheProgram) {
  ASSERT_TRUE(Contains(Run("L demo.elf"), "Complete"));
  EXPECT_EQ(MainAddress, kDemoMain);
  EXPECT_EQ(SyscallEntryPoint, kDemoSyscall);
  EXPECT_TRUE(Contains(Run("SYSC"), "SYSTEM CALL = ON Entry Point=0010015E"));
  EXPECT_STREQ(LoadedProgramDirectory, (directory() + "/").c_str());

  // A program without "tolvo_syscall" has no entry: the demo's would plant a break instruction
  // inside it.
  ASSERT_TRUE(Contains(Run("L calls.elf"), "Complete"));
  EXPECT_EQ(SyscallEntryPoint, 0u);
  EXPECT_TRUE(Contains(Run("SYSC"), "SYSTEM CALL = OFF"));

  // An entry set by hand goes at the next load too, and the program's own comes back.
  ASSERT_TRUE(Contains(Run("L demo.elf"), "Complete"));
  Run("SYSC OFF");
  ASSERT_EQ(SyscallEntryPoint, 0u);
  ASSERT_TRUE(Contains(Run("L demo.elf"), "Complete"));
  EXPECT_EQ(SyscallEntryPoint, kDemoSyscall);
  // A load that fails leaves no entry either, LP included. (One whose file cannot be opened
  // leaves everything as it was: its own test is below.)
  Write("bad.elf", std::vector<uint8_t>(200, 0x4C));
  EXPECT_TRUE(Contains(Run("L bad.elf"), "デバッグ情報のフォーマットが不正です"));
  EXPECT_EQ(SyscallEntryPoint, 0u);
  ASSERT_TRUE(Contains(Run("L demo.elf"), "Complete"));
  ASSERT_EQ(SyscallEntryPoint, kDemoSyscall);
  Progress.mode = kProgressDialogWanted;
  EXPECT_NE(RunLineRequest("LP bad.elf", 2), 0);
  EXPECT_EQ(SyscallEntryPoint, 0u);

  // The demo runs its console output through the entry after a plain L.
  ASSERT_TRUE(Contains(Run("L demo.elf"), "Complete"));
  Run("G W");
  EXPECT_TRUE(TickUntilStopped(2000));
  EXPECT_TRUE(Contains(host().all_output(), "hanoi moves for 4 disks: 15")) << host().all_output();
  EXPECT_TRUE(Contains(host().all_output(), "done")) << host().all_output();
}

// A load whose reader opened source modules leaves the code pane in source mode: without V it
// shows the first module, whose source is beside the program, and the first T goes to main and
// stops on main's first line, marked in the pane.
TEST_F(LoadCommandTest, ALoadWithLinesIsInSourceModeAndTheFirstStepStopsOnMainsFirstLine) {
  Copy("run/demo/demo_main.c", "demo_main.c");
  ASSERT_EQ(CodePane.SourceModeActive(), 0);
  ASSERT_TRUE(Contains(Run("L demo.elf"), "Complete"));
  EXPECT_EQ(CodePane.SourceModeActive(), 2);
  EXPECT_TRUE(CodePane.InSourceView());
  ASSERT_NE(ShownSourceFile(), nullptr);
  EXPECT_STREQ(ShownSourceFile(), "DEMO_MAIN.C");
  // The row of main's first line: the file was found in the program's directory.
  auto main_row = [this] {
    for (int row = 1; row < PaneSplitRow; ++row)
      if (Contains(host().ScreenRowText(row), "0008|int main(void) {")) return row;
    return 0;
  };
  ASSERT_NE(main_row(), 0);
  EXPECT_NE(ScreenBuffer[main_row() * kScreenBufferColumns].attribute, kAttrPcLine);

  Run("T");
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], kDemoMain);
  uint32_t line = 0;
  ASSERT_NE(AddressToSourceLine(kDemoMain, &line), nullptr);
  EXPECT_EQ(line, 8u);
  ASSERT_NE(main_row(), 0);
  EXPECT_EQ(ScreenBuffer[main_row() * kScreenBufferColumns].attribute, kAttrPcLine);
}

// Right after the load a bare line number names a line of the first module (calls_main.c), as
// GDB's "info line" gives its address, before any file was shown.
TEST_F(LoadCommandTest, ALineNumberAloneNamesALineOfTheFirstModuleRightAfterTheLoad) {
  const uint32_t line19 =
      gdbref::HexAfter(gdbref::ReadText(gdbref::FixturePath("gdb/calls_O0.lines.txt")),
                       "Line 19 of \"calls_main.c\" starts at address 0x");
  ASSERT_NE(line19, 0u);
  ASSERT_TRUE(Contains(Run("L calls.elf"), "Complete"));
  const std::string hex = Run("H .19");
  char expected[16];
  std::snprintf(expected, sizeof expected, "%08X", line19);
  EXPECT_TRUE(Contains(hex, expected)) << hex;
  const std::string set = Run("BP .19");
  EXPECT_FALSE(Contains(set, "誤り")) << set;
  ASSERT_EQ(BreakpointCount, 1u);
  EXPECT_EQ(BreakpointTable[0].address, line19);
}

TEST_F(LoadCommandTest, FailuresReportTheirErrorAndEmptyTheDatabase) {
  Write("bad.elf", std::vector<uint8_t>(200, 0x4C));
  // A prebuilt type table with more type blocks than the tables take (P = 4: 8 blocks).
  std::vector<uint8_t> table(256, 0);
  elftest::Put16(table, 2, static_cast<uint16_t>(PoolCapacity.type_slot_blocks + 1));
  elftest::Put16(table, 4, 8192);
  table.resize(256 + (PoolCapacity.type_slot_blocks + 1) * 0x8000, 0);
  mkdir((directory() + "/full").c_str(), 0755);
  Write("full/__elfcom.elf", table);
  Copy(loadtest::ProgramPath("calls_O0"), "full/calls.elf");
  struct Case {
    const char* command;
    const char* message;
    bool pool_full;
  };
  // (A file that cannot be opened is no such failure: it leaves the loaded program, below.)
  const Case cases[] = {
      {"L bad.elf", "\n デバッグ情報のフォーマットが不正です", false},
      {"LA full/calls.elf", "\n デバッグ情報領域がいっぱいです(起動時の-Bｵﾌﾟｼｮﾝ参照)", true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Contains(Run("L demo.elf"), "Complete")) << c.command;
    ASSERT_TRUE(HasSymbol("_hanoi"));
    const std::string out = Run(c.command);
    EXPECT_TRUE(Contains(out, c.message)) << c.command << out;
    // The report of the failure takes a line below the message, which stays whole on the
    // console's screen.
    EXPECT_TRUE(Contains(out, std::string(c.message) + "\nError   ")) << c.command << out;
    int row = CursorRow;
    while (row > 0 && host().ScreenRowText(row) != c.message + 1) --row;
    ASSERT_EQ(host().ScreenRowText(row), c.message + 1) << c.command;
    EXPECT_EQ(host().ScreenRowText(row + 1), "Error") << c.command;
    EXPECT_FALSE(Contains(out, "Complete")) << c.command << out;
    EXPECT_EQ(SymbolCount, 0u) << c.command;
    EXPECT_EQ(LoadNameBuffer[0], '\0') << c.command;
    EXPECT_EQ(LastCommandError, 1) << c.command;
    EXPECT_EQ(SymbolPoolFull != 0, c.pool_full) << c.command;
    // Nothing is left to reload.
    EXPECT_TRUE(Contains(Run("L"), "指定ファイルがありません")) << c.command;
  }
}

// A load whose file cannot be opened reads nothing and changes nothing: the program loaded,
// its symbols, breakpoints and watches, the system-call entry, the project directory and the
// name to reload stay as they were, whichever load command it was. Only the message says so.
TEST_F(LoadCommandTest, AFileThatCannotBeOpenedLeavesTheLoadedProgramAsItWas) {
  const std::string too_long(kLoadNameBufferSize + 20, 'n');
  struct Case {
    std::string command;
    bool from_window;  // the window side's load (a line request, the progress dialog)
  };
  const Case cases[] = {
      {"L nothere.elf", false}, {"LA nothere.elf", false}, {"LS nothere.elf", false},
      {"L " + too_long + ".elf", false}, {"LP nothere.elf", true}, {"L nothere.elf", true},
  };
  const std::string demo = directory() + "/demo.elf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.substr(0, 20));
    UseScratchAsProjectDirectory();
    ASSERT_TRUE(Contains(Run("L demo.elf"), "Complete"));
    Run("BP _hanoi");
    Run("W moves");
    ASSERT_EQ(BreakpointCount, 1u);
    ASSERT_EQ(WatchCount(), 1);
    const uint32_t symbols = SymbolCount;
    ASSERT_GT(symbols, 0u);
    RegisterValues[kRegisterSlotPc] = kGarbagePc;
    if (c.from_window) {
      Progress.mode = kProgressDialogWanted;
      EXPECT_NE(RunLineRequest(c.command.c_str(), 2), 0);
      EXPECT_EQ(Progress.mode, kProgressOff) << "the progress display ended";
    } else {
      const std::string out = Run(c.command);
      EXPECT_TRUE(Contains(out, "\n 指定ファイルがありません\nError   ")) << out;
      EXPECT_FALSE(Contains(out, "Complete")) << out;
      EXPECT_EQ(LastCommandError, 1);
    }
    EXPECT_EQ(SymbolCount, symbols);
    EXPECT_TRUE(HasSymbol("_hanoi"));
    EXPECT_EQ(BreakpointCount, 1u);
    EXPECT_EQ(WatchCount(), 1);
    EXPECT_EQ(SyscallEntryPoint, kDemoSyscall);
    EXPECT_EQ(RegisterValues[kRegisterSlotPc], kGarbagePc) << "no entry was taken";
    EXPECT_STREQ(LoadNameBuffer, demo.c_str());
    EXPECT_EQ(ProjectDirectory, directory());
    // The reload still loads the demo.
    const std::string question = Run("L");
    EXPECT_TRUE(Contains(question, " " + demo + "\nSure ? (Y/N) ")) << question;
    host().Type('y');
    EXPECT_TRUE(Contains(host().TakeOutput(), "Complete"));
    Run("BC *");
    Run("Y *");
  }
}

// A relative name is looked for in the project directory, and in the current directory when
// it is not there; the name kept for a reload is the whole name of the file opened. So the
// same relative name loads the same file again although the load moved the project directory
// to the program's folder, and a reload opens that file too.
TEST_F(LoadCommandTest, ARelativeNameIsTheProjectDirectorysOrTheCurrentOneAndReloadsWhole) {
  mkdir((directory() + "/sub").c_str(), 0755);
  mkdir((directory() + "/elsewhere").c_str(), 0755);
  Copy(loadtest::ProgramPath("demo"), "sub/prog.elf");
  const std::string sub = directory() + "/sub/prog.elf";
  struct Case {
    const char* what;
    std::string project;  // the project directory before the load
    const char* typed;
    std::string opened;
  };
  const Case cases[] = {
      {"in the project directory", directory(), "sub/prog.elf", sub},
      {"again, the project directory now sub/", "", "sub/prog.elf", sub},
      {"only in the current directory", directory() + "/elsewhere", "sub/prog.elf", sub},
      {"no project directory", "-", "sub/prog.elf", sub},
      {"in both: the project directory's", directory() + "/sub", "prog.elf", sub},
      {"in neither", directory() + "/elsewhere", "prog.elf",
       directory() + "/elsewhere/prog.elf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.project == "-") ProjectDirectory[0] = '\0';
    else if (!c.project.empty()) CopyText(ProjectDirectory, sizeof ProjectDirectory, c.project.c_str());
    const std::string project_before = ProjectDirectory;
    const std::string out = Run(std::string("L ") + c.typed);
    EXPECT_TRUE(Contains(out, "Load " + c.opened + "\n")) << out;
    const bool found = c.opened == sub;
    EXPECT_EQ(Contains(out, "Complete"), found) << out;
    if (found) {
      EXPECT_STREQ(LoadNameBuffer, sub.c_str());
      EXPECT_EQ(ProjectDirectory, directory() + "/sub");
    } else {
      EXPECT_EQ(ProjectDirectory, project_before) << "a failed load moves no directory";
    }
  }
  // The reload opens the whole name, wherever the project directory stands now.
  CopyText(ProjectDirectory, sizeof ProjectDirectory, (directory() + "/elsewhere").c_str());
  Run("L");
  host().Type('y');
  const std::string out = host().TakeOutput();
  EXPECT_TRUE(Contains(out, "Load " + sub + "\n")) << out;
  EXPECT_TRUE(Contains(out, "Complete")) << out;
}

TEST_F(LoadCommandTest, TheProgressStaysOnOneLineAndRises) {
  const std::string out = Run("L demo.elf");
  const std::string head = "Load " + directory() + "/demo.elf\n";
  const size_t at = out.find(head);
  ASSERT_NE(at, std::string::npos) << out;
  const std::string line = out.substr(at + head.size());
  const size_t end = line.find("\rComplete");
  ASSERT_NE(end, std::string::npos) << out;
  const std::string steps = line.substr(0, end);
  EXPECT_EQ(steps.find('\n'), std::string::npos) << steps;
  std::regex step("\r([ 0-9]{3}) %");
  std::vector<int> shown;
  for (auto it = std::sregex_iterator(steps.begin(), steps.end(), step);
       it != std::sregex_iterator(); ++it)
    shown.push_back(std::stoi((*it)[1]));
  ASSERT_GE(shown.size(), 3u) << steps;
  EXPECT_EQ(shown.front(), 0);
  EXPECT_EQ(shown.back(), 100);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]) << steps;
  // Every byte of the line is one of the progress texts.
  EXPECT_EQ(std::regex_replace(steps, step, ""), "") << steps;
}

TEST_F(LoadCommandTest, EscStopsTheDownloadWithoutAnError) {
  Copy(loadtest::ProgramPath("large/large"), "large.elf");
  for (uint32_t a = 0x17F000; a < 0x17F100; ++a) board().memory().Write8(a, kUntouched);
  RegisterValues[kRegisterSlotPc] = kGarbagePc;
  bool pressed = false;
  host().on_output = [&](const std::string& text) {
    if (!pressed && text.find("%") != std::string::npos) {
      pressed = true;
      KeyEventRecord.Character = 27;
      clock().Advance(1000);  // the key poll looks again
    }
  };
  const std::string out = Run("L large.elf");
  host().on_output = nullptr;
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(Contains(out, "\rCancel  ")) << out;
  EXPECT_FALSE(Contains(out, "Complete")) << out;
  EXPECT_FALSE(Contains(out, "\n ")) << out;  // no error message
  EXPECT_EQ(LastCommandError, 0);
  EXPECT_EQ(SymbolCount, 0u);
  EXPECT_EQ(LoadNameBuffer[0], '\0');
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], kGarbagePc);
  EXPECT_EQ(board().memory().Read8(0x17F080), kUntouched) << "the download went on";
  EXPECT_EQ(SyscallEntryPoint, 0u);
}

TEST_F(LoadCommandTest, ANameTooLongForItsBufferNamesNoFile) {
  const std::string name(kLoadNameBufferSize + 20, 'n');
  const std::string out = Run("L " + name + ".elf");
  ASSERT_TRUE(Contains(out, "L " + name + ".elf\n")) << out;  // the whole name was typed
  EXPECT_TRUE(Contains(out, "\n 指定ファイルがありません\nError   ")) << out;
  EXPECT_EQ(LoadNameBuffer[0], '\0');
}

std::string g_captured;

TEST_F(LoadCommandTest, TheImagePercentageShowsZeroFirstThenEachRise) {
  g_captured.clear();
  TraceCaptureSink = [](uint8_t c) { g_captured += static_cast<char>(c); };
  ResetImagePercentage();
  for (int p : {7, 5, 5, 3, 50, 49, 100}) ShowImagePercentage(p);
  TraceCaptureSink = nullptr;
  EXPECT_EQ(g_captured, "\r  0 %\r  5 %\r 50 %\r100 %");
}

TEST_F(LoadCommandTest, ADownloadTheBoardDidNotTakeIsNoLoad) {
  board().faults().drop_ack_command = 'E';
  board().faults().drop_ack_count = 1;
  RegisterValues[kRegisterSlotPc] = kGarbagePc;
  const size_t statuses = host().status_messages().size();
  const std::string out = Run("L demo.elf");
  EXPECT_TRUE(Contains(out, "\rError   ")) << out;
  EXPECT_FALSE(Contains(out, "Complete")) << out;
  EXPECT_EQ(LastCommandError, 1);
  EXPECT_EQ(SymbolCount, 0u);
  EXPECT_EQ(LoadNameBuffer[0], '\0');
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], kGarbagePc);
  // The driver's own text went to the status bar.
  EXPECT_GT(host().status_messages().size(), statuses);
}

}  // namespace
