// The plug-in host: which library it loads and how it ends it, and the service table's results
// on the demo program on the simulated board, with the requests the engine is left.
#include "frontend/qt/plugin/plugin_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "board/transcript.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/window_commands.h"
#include "engine/window_side.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "platform/driver/builtin_board.h"
#include "symbols/storage/symbol_table.h"
#include "system/system_initializer.h"
#include "target/link/link_primitives.h"
#include "target/registers/register_table.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kReentered = VANTREL_TIP_RESULT_REENTERED;

std::string ReadText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// --- Loading ---

enum class Variant { kNone, kComplete, kNoLevelEntry, kRefusing };

const char* LibraryOf(Variant variant) {
  switch (variant) {
    case Variant::kComplete: return VANTREL_TEST_PLUGIN_COMPLETE;
    case Variant::kNoLevelEntry: return VANTREL_TEST_PLUGIN_NO_LEVEL;
    case Variant::kRefusing: return VANTREL_TEST_PLUGIN_REFUSING;
    case Variant::kNone: break;
  }
  return nullptr;
}

class PluginLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = dir_.path() + "/plugin.log";
    setenv("VANTREL_TEST_PLUGIN_LOG", log_.c_str(), 1);
    fs::create_directories(program_dir());
    fs::create_directories(current_dir());
    saved_cwd_ = fs::current_path();
    saved_program_directory_ = ProgramDirectory;
  }
  void TearDown() override {
    UnloadPlugin();
    fs::current_path(saved_cwd_);
    unsetenv("VANTREL_TEST_PLUGIN_LOG");
    WindowSide = kNoWindowSide;
    // The program's directory a case set goes with the test.
    std::strcpy(ProgramDirectory, saved_program_directory_.c_str());
  }
  // A library once opened stays known by its path: each case has a directory of its own.
  std::string program_dir(int n = 0) const {
    return dir_.path() + "/program" + std::to_string(n) + "/";
  }
  std::string current_dir() const { return dir_.path() + "/current/"; }
  void Place(Variant variant, const std::string& directory) {
    if (variant == Variant::kNone) return;
    fs::copy_file(LibraryOf(variant), directory + VANTREL_PLUGIN_LIBRARY,
                  fs::copy_options::overwrite_existing);
  }
  void SetProgramDirectory(const std::string& directory) {
    ASSERT_LT(directory.size(), sizeof ProgramDirectory);
    std::strcpy(ProgramDirectory, directory.c_str());
  }
  // A case's own program directory with `variant` placed in it, made the program's, and the
  // log emptied.
  void ArrangeNextCase(Variant variant) {
    fs::remove(log_);
    const std::string directory = program_dir(++cases_arranged_);
    fs::create_directories(directory);
    Place(variant, directory);
    SetProgramDirectory(directory);
  }
  std::string log() const { return ReadText(log_); }

  vtest::ScratchDirectory dir_{vtest::ScratchDirectory::kStayHere, "vantrel_plugin"};
  std::string log_;
  fs::path saved_cwd_;
  std::string saved_program_directory_;
  int cases_arranged_ = 0;
};

// "init <r>" records the answer of a service called from inside TipInit: refused.
const std::string kInitLine = "init " + std::to_string(kReentered) + "\n";

