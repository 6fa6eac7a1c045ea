// Target system calls with a program of our own (tests/fixtures/run/src/syscall_prog.c) on the
// simulated board: console output, a file created, written, read back and closed, the 16-file
// table, names that leave the directory, forged handles and unterminated strings, keys typed while
// the program asks for them; the stops at the entry are served without the user seeing them, unless
// the user has a breakpoint there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/host_services.h"
#include "engine/messages.h"
#include "target/access/config_file.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/memory_map.h"
#include "target/registers/register_table.h"
#include "target/run/run_control.h"
#include "target/syscall/system_call.h"
#include "target/state/target_state.h"
#include "tests/support/run_test_support.h"

namespace runtest {
namespace {

constexpr uint32_t kScratchArea = 0x00140000;  // free RAM for parameter blocks and buffers

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int32_t Result(BoardTest& test, int index) {
  return static_cast<int32_t>(
      test.board().memory().Read32(kSyscallProgResults + 4u * static_cast<uint32_t>(index)));
}

// The longest run of `c` in the text.
size_t LongestRun(const std::string& text, char c) {
  size_t best = 0, run = 0;
  for (char x : text) {
    run = x == c ? run + 1 : 0;
    if (run > best) best = run;
  }
  return best;
}

// The program's files live in <scratch>/root, the directory SetSyscallFileDirectory names; the
// scratch directory around it holds a file that no name of the program may reach.
class SyscallProgramTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::remove("/tmp/vantrel_abs.txt");
    root_ = directory() + "/root";
    ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
    SetSyscallFileDirectory(root_);
    outside_ = directory() + "/outside.txt";
    std::ofstream(outside_) << "outside";
    ASSERT_EQ(symlink(outside_.c_str(), (root_ + "/link.txt").c_str()), 0);
    LoadImage("syscall_prog");
    SetPc(kSyscallProgStart);
  }
  std::string root_;
  std::string outside_;
};

TEST_F(SyscallProgramTest, ProgramUsesTheConsoleAndConfinedFiles) {
  Run("SYSC " + Hex(kSyscallProgTolvoSyscall));
  ASSERT_EQ(SyscallEntryPoint, kSyscallProgTolvoSyscall);
  Run("BP " + Hex(kSyscallProgDone));
  std::string out = Run("G W");

  // The stops at the entry were served and never shown: the run ends at the breakpoint.
  EXPECT_EQ(Pc(), kSyscallProgDone);
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(HitBreakpointNumber, 1);
  EXPECT_EQ(Result(*this, 31), 0x600D);
  ASSERT_FALSE(host().status_messages().empty());
  EXPECT_EQ(host().status_messages().back(), "ﾌﾞﾚｰｸ No.= 1");
  for (const std::string& message : host().status_messages())
    EXPECT_EQ(message, "ﾌﾞﾚｰｸ No.= 1") << "a stop at the entry was shown";

  // Put string: "OK" and its CR, followed by an LF.
  EXPECT_NE(out.find("OK\r\n"), std::string::npos) << out.substr(0, 200);

  // The file: created, written, closed, opened, read back, seeked and read.
  EXPECT_GE(Result(*this, 1), 1);
  EXPECT_EQ(Result(*this, 2), 10);
  EXPECT_NE(Result(*this, 3), 0);
  EXPECT_GE(Result(*this, 4), 1);
  EXPECT_EQ(Result(*this, 5), 10);  // asked for 16, the file has 10
  EXPECT_EQ(Result(*this, 6), 1);
  EXPECT_EQ(Result(*this, 7), 3);
  EXPECT_EQ(Result(*this, 8), 1);
  EXPECT_EQ(Result(*this, 19), '3');
  EXPECT_EQ(ReadHostFile(root_ + "/out.txt"), "0123456789");

  // Sixteen files open, the seventeenth refused; close with -1 closes them all.
  EXPECT_EQ(Result(*this, 9), 16);
  EXPECT_EQ(Result(*this, 10), -1);
  EXPECT_NE(Result(*this, 11), 0);
  EXPECT_EQ(TargetFileCount, 0);

  // Names out of the directory, forged and stale handles, an unterminated name, a link.
  EXPECT_EQ(Result(*this, 12), -1);
  EXPECT_FALSE(std::ifstream(directory() + "/escape.txt").good());
  EXPECT_EQ(Result(*this, 13), -1);
  EXPECT_FALSE(std::ifstream("/tmp/vantrel_abs.txt").good());
  EXPECT_EQ(Result(*this, 14), -1);
  EXPECT_EQ(Result(*this, 15), -1);
  EXPECT_EQ(Result(*this, 16), -1);
  EXPECT_EQ(Result(*this, 17), -1);
  EXPECT_EQ(ReadHostFile(outside_), "outside");

  // Get character without a key: 0. The unterminated text stops at its bound, then the put
  // character request follows.
  EXPECT_EQ(Result(*this, 18), 0);
  EXPECT_EQ(LongestRun(out, 'A'), kSyscallStringLimit);
  EXPECT_NE(out.find(std::string(kSyscallStringLimit, 'A') + "!"), std::string::npos);
}

