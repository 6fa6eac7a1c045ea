// Messages, status words and the time stamp.
#include "engine/messages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "platform/text_encoding.h"
#include "target/state/target_state.h"

namespace {

// Checks how the engine turns status codes and error numbers into text, beeps, boxes and console
// output, along with time stamps, file handles, pending input and texts built from symbol
// services. A test either calls the functions directly, which counts as the window side, or passes
// RecordingHost a body that runs inside the engine coroutine and then reads what the host
// recorded. Both sides meet in globals such as StatusMessageCode, GuiRequest and MessageText, so
// the fixture resets them first and replaces real time with a virtual clock. Utf8 converts the
// CP932 message bytes so they compare equal to the literals written here.
std::string Utf8(const std::string& cp932) { return vplatform::Cp932ToUtf8(cp932); }

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    ResetModuleState();
    StatusMessageCode = 0;
    SuppressBeep = 0;
    PendingErrorId = 0;
    CommandError = 0;
    TargetRunState = 0;
    BeepPending = 0;
  }
  void TearDown() override { DestroyEngineCoroutine(); }
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
};

// The high bits of a code choose the source of the text. 0x8015 + 7 is 0x801C, string 728; 0x4000
// codes take MessageText and 0x1000 takes TargetMessage. A small code is the string number itself,
// and 0x2001 + 34 = 0x2023 names the same string 35 but with the alert flag.
TEST_F(MessagesTest, StatusCodeDecoding) {
  std::strcpy(MessageText, "from MessageText");
  std::strcpy(TargetMessage, "from the target");
  struct {
    uint16_t code;
    const char* text;
    bool alert;
  } cases[] = {
      {0x8015 + 7, "現在使用できないコマンドです", false},  // 700 + 0x1C = 728
      {0x801D, "win3_syscmd Error", false},
      {0x4000, "from MessageText", true},
      {0x4015, "from MessageText", true},
      {0x1000, "from the target", false},
      {35, "コマンド エラー", false},  // leading line feed and blank skipped
      {0x2001 + 34, "コマンド エラー", true},
      {0, "", false},
  };
  for (const auto& c : cases) {
    DecodedStatusMessage m = DecodeStatusMessage(c.code);
    EXPECT_EQ(Utf8(m.text), c.text) << std::hex << c.code;
    EXPECT_EQ(m.alert, c.alert) << std::hex << c.code;
  }
}

// The kind fixes how n becomes a code: kind 0 gives n + 1, kind 1 gives 0x8015 + n, kind 3 gives
// 0x2001 + n, kind 4 passes n through and kind 5 gives 0x4015 + n. Kind 3 is the one that makes no
// beep.
TEST_F(MessagesTest, PostStatusMessageKindsOnTheWindowSide) {
  struct {
    uint16_t n;
    int16_t kind;
    uint16_t code;
    bool beeps;
  } cases[] = {
      {34, 0, 35, true},    {7, 1, 0x801C, true}, {34, 3, 0x2023, false}, {0x1000, 4, 0x1000, true},
      {1, 5, 0x4016, true}, {0, 2, 0x801D, true},  // kinds 2 and 6 cannot wait on the window side
      {0, 6, 0x801D, true},
  };
  int beeps = 0;
  static int* beep_counter;
  // The hook captures nothing, so it reaches this test's local counter through a static pointer.
  beep_counter = &beeps;
  WindowSide.Beep = [] { ++*beep_counter; };
  for (const auto& c : cases) {
    beeps = 0;
    // Each case starts from an empty slot, because the last two expect the same 0x801D and a
    // leftover code would hide a post that wrote nothing.
    StatusMessageCode = 0;
    PostStatusMessage(c.n, c.kind);
    EXPECT_EQ(StatusMessageCode, c.code) << c.kind;
    EXPECT_EQ(beeps, c.beeps ? 1 : 0) << c.kind;
  }
  // Kind 5 loaded string 721 + n into MessageText (722 here).
  EXPECT_EQ(Utf8(MessageText), "検索文字列が見つかりませんでした");
  // A suppressed beep stays silent once, and the flag is cleared.
  beeps = 0;
  SuppressBeep = 1;
  PostStatusMessage(7, 1);
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(SuppressBeep, 0);
  PostStatusMessage(7, 1);
  EXPECT_EQ(beeps, 1);
  // The counter is a local variable, so the hook must stop writing to it before the test returns.
  WindowSide.Beep = [] {};
}