TEST_F(PluginLoadingTest, OnlyACompleteAcceptingLibraryInTheProgramsDirectoryIsUsed) {
  struct Case {
    const char* name;
    Variant variant;
    int expected;
    std::string log;  // what the library saw
  } cases[] = {
      {"no library: a silent start", Variant::kNone, -1, ""},
      {"all four entries", Variant::kComplete, 0, kInitLine},
      {"no TipGetImpLvl: not used, TipInit never called", Variant::kNoLevelEntry, -1, ""},
      {"TipInit refuses", Variant::kRefusing, -1, kInitLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrangeNextCase(c.variant);
    EXPECT_EQ(LoadPlugin(nullptr, 0), c.expected);
    EXPECT_EQ(PluginLoaded(), c.expected == 0);
    EXPECT_EQ(log(), c.log);
    EXPECT_EQ(PluginEntriesHoldTheStub(), c.expected != 0);
    if (c.expected != 0) {
      // Every slot holds the stub (which answers -1), and the engine's notices go nowhere.
      EXPECT_TRUE(PluginEntriesHoldTheStub());
      EXPECT_EQ(PluginEntryStub(), -1);
      EXPECT_EQ(CallTipGetImpLvl(0, 0, 0), kNoPluginLevel);
      EXPECT_EQ(WindowSide.NotifyPluginStatus, kNoWindowSide.NotifyPluginStatus);
    }
    // The end calls TipExit only for a plug-in that was loaded.
    UnloadPlugin();
    EXPECT_EQ(log(), c.expected == 0 ? c.log + "exit\n" : c.log);
    EXPECT_FALSE(PluginLoaded());
    EXPECT_TRUE(PluginEntriesHoldTheStub());
  }
}

TEST_F(PluginLoadingTest, NoticesReachTheLoadedPluginAndItsServiceCallsThereAreRefused) {
  Place(Variant::kComplete, program_dir());
  SetProgramDirectory(program_dir());
  ASSERT_EQ(LoadPlugin(nullptr, 0), 0);
  // The engine's service is the host's now.
  WindowSide.NotifyPluginStatus(80);
  NotifyPluginStatus(4);
  CallTipNtcStsChg(104);
  const std::string refused = " " + std::to_string(kReentered) + " 1\n";
  EXPECT_EQ(log(), kInitLine + "notice 80" + refused + "notice 4" + refused + "notice 104" +
                       refused);
  UnloadPlugin();
  EXPECT_EQ(WindowSide.NotifyPluginStatus, kNoWindowSide.NotifyPluginStatus);
  // Without a plug-in a notice goes nowhere.
  NotifyPluginStatus(4);
  EXPECT_EQ(log(), kInitLine + "notice 80" + refused + "notice 4" + refused + "notice 104" +
                       refused + "exit\n");
}

// The wrapper of TipGetImpLvl answers 256 while no plug-in is loaded (an absent, an incomplete
// or a refusing one: the stub in the slot is never asked); a loaded plug-in gets the three
// arguments in their places and its answer comes back. The test plug-in answers
// a * 1000000 + b * 1000 + c.
TEST_F(PluginLoadingTest, TheLevelWrapperAsksOnlyALoadedPluginAndPassesItsAnswerOn) {
  struct Arguments {
    int32_t a, b, c;
    int32_t answer;  // the loaded plug-in's
  };
  const Arguments kArguments[] = {
      {1, 2, 3, 1002003}, {3, 2, 1, 3002001}, {0, 0, 0, 0},
      {-4, 5, -6, -3995006}, {0, 256, 7, 256007},
  };
  struct Case {
    const char* name;
    Variant variant;
    bool loaded;
  } cases[] = {
      {"no library", Variant::kNone, false},
      {"no TipGetImpLvl", Variant::kNoLevelEntry, false},
      {"TipInit refuses", Variant::kRefusing, false},
      {"loaded", Variant::kComplete, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrangeNextCase(c.variant);
    ASSERT_EQ(LoadPlugin(nullptr, 0), c.loaded ? 0 : -1);
    const std::string loaded_log = log();
    std::string asked;
    for (const Arguments& a : kArguments) {
      SCOPED_TRACE(a.a);
      EXPECT_EQ(CallTipGetImpLvl(a.a, a.b, a.c), c.loaded ? a.answer : 256);
      if (c.loaded) {
        asked += "level " + std::to_string(a.a) + " " + std::to_string(a.b) + " " +
                 std::to_string(a.c) + "\n";
      }
    }
    EXPECT_EQ(log(), loaded_log + asked);
    // Once unloaded it answers for itself again, and the plug-in hears nothing more.
    UnloadPlugin();
    const std::string unloaded_log = log();
    EXPECT_EQ(CallTipGetImpLvl(1, 2, 3), 256);
    EXPECT_EQ(log(), unloaded_log);
  }
}

// An engine that tells the plug-in of a run from its own stack, then waits at its command line.
void EngineNotifyingARun() {
  WindowSide.NotifyPluginStatus(4);
  while (true) GetGuiEvent(1);
}

TEST_F(PluginLoadingTest, ANoticeFromTheEnginesStackReachesThePluginOnTheMainThread) {
  InstallDefaultServices();
  ResetModuleState();
  Place(Variant::kComplete, program_dir());
  SetProgramDirectory(program_dir());
  ASSERT_EQ(LoadPlugin(nullptr, 0), 0);
  {
    RecordingHost host;
    host.Start({}, EngineNotifyingARun);
    ASSERT_TRUE(host.AtCommandLine());
  }
  DestroyEngineCoroutine();
  // The engine runs on a thread of its own; the plug-in was called on the program's.
  EXPECT_EQ(log(), kInitLine + "notice 4 " + std::to_string(kReentered) + " 1\n");
}

TEST_F(PluginLoadingTest, ALibraryOutsideTheProgramsDirectoryIsNotLoaded) {
  // The test runs with "." on the library path: the system's library search would find the
  // planted library in the current directory.
  Place(Variant::kComplete, current_dir());
  fs::current_path(current_dir());
  void* searched = dlopen(VANTREL_PLUGIN_LIBRARY, RTLD_NOW);
  ASSERT_NE(searched, nullptr) << "the set-up plants a library the system's search finds";
  dlclose(searched);

  struct Case {
    const char* name;
    std::string program_directory;
  } cases[] = {
      {"an empty program directory", program_dir()},
      {"no program directory", ""},
      {"a relative program directory", "./"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgramDirectory(c.program_directory);
    EXPECT_EQ(LoadPlugin(nullptr, 0), -1);
    EXPECT_FALSE(PluginLoaded());
    EXPECT_EQ(log(), "");
  }
}

// --- The services on the demo ---

template <typename Function>
Function Service(int index) {
  return reinterpret_cast<Function>(TipServiceTable[index]);
}

// The host's timer in a test: each tick does what the test arranged.
class ArrangedTimer final : public PluginTimer {
 public:
  void SendTimer() override { tick(); }
  std::function<void()> tick;
};

class PluginServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZVNDRV_COM1", "sim", 1);
    vplatform::ResetBuiltInBoard();
    InstallDefaultServices();
    ResetModuleState();
    dir_.CopyRunConfiguration();
    dir_.CopyRunDemo();
    HeadlessHost::StartOptions options;
    options.command_tail = "-XG";
    options.open_target = true;
    host_.Start(options);
    ASSERT_TRUE(host_.AtCommandLine());
    // By its full name: a relative one would be completed with the folder of the program an
    // earlier test of this process loaded.
    host_.TypeText("L " + dir_.PathOf("demo/demo.elf") + "\n");
    const std::string loaded = host_.TakeOutput();
    ASSERT_NE(loaded.find("Complete"), std::string::npos) << loaded;
    ASSERT_TRUE(host_.AtCommandLine());
    // The heartbeat tick of the Code window: the engine's resume, recording what it is given.
    timer_.tick = [this] {
      if (ticks_++ == 0) posted_.push_back(DeferredRequest);
      host_.Tick();
    };
    ASSERT_EQ(UsePluginTimer(&timer_), &CodeWindowTimer());
    uint32_t address = 0;
    ASSERT_EQ(Service<TipSymbolAddressFn>(VANTREL_TIP_SYMBOL_ADDRESS)("_hanoi", &address), 0);
    hanoi_ = address;
    ASSERT_EQ(hanoi_, 0x1006B4u);
  }
  void TearDown() override {
    UsePluginTimer(nullptr);
    PluginTargetBusy = 0;
    PendingErrorId = 0;
    StopRequest = 0;
    DestroyEngineCoroutine();
    // The load moved the project directory to the demo's folder, which goes with this test.
    ProjectDirectory[0] = '\0';
    unsetenv("ZVNDRV_COM1");
  }
  // The requests posted since the last call (the code each held at its first tick), and
  // whether every one was taken.
  std::vector<uint32_t> TakePosted() {
    std::vector<uint32_t> posted;
    posted.swap(posted_);
    return posted;
  }
  void NewCall() { ticks_ = 0; }

  // The link's time-outs pass on a clock of the test's own.
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
  vtest::ScratchDirectory dir_{vtest::ScratchDirectory::kEnter, "vantrel_plugin_services"};
  RecordingHost host_;
  ArrangedTimer timer_;
  int ticks_ = 0;
  std::vector<uint32_t> posted_;
  uint32_t hanoi_ = 0;
};

TEST_F(PluginServiceTest, RegisterNumbersResultsAndTheirRequests) {
  struct Case {
    uint16_t number;
    int slot;  // in RegisterValues; -1 for a number that names no register
  } cases[] = {
      {0, 0},     {10, 10},   {31, 31},   {32, 32},   {33, -1},   {100, -1},  {255, -1},
      {256, 33},  {261, 38},  {272, 49},  {276, 53},  {277, -1},  {0xFFFF, -1},
  };
  auto read = Service<TipReadRegisterFn>(VANTREL_TIP_READ_REGISTER);
  auto write = Service<TipWriteRegisterFn>(VANTREL_TIP_WRITE_REGISTER);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    std::array<uint32_t, kRegisterValueCount> before;
    std::copy(RegisterValues, RegisterValues + kRegisterValueCount, before.begin());
    uint32_t value = 0xDEADBEEF;
    NewCall();
    const int32_t read_result = read(c.number, &value);
    if (c.slot < 0) {
      EXPECT_EQ(read_result, VANTREL_TIP_RESULT_BAD_REGISTER);
      EXPECT_EQ(value, 0xDEADBEEFu);
    } else {
      EXPECT_EQ(read_result, 0);
      EXPECT_EQ(value, RegisterValues[c.slot]);
    }
    NewCall();
    const uint32_t written = (c.number == 32) ? RegisterValues[32] : 0x12345670u + c.number;
    const int32_t write_result = write(c.number, written);
    if (c.slot < 0) {
      // Nothing reaches the registers, and no request is posted.
      EXPECT_EQ(write_result, VANTREL_TIP_RESULT_BAD_REGISTER);
      EXPECT_TRUE(std::equal(before.begin(), before.end(), RegisterValues));
      EXPECT_TRUE(TakePosted().empty());
    } else {
      EXPECT_EQ(write_result, 0);
      EXPECT_EQ(RegisterValues[c.slot], written);
      // The PC redraws the code pane as well; every other register refreshes the windows.
      EXPECT_EQ(TakePosted(), std::vector<uint32_t>{c.number == 32 ? 10u : 9u});
      EXPECT_EQ(DeferredRequest, 0u) << "the engine took the request";
    }
  }
}