TEST_F(SyscallProgramTest, UserBreakpointOnTheEntryKeepsTheTargetStopped) {
  Run("SYSC " + Hex(kSyscallProgTolvoSyscall));
  Run("BP " + Hex(kSyscallProgTolvoSyscall));
  std::string out = Run("G W");
  EXPECT_EQ(Pc(), kSyscallProgTolvoSyscall);
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(HitBreakpointNumber, 1);
  EXPECT_NE(out.find("OK\r\n"), std::string::npos);  // the call itself was served
  EXPECT_EQ(Result(*this, 1), 0);                    // the program has not gone on
  // Going on leaves the entry and stops at it again for the next call (the create).
  out += Run("G W");
  EXPECT_EQ(Pc(), kSyscallProgTolvoSyscall);
  EXPECT_EQ(Result(*this, 1), 0);
  out += Run("G W");
  EXPECT_GE(Result(*this, 1), 1);
  // The third stop at the entry was the write, served once.
  EXPECT_EQ(ReadHostFile(root_ + "/out.txt"), "0123456789");
  EXPECT_EQ(out.find("OK"), out.rfind("OK")) << "a call was served twice";
}

TEST_F(SyscallProgramTest, StepThatEndsOnTheEntryIsNotServed) {
  Run("SYSC " + Hex(kSyscallProgTolvoSyscall));
  RegisterValues[1] = 0xFE02;
  RegisterValues[7] = kSyscallProgStart;  // any readable text
  SetPc(kSyscallProgTolvoSyscall - 2);    // mov r7, r2 right before the entry
  std::string out = Run("G S");
  EXPECT_EQ(Pc(), kSyscallProgTolvoSyscall);
  EXPECT_EQ(RegisterValues[2], kSyscallProgStart);
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(out.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(StopMessagePending, 0);
}

TEST_F(SyscallProgramTest, UntaggedRequestAtTheEntryIsANormalStop) {
  Run("SYSC " + Hex(kSyscallProgTolvoSyscall));
  RegisterValues[1] = 0x0002;
  RegisterValues[7] = kSyscallProgStart;
  SetPc(kSyscallProgTolvoSyscall - 2);
  Run("G W");
  EXPECT_EQ(Pc(), kSyscallProgTolvoSyscall);
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(TargetRunMode, kRunModeIdle);
  EXPECT_EQ(StopMessagePending, 0);
}

// Every stop at the entry that the user sees ends the run for the plug-in as any other stop
// does (status 104, the target no longer busy); a served call in between does not.
std::vector<int> g_plugin_statuses;

TEST_F(SyscallProgramTest, StopAtTheEntryThatTheUserSeesFreesThePlugin) {
  enum Scenario { kStepOntoEntry, kUntaggedRequest, kUserBreakpointOnEntry };
  for (Scenario scenario : {kStepOntoEntry, kUntaggedRequest, kUserBreakpointOnEntry}) {
    SCOPED_TRACE(static_cast<int>(scenario));
    LoadImage("syscall_prog");
    Run("BC *");
    Run("SYSC " + Hex(kSyscallProgTolvoSyscall));
    WindowSide.NotifyPluginStatus = [](int status) { g_plugin_statuses.push_back(status); };
    g_plugin_statuses.clear();
    RegisterValues[1] = scenario == kUntaggedRequest ? 0x0002 : 0xFE02;
    RegisterValues[7] = kSyscallProgStart;
    SetPc(kSyscallProgTolvoSyscall - 2);
    if (scenario == kUserBreakpointOnEntry) {
      SetPc(kSyscallProgStart);
      Run("BP " + Hex(kSyscallProgTolvoSyscall));
    }
    Run(scenario == kStepOntoEntry ? "G S" : "G W");
    EXPECT_EQ(Pc(), kSyscallProgTolvoSyscall);
    EXPECT_EQ(TargetRunState, 0);
    EXPECT_EQ(PluginTargetBusy, 0);
    ASSERT_FALSE(g_plugin_statuses.empty());
    EXPECT_EQ(g_plugin_statuses.front(), 4);
    EXPECT_EQ(g_plugin_statuses.back(), 104);
    EXPECT_EQ(std::count(g_plugin_statuses.begin(), g_plugin_statuses.end(), 104), 1);
    WindowSide.NotifyPluginStatus = kNoWindowSide.NotifyPluginStatus;
  }
}

TEST_F(SyscallProgramTest, SyscCommandSetsShowsAndClearsTheEntry) {
  EXPECT_NE(Run("SYSC").find("SYSTEM CALL = OFF"), std::string::npos);
  Run("SYSC " + Hex(kSyscallProgTolvoSyscall));
  EXPECT_NE(Run("SYSC").find("SYSTEM CALL = ON Entry Point=00100046"), std::string::npos);
  // An address whose first half-word is not 0 is no entry routine.
  EXPECT_NE(Run("SYSC " + Hex(kSyscallProgTolvoSyscall + 2)).find("アドレス指定が誤りです"),
            std::string::npos);
  EXPECT_EQ(SyscallEntryPoint, kSyscallProgTolvoSyscall);
  Run("SYSC OFF");
  EXPECT_EQ(SyscallEntryPoint, 0u);
  EXPECT_NE(Run("SYSC").find("SYSTEM CALL = OFF"), std::string::npos);
}

// An entry set for one program is not planted into the next one: the address now holds code
// of the new program, so the entry is dropped before the go.
TEST_F(SyscallProgramTest, EntryLeftFromAnEarlierProgramIsNotPlanted) {
  Run("SYSC " + Hex(kSyscallProgDone));  // a no-operation half-word in this program
  ASSERT_EQ(SyscallEntryPoint, kSyscallProgDone);
  LoadImage("run_prog");
  ASSERT_NE(board().memory().Read16(kSyscallProgDone), 0);
  Poke32(kRunProgScenario, 1);
  SetPc(kRunProgStart);
  Run("BP " + Hex(kRunProgDone));
  ClearTranscript();
  std::string out = Run("G W");
  EXPECT_EQ(SyscallEntryPoint, 0u);
  // The user is told why the program's console and files are gone: SYSC's text for an address
  // that does not begin with 0, and SYSC's report, before the run.
  const std::string dropped = "\n アドレス指定が誤りです\nSYSTEM CALL = OFF";
  EXPECT_EQ(out.rfind("G W" + dropped, 0), 0u) << out;
  EXPECT_EQ(out.find(dropped), out.rfind(dropped)) << out;
  EXPECT_EQ(Pc(), kRunProgDone);
  EXPECT_EQ(Peek32(kRunProgMarkerCalls), 5u);
  // No system-call break half-word went to the board ('R' address, size 2, 0xE840).
  std::vector<uint8_t> planted = {'R',
                                  static_cast<uint8_t>(kSyscallProgDone),
                                  static_cast<uint8_t>(kSyscallProgDone >> 8),
                                  static_cast<uint8_t>(kSyscallProgDone >> 16),
                                  static_cast<uint8_t>(kSyscallProgDone >> 24),
                                  2,
                                  0x40,
                                  0xE8};
  std::vector<uint8_t> bytes = HostBytes();
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), planted.begin(), planted.end()), bytes.end());
  // The loader's way: a program without the entry symbol drops the entry too.
  Run("SYSC " + Hex(kRunProgDone));
  UpdateSyscallEntryAfterLoad(false, 0);
  EXPECT_EQ(SyscallEntryPoint, 0u);
}