TEST_F(MessagesTest, WaitingStatusMessageIsTakenByTheWindowSide) {
  RecordingHost host;
  static uint16_t code_after;
  host.Start({}, [] {
    std::strcpy(MessageText, "Loading");
    PostStatusMessage(0, 2);
    code_after = StatusMessageCode;
    while (true) GetGuiEvent(1);
  });
  ASSERT_EQ(host.status_messages().size(), 1u);
  EXPECT_EQ(host.status_messages()[0], "Loading");
  // The engine still waits (busy) until its next resume sees the message taken.
  EXPECT_TRUE(host.Busy());
  // This tick resumes the engine inside PostStatusMessage, which can then return, so code_after is
  // meaningful only from here on.
  host.Tick();
  EXPECT_EQ(code_after, 0);
  EXPECT_TRUE(host.AtCommandLine());
}

// Kind 6 waits by yielding until the window side takes the message. Nobody does here, so the post
// gives up by itself and still leaves StatusMessageCode at 0. The bound of 2000 ends the loop if
// the wait never stops.
TEST_F(MessagesTest, WaitingStatusMessageGivesUpAfter1000Yields) {
  static int yields;
  static uint16_t code_after;
  yields = 0;
  CreateEngineCoroutine([] {
    PostStatusMessage(0, 6);
    code_after = StatusMessageCode;
    EngineParkLoop();
  });
  // A window side that never takes the message.
  while (EngineCoroutineAlive() && GuiRequest != kGuiEngineFinished && yields < 2000) {
    ResumeEngine();
    // The resume in which the post gives up runs on into the park loop and comes back with the
    // finished request. It is not counted, so 1001 resumes make 1000 yields.
    if (GuiRequest != kGuiEngineFinished) {
      ++yields;
      EXPECT_EQ(EngineWaitState, 1);
    }
  }
  EXPECT_EQ(yields, 1000);
  EXPECT_EQ(code_after, 0);
  GuiRequest = 0;
}

// The same call takes two routes. Inside the engine the text is printed at once, with the line
// feed and blank that status decoding skips; from the window side nothing is printed and the
// string number 34 + 1 = 35 waits in PendingErrorId. CommandError is set on both routes.
TEST_F(MessagesTest, ErrorOnTheConsoleOrPostedFromTheWindowSide) {
  RecordingHost host;
  host.Start({}, [] {
    PrintErrorMessage(34);
    while (true) GetGuiEvent(1);
  });
  EXPECT_EQ(host.TakeOutput(), "\n コマンド エラー");
  EXPECT_EQ(CommandError, 1);
  EXPECT_EQ(PendingErrorId, 0);

  // The engine's half already left this at 1, so without clearing it the check after the second
  // call would prove nothing.
  CommandError = 0;
  PrintErrorMessage(34);  // window side: EngineActive 0
  EXPECT_EQ(PendingErrorId, 35);
  EXPECT_EQ(CommandError, 1);
  EXPECT_EQ(TakeConsoleStream(), "");
}

// With ErrorBoxMode set, the error goes to a box, without its leading line feed and blank, and the
// console stays empty. Error -1 takes its text from TargetMessage instead of the string table.
TEST_F(MessagesTest, ErrorBoxModeShowsTheErrorInABox) {
  RecordingHost host;
  host.Start({}, [] {
    ErrorBoxMode = 1;
    PrintErrorMessage(0);
    ErrorBoxMode = 1;
    PrintErrorMessage(34);
    ErrorBoxMode = 1;
    std::strcpy(TargetMessage, "link down");
    PrintErrorMessage(-1);
    while (true) GetGuiEvent(1);
  });
  ASSERT_EQ(host.error_boxes().size(), 3u);
  EXPECT_EQ(host.error_boxes()[0], "アドレス指定が誤りです");
  EXPECT_EQ(host.error_boxes()[1], "コマンド エラー");
  EXPECT_EQ(host.error_boxes()[2], "link down");
  EXPECT_EQ(host.TakeOutput(), "");
}