TEST_F(PluginServiceTest, MemoryReadsAndWritesAndTheirFailures) {
  auto read = Service<TipReadMemoryFn>(VANTREL_TIP_READ_MEMORY);
  auto write = Service<TipWriteMemoryFn>(VANTREL_TIP_WRITE_MEMORY);
  const uint32_t ram = 0x00400100;
  const uint8_t pattern[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  uint16_t done = 0xBEEF;
  const size_t requests_before = host_.requests().size();
  EXPECT_EQ(write(ram, sizeof pattern, pattern, &done), 0);
  EXPECT_EQ(done, sizeof pattern);
  EXPECT_EQ(TakePosted(), std::vector<uint32_t>{9u});
  bool refreshed = false;
  for (size_t i = requests_before; i < host_.requests().size(); ++i)
    refreshed |= host_.requests()[i] == kGuiRefreshDataWindows;
  EXPECT_TRUE(refreshed) << "request 9 refreshes the data windows";

  uint8_t back[8] = {};
  done = 0xBEEF;
  NewCall();
  EXPECT_EQ(read(ram - 1, sizeof back, &done, back), 0);
  EXPECT_EQ(done, sizeof back);
  EXPECT_EQ(std::vector<uint8_t>(back + 1, back + 7), std::vector<uint8_t>(pattern, pattern + 6));
  EXPECT_TRUE(TakePosted().empty()) << "a read posts nothing";

  // A board whose every reply starts with a stray byte: each access fails on the link, the
  // count stays 0, and the error waits for the heartbeat.
  vboard::BoardFaults& faults = vplatform::BuiltInBoard().faults();
  faults.stray_value = 0x55;
  faults.stray_count = 1000;
  const uint32_t failing = ram + 0x100;
  done = 0xBEEF;
  EXPECT_EQ(read(failing, 4, &done, back), VANTREL_TIP_RESULT_READ_FAILED);
  ASSERT_LT(faults.stray_count, 1000) << "the read reached the board";
  EXPECT_EQ(done, 0);
  EXPECT_NE(StatusMessageCode, 0) << "the driver's message waits for the status bar";
  StatusMessageCode = 0;
  // A write whose acknowledgement the board loses.
  faults = vboard::BoardFaults{};
  faults.drop_ack_count = 1000;
  done = 0xBEEF;
  NewCall();
  EXPECT_EQ(write(failing, 4, pattern, &done), VANTREL_TIP_RESULT_WRITE_FAILED);
  ASSERT_LT(faults.drop_ack_count, 1000) << "the write reached the board";
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(TakePosted().empty()) << "a failed write refreshes nothing";
  PendingErrorId = 0;
  faults = vboard::BoardFaults{};
}

// The memory map of the run set-up: a range with a byte outside it (beyond every range, in the
// gap between two, or running from a range into a gap) fails as a dump refuses it, with *done 0,
// and reaches no board; a range across two adjacent ranges is memory.
TEST_F(PluginServiceTest, MemoryOutsideTheMapIsRefusedWithoutReachingTheBoard) {
  struct Case {
    const char* name;
    uint32_t address;
    uint16_t count;
    bool inside;
  } cases[] = {
      {"beyond every range", 0x80000000, 4, false},
      {"in the gap after the ROM", 0x00040000, 16, false},
      {"from the RAM into the gap behind it", 0x001FFFFC, 8, false},
      {"across the internal RAM and the I/O area", 0xFFFFEFFE, 4, true},
      {"in the RAM", 0x00400200, 4, true},
  };
  auto read = Service<TipReadMemoryFn>(VANTREL_TIP_READ_MEMORY);
  auto write = Service<TipWriteMemoryFn>(VANTREL_TIP_WRITE_MEMORY);
  vboard::Transcript& transcript = vplatform::BuiltInBoard().transcript();
  transcript.Enable(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t pattern[16] = {0xA5, 0x5A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    uint8_t back[16];
    std::memset(back, 0xCC, sizeof back);
    uint16_t done = 0xBEEF;
    transcript.Clear();
    NewCall();
    const int32_t written = write(c.address, c.count, pattern, &done);
    EXPECT_EQ(written, c.inside ? 0 : VANTREL_TIP_RESULT_WRITE_FAILED);
    EXPECT_EQ(done, c.inside ? c.count : 0);
    EXPECT_EQ(TakePosted().empty(), !c.inside) << "only a write that was made refreshes";
    done = 0xBEEF;
    const int32_t result = read(c.address, c.count, &done, back);
    EXPECT_EQ(result, c.inside ? 0 : VANTREL_TIP_RESULT_READ_FAILED);
    EXPECT_EQ(done, c.inside ? c.count : 0);
    if (c.inside) {
      EXPECT_EQ(std::vector<uint8_t>(back, back + c.count),
                std::vector<uint8_t>(pattern, pattern + c.count));
    } else {
      EXPECT_TRUE(transcript.FromHost().empty()) << "nothing reached the board";
    }
    EXPECT_EQ(TargetAccessError, 0) << "the engine's access word is left as it was";
    EXPECT_EQ(PendingErrorId, 0);
  }
}

TEST_F(PluginServiceTest, WhileTheTargetRunsTheTargetServicesRefuseAndWriteNothing) {
  PluginTargetBusy = 1;
  uint16_t done = 0xBEEF;
  uint8_t buffer[4] = {1, 2, 3, 4};
  uint32_t value = 0xDEADBEEF;
  const uint32_t pc = RegisterValues[32];
  struct Case {
    int index;
    int32_t result;
  } refused[] = {
      {VANTREL_TIP_READ_MEMORY,
       Service<TipReadMemoryFn>(VANTREL_TIP_READ_MEMORY)(0x00400100, 4, &done, buffer)},
      {VANTREL_TIP_WRITE_MEMORY,
       Service<TipWriteMemoryFn>(VANTREL_TIP_WRITE_MEMORY)(0x00400100, 4, buffer, &done)},
      {VANTREL_TIP_READ_REGISTER, Service<TipReadRegisterFn>(VANTREL_TIP_READ_REGISTER)(10, &value)},
      {VANTREL_TIP_WRITE_REGISTER, Service<TipWriteRegisterFn>(VANTREL_TIP_WRITE_REGISTER)(32, 4)},
      {VANTREL_TIP_SHOW_ADDRESS, Service<TipAddressFn>(VANTREL_TIP_SHOW_ADDRESS)(hanoi_)},
      {VANTREL_TIP_SHOW_MEMORY, Service<TipAddressFn>(VANTREL_TIP_SHOW_MEMORY)(hanoi_)},
      {VANTREL_TIP_GO, Service<TipNoArguments>(VANTREL_TIP_GO)()},
      {VANTREL_TIP_TRACE, Service<TipNoArguments>(VANTREL_TIP_TRACE)()},
      {VANTREL_TIP_SET_BREAKPOINT, Service<TipAddressFn>(VANTREL_TIP_SET_BREAKPOINT)(hanoi_)},
      {VANTREL_TIP_CLEAR_BREAKPOINT, Service<TipAddressFn>(VANTREL_TIP_CLEAR_BREAKPOINT)(hanoi_)},
  };
  for (const Case& c : refused) EXPECT_EQ(c.result, VANTREL_TIP_RESULT_TARGET_RUNS) << c.index;
  // Refused before anything was touched: the count is not even cleared.
  EXPECT_EQ(done, 0xBEEF);
  EXPECT_EQ(value, 0xDEADBEEFu);
  EXPECT_EQ(RegisterValues[32], pc);
  EXPECT_TRUE(TakePosted().empty());

  // The query, the source line and the stop have no busy check.
  int16_t running = -1;
  EXPECT_EQ(Service<TipQueryFn>(VANTREL_TIP_IS_RUNNING)(&running), 0);
  EXPECT_EQ(running, 1);
  NewCall();
  EXPECT_EQ(Service<TipAddressFn>(VANTREL_TIP_SHOW_SOURCE_LINE)(hanoi_), 0);
  NewCall();
  EXPECT_EQ(Service<TipNoArguments>(VANTREL_TIP_STOP)(), 0);
  EXPECT_EQ(TakePosted(), (std::vector<uint32_t>{1u, 6u}));
  EXPECT_EQ(StopRequest, 1);

  PluginTargetBusy = 0;
  EXPECT_EQ(Service<TipQueryFn>(VANTREL_TIP_IS_RUNNING)(&running), 0);
  EXPECT_EQ(running, 0);
}

// A call the plug-in makes in the turn the link's wait for the board gives the window side (the
// line is in the middle of an exchange): the services that reach the target at once refuse as
// while the target runs, reach no board and write nothing; the same calls work after the turn.
TEST_F(PluginServiceTest, InTheTurnOfTheLinksWaitTheTargetServicesRefuseAndWriteNothing) {
  const uint32_t ram = 0x00400300;
  const uint8_t old_bytes[4] = {0x10, 0x20, 0x30, 0x40};
  const uint8_t new_bytes[4] = {0xA1, 0xB2, 0xC3, 0xD4};
  uint16_t done = 0;
  ASSERT_EQ(Service<TipWriteMemoryFn>(VANTREL_TIP_WRITE_MEMORY)(ram, 4, old_bytes, &done), 0);
  ASSERT_EQ(TakePosted(), std::vector<uint32_t>{9u});
  const uint32_t r10 = RegisterValues[10];
  vboard::Transcript& transcript = vplatform::BuiltInBoard().transcript();
  transcript.Enable(true);

  struct Case {
    const char* name;
    std::function<int32_t()> call;
  };
  uint8_t back[4];
  uint32_t value = 0;
  const Case cases[] = {
      {"READ_MEMORY",
       [&] { return Service<TipReadMemoryFn>(VANTREL_TIP_READ_MEMORY)(ram, 4, &done, back); }},
      {"WRITE_MEMORY",
       [&] {
         return Service<TipWriteMemoryFn>(VANTREL_TIP_WRITE_MEMORY)(ram, 4, new_bytes, &done);
       }},
      {"READ_REGISTER",
       [&] { return Service<TipReadRegisterFn>(VANTREL_TIP_READ_REGISTER)(10, &value); }},
      {"WRITE_REGISTER",
       [&] { return Service<TipWriteRegisterFn>(VANTREL_TIP_WRITE_REGISTER)(10, r10 + 4); }},
  };
  static std::function<void()> in_turn;
  void (*const installed)() = LinkWaitTurn;
  LinkWaitTurn = [] { in_turn(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t result = -1;
    bool active = false;
    int16_t running = -1;
    done = 0xBEEF;
    value = 0xDEADBEEF;
    std::memset(back, 0xCC, sizeof back);
    transcript.Clear();
    NewCall();
    in_turn = [&] {
      active = LinkWaitTurnActive();
      result = c.call();
      Service<TipQueryFn>(VANTREL_TIP_IS_RUNNING)(&running);
    };
    GiveLinkWaitTurn();
    ASSERT_TRUE(active) << "the call was made in the wait's turn";
    EXPECT_EQ(result, VANTREL_TIP_RESULT_TARGET_RUNS);
    EXPECT_EQ(running, 0) << "the target does not run";
    EXPECT_EQ(done, 0xBEEF);
    EXPECT_EQ(value, 0xDEADBEEFu);
    EXPECT_EQ(back[0], 0xCC);
    EXPECT_TRUE(transcript.FromHost().empty()) << "nothing reached the board";
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_FALSE(LinkWaitTurnActive());
  }
  LinkWaitTurn = installed;
  in_turn = nullptr;
  // Nothing was written; outside the turn the same calls reach the board.
  EXPECT_EQ(RegisterValues[10], r10);
  done = 0;
  ASSERT_EQ(cases[0].call(), 0);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(old_bytes, old_bytes + 4));
  ASSERT_EQ(cases[1].call(), 0);
  ASSERT_EQ(cases[0].call(), 0);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(new_bytes, new_bytes + 4));
  EXPECT_EQ(cases[2].call(), 0);
  EXPECT_EQ(value, r10);
}

TEST_F(PluginServiceTest, SymbolsSourceLinesAndTheBoundsOfTheirBuffers) {
  auto symbol_address = Service<TipSymbolAddressFn>(VANTREL_TIP_SYMBOL_ADDRESS);
  auto address_symbol = Service<TipAddressSymbolFn>(VANTREL_TIP_ADDRESS_SYMBOL);
  auto address_source = Service<TipAddressSourceFn>(VANTREL_TIP_ADDRESS_SOURCE);
  uint32_t address = 0;
  EXPECT_EQ(symbol_address("_no_such_symbol", &address), VANTREL_TIP_RESULT_NOT_FOUND);

  char name[VANTREL_TIP_SYMBOL_NAME_SIZE] = "x";
  int32_t offset = -1;
  EXPECT_EQ(address_symbol(hanoi_ + 6, name, &offset), 0);
  EXPECT_STREQ(name, "_hanoi");
  EXPECT_EQ(offset, 6);
  EXPECT_EQ(address_symbol(0, name, &offset), VANTREL_TIP_RESULT_NOT_FOUND);

  // The function's first line: file, line and the name without its '_'.
  char file[VANTREL_TIP_FILE_NAME_SIZE] = "x";
  char function[VANTREL_TIP_FUNCTION_NAME_SIZE] = "x";
  uint16_t line = 0;
  ASSERT_EQ(address_source(hanoi_, file, function, &line), 0);
  EXPECT_NE(std::string(file).find("DEMO_MATH.C"), std::string::npos) << file;
  EXPECT_EQ(line, 11);
  EXPECT_STREQ(function, "hanoi");
  EXPECT_EQ(address_source(hanoi_ + 1, file, function, &line), VANTREL_TIP_RESULT_NOT_FOUND);

  // Two later lines of hanoi get symbols of their own: one without a leading '_', and one
  // far longer than the buffers.
  std::vector<uint32_t> starts;
  for (uint32_t a = hanoi_ + 2; a < hanoi_ + 0x100 && starts.size() < 2; a += 2) {
    uint16_t at_line = 0;
    if (address_source(a, file, function, &at_line) == 0 && at_line != 11) starts.push_back(a);
  }
  ASSERT_EQ(starts.size(), 2u);
  const std::string long_name = "_" + std::string(400, 'q');
  ASSERT_EQ(DefineSymbol("plain_label", starts[0], 0), 0);
  ASSERT_EQ(DefineSymbol(long_name.c_str(), starts[1], 0), 0);
  ASSERT_EQ(address_symbol(starts[0], name, &offset), 0);
  ASSERT_STREQ(name, "plain_label") << "the set-up's symbol is the one below the line";
  EXPECT_EQ(address_source(starts[0], file, function, &line), 0);
  EXPECT_STREQ(function, "") << "a symbol without '_' gives no function name";

  // Each buffer is written up to its size, the text cut with its NUL.
  struct Guarded {
    char text[VANTREL_TIP_SYMBOL_NAME_SIZE];
    char after[16];
  } symbol_out, function_out, file_out;
  for (Guarded* g : {&symbol_out, &function_out, &file_out}) {
    std::memset(g->text, 'x', sizeof g->text);
    std::memset(g->after, 'G', sizeof g->after);
  }
  EXPECT_EQ(address_symbol(starts[1] + 2, symbol_out.text, &offset), 0);
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(std::string(symbol_out.text), long_name.substr(0, VANTREL_TIP_SYMBOL_NAME_SIZE - 1));
  EXPECT_EQ(address_source(starts[1], file_out.text, function_out.text, &line), 0);
  EXPECT_EQ(std::string(function_out.text),
            long_name.substr(1, VANTREL_TIP_FUNCTION_NAME_SIZE - 1));
  for (Guarded* g : {&symbol_out, &function_out, &file_out})
    EXPECT_EQ(std::string(g->after, sizeof g->after), std::string(16, 'G'));
}

TEST_F(PluginServiceTest, RequestsReachTheEngineAndOneItDoesNotTakeStaysPosted) {
  struct Case {
    int index;
    uint32_t code;
  } cases[] = {
      {VANTREL_TIP_SHOW_SOURCE_LINE, 1}, {VANTREL_TIP_SHOW_ADDRESS, 2},
      {VANTREL_TIP_SHOW_MEMORY, 3},      {VANTREL_TIP_SET_BREAKPOINT, 7},
      {VANTREL_TIP_CLEAR_BREAKPOINT, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    NewCall();
    EXPECT_EQ(Service<TipAddressFn>(c.index)(hanoi_ + 4 * (c.index != 10)), 0);
    EXPECT_EQ(TakePosted(), std::vector<uint32_t>{c.code});
    EXPECT_EQ(DeferredRequest, 0u);
    EXPECT_LT(ticks_, kPluginRequestTries) << "the ticks end once the engine took it";
  }
  // The source line's file name went into the request's buffer, the line as its argument.
  EXPECT_NE(std::string(TextExchangeBuffer).find("DEMO_MATH.C"), std::string::npos);
  EXPECT_EQ(Service<TipAddressFn>(VANTREL_TIP_SHOW_SOURCE_LINE)(0x10), VANTREL_TIP_RESULT_NO_SOURCE_LINE);

  // An engine that never reaches its key wait: 1000 ticks, then the request stays posted and
  // the service still answers 0.
  timer_.tick = [this] { ++ticks_; };
  NewCall();
  EXPECT_EQ(Service<TipNoArguments>(VANTREL_TIP_GO)(), 0);
  EXPECT_EQ(ticks_, kPluginRequestTries);
  EXPECT_EQ(DeferredRequest, 4u);
  DeferredRequest = 0;
}

// A stop asked for while the target is stopped has no run to stop: the engine takes the
// request, and the next run goes on to its breakpoint.
TEST_F(PluginServiceTest, AStopAskedForWhileTheTargetIsStoppedStopsNoLaterRun) {
  ASSERT_EQ(TargetRunState, 0);
  ASSERT_EQ(PluginTargetBusy, 0);
  NewCall();
  EXPECT_EQ(Service<TipNoArguments>(VANTREL_TIP_STOP)(), 0);
  EXPECT_EQ(TakePosted(), std::vector<uint32_t>{6u});
  EXPECT_EQ(DeferredRequest, 0u) << "the engine took the request";
  EXPECT_EQ(StopRequest, 0);

  host_.TypeText("BP _hanoi\nG\n");
  for (int i = 0; i < 2000 && !(host_.AtCommandLine() && TargetRunState == 0); ++i) {
    clock_.Advance(30);
    host_.Tick();
  }
  ASSERT_EQ(TargetRunState, 0);
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], hanoi_) << host_.TakeOutput();
}