using FileServiceTest = BoardTest;

// The parameter block of a file request in board memory, written through the target access
// layer as the target program's own stores would reach the link (its read cache forgets them).
void BlockAt(uint32_t at, uint32_t p0, uint32_t p1, uint32_t p2) {
  const uint32_t words[3] = {p0, p1, p2};
  uint8_t bytes[12];
  for (int i = 0; i < 12; ++i) bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
  WriteTargetBlock(bytes, at, sizeof bytes);
}

void Block(BoardTest&, uint32_t p0, uint32_t p1, uint32_t p2) { BlockAt(kScratchArea, p0, p1, p2); }

void PokeText(BoardTest&, uint32_t address, const std::string& text) {
  WriteTargetBlock(reinterpret_cast<const uint8_t*>(text.c_str()), address,
                   static_cast<uint16_t>(text.size() + 1));
}

TEST_F(FileServiceTest, ReadOfMoreThanTheFileHoldsGivesWhatItHolds) {
  std::string data;
  for (int i = 0; i < 5000; ++i) data.push_back(static_cast<char>('a' + i % 26));
  std::ofstream(directory() + "/five.bin", std::ios::binary) << data;
  PokeText(*this, kScratchArea + 0x100, "five.bin");
  Block(*this, kScratchArea + 0x100, 0, 0);
  int32_t handle = TargetFileService(kSyscallOpen, kScratchArea);
  ASSERT_GE(handle, 1);
  Block(*this, static_cast<uint32_t>(handle), kScratchArea + 0x1000, 10000);
  EXPECT_EQ(TargetFileService(kSyscallRead, kScratchArea), 5000);
  for (int i = 0; i < 5000; i += 997)
    EXPECT_EQ(board().memory().Read8(kScratchArea + 0x1000 + static_cast<uint32_t>(i)),
              static_cast<uint8_t>(data[static_cast<size_t>(i)]))
        << i;
  // At the end: an empty read gives 0; a count of 0 gives 0.
  EXPECT_EQ(TargetFileService(kSyscallRead, kScratchArea), 0);
  Block(*this, static_cast<uint32_t>(handle), kScratchArea + 0x1000, 0);
  EXPECT_EQ(TargetFileService(kSyscallRead, kScratchArea), 0);
  EXPECT_EQ(TargetFileCount, 1);
  Block(*this, 0xFFFFFFFF, 0, 0);
  EXPECT_NE(TargetFileService(kSyscallClose, kScratchArea), 0);
  EXPECT_EQ(TargetFileCount, 0);
  // The handle is gone with it.
  Block(*this, static_cast<uint32_t>(handle), kScratchArea + 0x1000, 10);
  EXPECT_EQ(TargetFileService(kSyscallRead, kScratchArea), -1);
  EXPECT_EQ(TargetFileService(kSyscallClose, kScratchArea), 0);
}