// Without a text, number 0 means the internal error here, while PrintErrorMessage(0) reports a
// wrong address. 0xFFFF selects TargetMessage, and a text passed by the caller is shown as it is.
TEST_F(MessagesTest, ShowErrorBoxTexts) {
  std::string shown;
  static std::string* box;
  box = &shown;
  WindowSide.ShowMessageBox = [](const char*, const char* text, int) { *box = text; };
  ShowErrorBox(0, nullptr);
  EXPECT_EQ(Utf8(shown), "ＶＡＮＴＲＥＬの内部エラー");
  ShowErrorBox(12, nullptr);
  EXPECT_EQ(Utf8(shown), "指定ファイルがオープンできません");
  std::strcpy(TargetMessage, "no board");
  ShowErrorBox(0xFFFF, nullptr);
  EXPECT_EQ(shown, "no board");
  ShowErrorBox(0, "plain");
  EXPECT_EQ(shown, "plain");
  WindowSide.ShowMessageBox = [](const char*, const char*, int) {};
}

// A nonzero TargetRunState makes the check return 0 and post 0x801C, the "cannot be used now"
// status, so a caller needs no message of its own.
TEST_F(MessagesTest, RequireTargetStopped) {
  EXPECT_EQ(RequireTargetStopped(), 1);
  TargetRunState = 1;
  EXPECT_EQ(RequireTargetStopped(), 0);
  EXPECT_EQ(StatusMessageCode, 0x801C);
  TargetRunState = 0;
}

// The start time is 47109042 ms after midnight, 13:05:09.042. The engine waits in GetGuiEvent
// between stamps, so each typed key releases exactly one. The lap counts from the previous stamp,
// not the first: the third shows 0.000 because the clock stood still after the second.
TEST_F(MessagesTest, TimeStampAndLapTime) {
  clock_.SetTimeOfDay(((13 * 60 + 5) * 60 + 9) * 1000 + 42);
  RecordingHost host;
  host.Start({}, [] {
    PrintTimeStamp(0);
    GetGuiEvent(1);
    PrintTimeStamp(0);
    GetGuiEvent(1);
    PrintTimeStamp(1);
    while (true) GetGuiEvent(1);
  });
  EXPECT_EQ(host.TakeOutput(), "\n13:05:09.042  (LapTime= 0.000 sec)");
  clock_.Advance(2500);
  host.Type('x');
  EXPECT_EQ(host.TakeOutput(), "\n13:05:11.542  (LapTime= 2.500 sec)");
  host.Type('x');
  EXPECT_EQ(host.TakeOutput(), "\n13:05:11.542  (LapTime= 0.000 sec)");
}

// The stamps fall at 23:59:59.000 and 00:00:02.000. The plain difference is 2000 - 86399000 =
// -86397000 ms, and a day of 86400000 ms added gives the lap of 3000.
TEST_F(MessagesTest, LapTimeAcrossMidnightIsNotNegative) {
  clock_.SetTimeOfDay(86400000u - 1000);
  RecordingHost host;
  host.Start({}, [] {
    PrintTimeStamp(1);
    GetGuiEvent(1);
    PrintTimeStamp(0);
    while (true) GetGuiEvent(1);
  });
  host.TakeOutput();
  clock_.Advance(3000);
  host.Type('x');
  EXPECT_EQ(host.TakeOutput(), "\n00:00:02.000  (LapTime= 3.000 sec)");
}

// 0xFFFFFF00 + 0x200 wraps to 0x100, yet the unsigned difference is still 0x200. Elapsed time must
// therefore be found by subtraction, not by comparing two tick counts.
TEST_F(MessagesTest, TickCountWrapsAsA32BitCounter) {
  clock_.SetNow(0xFFFFFF00u);
  uint32_t before = TickCount();
  DelayMs(0x200);
  EXPECT_EQ(TickCount() - before, 0x200u);
  EXPECT_LT(TickCount(), before);
}