TEST_F(PluginServiceTest, ConstantServicesAndServicesCalledInsideAServiceAreRefused) {
  for (int index : {0, 1, 21}) EXPECT_EQ(Service<TipNoArguments>(index)(), 0) << index;
  for (int index = 22; index < VANTREL_TIP_SERVICE_COUNT; ++index)
    EXPECT_EQ(Service<TipNoArguments>(index)(), VANTREL_TIP_RESULT_NOT_SUPPORTED) << index;
  EXPECT_EQ(Service<TipNoArguments>(VANTREL_TIP_UNSUPPORTED_17)(), VANTREL_TIP_RESULT_NOT_SUPPORTED);
  int32_t capability = 0;
  EXPECT_EQ(Service<TipCapabilityFn>(VANTREL_TIP_CAPABILITY)(7, 7, &capability), 0);
  EXPECT_EQ(capability, 1);
  int16_t zero = 5;
  EXPECT_EQ(Service<TipQueryFn>(VANTREL_TIP_ZERO_QUERY)(&zero), 0);
  EXPECT_EQ(zero, 0);

  // A service called while a request's heartbeat runs (from a notice or a timer inside it).
  std::vector<int32_t> nested;
  timer_.tick = [&] {
    uint32_t value = 0;
    nested.push_back(Service<TipReadRegisterFn>(VANTREL_TIP_READ_REGISTER)(10, &value));
    nested.push_back(Service<TipNoArguments>(VANTREL_TIP_GO)());
    host_.Tick();
  };
  EXPECT_EQ(Service<TipAddressFn>(VANTREL_TIP_SHOW_ADDRESS)(hanoi_), 0);
  ASSERT_FALSE(nested.empty());
  EXPECT_EQ(nested, std::vector<int32_t>(nested.size(), kReentered));
  EXPECT_EQ(DeferredRequest, 0u);
}

}  // namespace