// A read and a write of more than 1 MiB move the whole count, in pieces, as the target program
// asked. The test's own board configuration maps 1.5 MiB from the first external RAM on (and
// the second external RAM for the parameter block): the board's RAM ends at 0x1FFFFF, beyond it
// the board drops writes and reads 0xFF, which the checks take into account.
TEST_F(FileServiceTest, ReadAndWriteOfMoreThanOneMebibyteMoveTheWholeCount) {
  constexpr uint32_t kBuffer = 0x00100000;
  constexpr uint32_t kCount = 0x00180000;
  constexpr uint32_t kBoardRamBytes = 0x00100000;
  constexpr uint32_t kParameters = 0x00400000;  // outside the transferred range
  constexpr uint32_t kName = 0x00400100;
  std::ofstream(directory() + "/ZVNZ850UZO1C.CFG") << "MAP 100000,27FFFF\nMAP 400000,4FFFFF\n";
  ReadConfigFile(1);
  ASSERT_EQ(MemoryMapCount, 4);
  ASSERT_EQ(MemoryMapTable[0], kBuffer);
  ASSERT_EQ(MemoryMapTable[1], kBuffer + kCount - 1);

  std::string data(kCount, '\0');
  for (uint32_t i = 0; i < kCount; ++i) data[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
  std::ofstream(directory() + "/big.bin", std::ios::binary) << data;
  PokeText(*this, kName, "big.bin");
  BlockAt(kParameters, kName, 0, 0);
  int32_t handle = TargetFileService(kSyscallOpen, kParameters);
  ASSERT_GE(handle, 1);
  BlockAt(kParameters, static_cast<uint32_t>(handle), kBuffer, kCount);
  EXPECT_EQ(TargetFileService(kSyscallRead, kParameters), static_cast<int32_t>(kCount));
  // The whole file was read: the position is at its end.
  BlockAt(kParameters, static_cast<uint32_t>(handle), 0, 1);
  EXPECT_EQ(TargetFileService(kSyscallSeek, kParameters), static_cast<int32_t>(kCount));
  std::string ram(kBoardRamBytes, '\0');
  for (uint32_t i = 0; i < kBoardRamBytes; ++i)
    ram[i] = static_cast<char>(board().memory().Read8(kBuffer + i));
  EXPECT_TRUE(ram == data.substr(0, kBoardRamBytes)) << "RAM differs from the file";

  PokeText(*this, kName, "copy.bin");
  BlockAt(kParameters, kName, 0, 0);
  int32_t copy = TargetFileService(kSyscallCreate, kParameters);
  ASSERT_GE(copy, 1);
  BlockAt(kParameters, static_cast<uint32_t>(copy), kBuffer, kCount);
  EXPECT_EQ(TargetFileService(kSyscallWrite, kParameters), static_cast<int32_t>(kCount));
  CloseTargetFiles();
  std::string written = ReadHostFile(directory() + "/copy.bin");
  ASSERT_EQ(written.size(), kCount);
  EXPECT_TRUE(written.substr(0, kBoardRamBytes) == ram) << "the file differs from RAM";
  EXPECT_EQ(written.find_first_not_of('\xFF', kBoardRamBytes), std::string::npos);
}

// The target program cannot create, truncate or even open the debugger's own files in its
// folder (in any case of their names), nor the files the debugger named at run time; the same
// names elsewhere are the program's to use. A double-byte name with the byte 0x5C is a name
// like any other.
TEST_F(FileServiceTest, DebuggersOwnFilesAreRefused) {
  ASSERT_EQ(mkdir((directory() + "/sub").c_str(), 0755), 0);
  std::ofstream(directory() + "/keys.rec") << "keep";
  NoteOwnFile("KEYS.REC");  // as the key record file is noted when it is opened
  std::ofstream(directory() + "/sub/Mine.mcr") << "keep";
  NoteOwnFile("sub/Mine.mcr");  // as a macro file read with '<'
  struct Case {
    const char* name;
    bool existing;  // the test puts a file there first
  };
  const Case cases[] = {
      {"ZVNZ850UZO1C.CFG", true},  {"zvnz850uzo1c.cfg", false}, {"ZVNZ850UZO1C.DAT", true},
      {"ZVNZ850UZO1C.JPJ", false}, {"Memo.VN", true},           {"MEMO.VN", false},
      {"ZvnMon.log", true},        {"zvnmon.ERR", false},       {"init.mcr", true},
      {"INIT.MCR", false},         {"keys.rec", true},          {"Keys.Rec", false},
      {"sub/MINE.MCR", false},     {"ZVNZ850UZO1.IO", true},    {"zvnz850uzo1.io", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = directory() + "/" + c.name;
    if (c.existing) std::ofstream(path) << "keep";
    PokeText(*this, kScratchArea + 0x100, c.name);
    for (uint32_t flags : {0u, 0x2u, 0x302u}) {
      Block(*this, kScratchArea + 0x100, flags, 0);
      EXPECT_EQ(TargetFileService(kSyscallOpen, kScratchArea), -1) << flags;
    }
    Block(*this, kScratchArea + 0x100, 0, 0);
    EXPECT_EQ(TargetFileService(kSyscallCreate, kScratchArea), -1);
    EXPECT_EQ(TargetFileCount, 0);
    if (c.existing) {
      EXPECT_EQ(ReadHostFile(path), "keep");
    } else {
      EXPECT_FALSE(std::ifstream(path).good()) << "created";
    }
  }
  EXPECT_EQ(ReadHostFile(directory() + "/sub/Mine.mcr"), "keep");

  // The fixed names in another folder, and the program's own names, are served.
  for (const std::string name :
       {"sub/ZVNZ850UZO1C.CFG", "sub/init.mcr", "mine.mcr", "\x95\x5C.txt", "sub\\\x95\x5C.txt"}) {
    SCOPED_TRACE(name);
    PokeText(*this, kScratchArea + 0x100, name);
    Block(*this, kScratchArea + 0x100, 0, 0);
    int32_t handle = TargetFileService(kSyscallCreate, kScratchArea);
    EXPECT_GE(handle, 1);
    std::string host_name = name;
    for (size_t i = 0; i < host_name.size(); ++i) {
      if (static_cast<uint8_t>(host_name[i]) == 0x95)
        ++i;
      else if (host_name[i] == '\\')
        host_name[i] = '/';
    }
    EXPECT_TRUE(std::ifstream(directory() + "/" + host_name).good());
    CloseTargetFiles();
  }
}

// With 16 files open a create is refused like an open, and creates no file; a close makes
// room again.
TEST_F(FileServiceTest, SeventeenthCreateIsRefusedWithoutCreatingTheFile) {
  PokeText(*this, kScratchArea + 0x100, "a.txt");
  PokeText(*this, kScratchArea + 0x200, "b.txt");
  std::vector<int32_t> handles;
  for (int i = 0; i < kTargetFileSlots; ++i) {
    Block(*this, kScratchArea + 0x100, 0, 0);
    handles.push_back(TargetFileService(kSyscallCreate, kScratchArea));
    ASSERT_GE(handles.back(), 1) << i;
  }
  EXPECT_EQ(TargetFileCount, kTargetFileSlots);
  Block(*this, kScratchArea + 0x200, 0, 0);
  EXPECT_EQ(TargetFileService(kSyscallCreate, kScratchArea), -1);
  EXPECT_FALSE(std::ifstream(directory() + "/b.txt").good());
  Block(*this, static_cast<uint32_t>(handles[3]), 0, 0);
  EXPECT_NE(TargetFileService(kSyscallClose, kScratchArea), 0);
  Block(*this, kScratchArea + 0x200, 0, 0);
  EXPECT_EQ(TargetFileService(kSyscallCreate, kScratchArea), handles[3]);  // the freed slot
  EXPECT_TRUE(std::ifstream(directory() + "/b.txt").good());
}

TEST_F(FileServiceTest, OpenFlagsCreateTruncateExclusiveAppend) {
  PokeText(*this, kScratchArea + 0x100, "f.txt");
  std::ofstream(directory() + "/f.txt") << "12345";
  // Exclusive create of an existing file fails; without create a missing file fails.
  Block(*this, kScratchArea + 0x100, 0x502, 0);
  EXPECT_EQ(TargetFileService(kSyscallOpen, kScratchArea), -1);
  PokeText(*this, kScratchArea + 0x200, "none.txt");
  Block(*this, kScratchArea + 0x200, 0x2, 0);
  EXPECT_EQ(TargetFileService(kSyscallOpen, kScratchArea), -1);
  // Append: the writes go to the end.
  Block(*this, kScratchArea + 0x100, 0x8 | 0x2, 0);
  int32_t handle = TargetFileService(kSyscallOpen, kScratchArea);
  ASSERT_GE(handle, 1);
  PokeText(*this, kScratchArea + 0x300, "xy");
  Block(*this, static_cast<uint32_t>(handle), kScratchArea + 0x300, 2);
  EXPECT_EQ(TargetFileService(kSyscallWrite, kScratchArea), 2);
  Block(*this, static_cast<uint32_t>(handle), 0, 2);
  EXPECT_EQ(TargetFileService(kSyscallSeek, kScratchArea), 7);  // from the end
  Block(*this, static_cast<uint32_t>(handle), 0, 9);
  EXPECT_EQ(TargetFileService(kSyscallSeek, kScratchArea), -1);  // no such origin
  Block(*this, static_cast<uint32_t>(handle), 0, 0);
  EXPECT_NE(TargetFileService(kSyscallClose, kScratchArea), 0);
  EXPECT_EQ(ReadHostFile(directory() + "/f.txt"), "12345xy");
  // Create with truncate empties it.
  Block(*this, kScratchArea + 0x100, 0x302, 0);
  handle = TargetFileService(kSyscallOpen, kScratchArea);
  ASSERT_GE(handle, 1);
  CloseTargetFiles();
  EXPECT_EQ(ReadHostFile(directory() + "/f.txt"), "");
}

// The get-character fixture (tests/fixtures/run/src/keys_prog.c) asks for keys in a loop while
// a go waits for its stop.
class KeysProgramTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    LoadImage("keys_prog");
    SetPc(kKeysProgStart);
    Run("SYSC " + Hex(kKeysProgTolvoSyscall));
    ASSERT_EQ(SyscallEntryPoint, kKeysProgTolvoSyscall);
  }
  // Starts the go; the program is busy before it asks for its first key.
  void StartGo() {
    host().TypeText("G W\n");
    Tick(2);
    ASSERT_TRUE(host().Busy());
    ASSERT_EQ(TargetRunState, 1);
    ASSERT_NE(Peek32(kKeysProgBusy), 0u);
    ASSERT_EQ(Peek32(kKeysProgKeyCount), 0u);
  }
  std::string KeysReceived() {
    std::string keys;
    const uint32_t count = std::min<uint32_t>(Peek32(kKeysProgKeyCount), 16);
    for (uint32_t i = 0; i < count; ++i)
      keys.push_back(static_cast<char>(board().memory().Read8(kKeysProgKeys + i)));
    return keys;
  }
};