TEST_F(MessagesTest, FileHandlesAreSmallAndWritesAreNotCutAt16Bits) {
  char name[] = "/tmp/vantrel_filesXXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  int32_t h = CreateNewFile(name);
  ASSERT_GE(h, 1);
  EXPECT_LT(h, 100);
  // 70000 does not fit in 16 bits; a count cut to that size would come back as 4464.
  std::string big(70000, 'x');
  EXPECT_EQ(WriteFileBytes(h, big.data(), static_cast<uint32_t>(big.size())), 70000);
  // Origin 2 is the end of the file and 0 its start. The result is the new position, so this call
  // also confirms the size on disk.
  EXPECT_EQ(SeekFile(h, 0, 2), 70000);
  EXPECT_EQ(SeekFile(h, 10, 0), 10);
  char buf[4];
  EXPECT_EQ(ReadFileBytes(h, buf, 4), 4);
  EXPECT_EQ(CloseFile(h), 0);
  EXPECT_EQ(CloseFile(h), -1);  // a stale handle is refused
  EXPECT_EQ(ReadFileBytes(h, buf, 4), -1);
  EXPECT_EQ(OpenHostFile(name, 3), -1);  // unknown mode
  EXPECT_EQ(RemoveFile(name), 0);
  EXPECT_EQ(OpenHostFile(name, 0), -1);
}

// The 2000 characters are cut to 1023, which with the NUL makes 1024 bytes.
TEST_F(MessagesTest, PendingInputIsBounded) {
  std::string text(2000, 'a');
  SetPendingInput(text.c_str(), 1);
  ASSERT_NE(PendingInput, nullptr);
  EXPECT_EQ(std::strlen(PendingInput), 1023u);
  PendingInput = nullptr;
}

}  // namespace

namespace {

// This test has no fixture, so it installs the default services itself before replacing single
// hooks. A true answer from LastValueInRegister selects the register's name, false the address as
// eight hex digits.
TEST(WindowServicesTest, ValueLocationModuleNameAndPcContext) {
  InstallDefaultServices();
  char buffer[64];
  FormatValueLocation(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "(@00000000)");
  Symbols.LastValueInRegister = [](int* number, uint32_t* address) {
    *number = 3;
    *address = 0;
    return true;
  };
  Symbols.RegisterNameOf = [](int n) { return n == 3 ? "sp" : nullptr; };
  FormatValueLocation(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "(sp)");
  Symbols.LastValueInRegister = [](int*, uint32_t* address) {
    *address = 0x100A2C;
    return false;
  };
  FormatValueLocation(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "(@00100A2C)");

  Symbols.SourceModuleFileName = [](int, std::string* name) {
    *name = "src\\app/main.c";
    return true;
  };
  StripModulePaths = 0;
  GetSourceModuleName(0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "src\\app/main.c");
  // Stripping cuts after the last separator of either kind. Cutting only at the backslash would
  // leave "app/main.c".
  StripModulePaths = 1;
  GetSourceModuleName(0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "main.c");
  StripModulePaths = 0;

  // The sevens show that a lookup without a result returns 0 and leaves the caller's range
  // untouched. On success the range holds start and size, not start and end, and the name goes to
  // MessageText.
  uint32_t range[2] = {7, 7};
  EXPECT_EQ(GetPcContext(0, range), 0);
  EXPECT_EQ(range[0], 7u);
  Symbols.PcContextRange = [](int kind, std::string* name, uint32_t* start, uint32_t* size) {
    *name = kind ? "main.c" : "_main";
    *start = 0x100000;
    *size = 0x40;
    return true;
  };
  EXPECT_EQ(GetPcContext(0, range), 1);
  EXPECT_STREQ(MessageText, "_main");
  EXPECT_EQ(range[1], 0x40u);

  // A text that is passed in comes back unchanged; only null asks the breakpoint hook for the
  // list.
  EXPECT_STREQ(BreakpointSectionText("BP 100000"), "BP 100000");
  Hooks.BreakpointListText = [] { return std::string("BP 200000"); };
  EXPECT_STREQ(BreakpointSectionText(nullptr), "BP 200000");
  InstallDefaultServices();
}

}  // namespace