// Keys typed while the program is busy with other work are kept for its next get-character
// calls, all of them and in order: the run control looks for ESC without taking the other keys.
TEST_F(KeysProgramTest, KeysTypedAheadAllReachTheProgram) {
  Run("BP " + Hex(kKeysProgDone));
  StartGo();
  const std::string typed = "hello world!";
  for (char c : typed) {
    ASSERT_EQ(Peek32(kKeysProgKeyCount), 0u);  // still busy: no key asked for yet
    host().Type(static_cast<uint8_t>(c));
  }
  for (int i = 0; i < 600 && !host().AtCommandLine(); ++i) host().Tick();
  EXPECT_EQ(KeysReceived(), typed);
  ASSERT_TRUE(host().AtCommandLine());
  EXPECT_EQ(Pc(), kKeysProgDone);
  EXPECT_EQ(HitBreakpointNumber, 1);
}

// ESC is no key for the program: it stops the run, and the keys typed before it go with it.
TEST_F(KeysProgramTest, EscTypedAheadStopsTheRun) {
  StartGo();
  host().Type('a');
  host().Type(27);
  for (int i = 0; i < 2000 && !host().AtCommandLine(); ++i) host().Tick();
  ASSERT_TRUE(host().AtCommandLine());
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_FALSE(board().Running());
  EXPECT_EQ(KeysReceived(), "");
  ASSERT_FALSE(host().status_messages().empty());
  EXPECT_EQ(host().status_messages().back(), "強制ブレーク");
}

}  // namespace
}  // namespace runtest
