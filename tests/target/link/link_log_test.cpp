// The link logs: banner, byte lines of 25, status and kind letters, API lines, the error log's
// entries and the LOGON/LOGOFF/ERRON/ERROFF switches. Expected files are in
// tests/fixtures/link; the banner's date is the only part that is not fixed by the virtual
// clock, so it is masked before comparing.
#include "engine/settings/version.h"
#include "platform/host_files.h"
#include "engine/settings/shared_buffers.h"
#include "tests/target/link/link_fixture.h"

namespace link_test {
namespace {

std::string Golden(const std::string& name) {
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/link/" + name,
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "DATE: 2024/06/01" becomes "DATE: YYYY/MM/DD".
std::string MaskDate(std::string log) {
  const size_t at = log.find("DATE: ");
  if (at != std::string::npos && at + 16 <= log.size()) log.replace(at + 6, 10, "YYYY/MM/DD");
  return log;
}

class LogTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    CopyText(VersionTexts.product_name, kProductNameSize, "VANTREL V850E/MA1 Debugger");
    CopyText(VersionTexts.file_version, kFileVersionSize, "1.2.3");
  }
  // VANTREL_UPDATE_GOLDEN=1 rewrites the expected files from what the link wrote.
  void ExpectLog(const std::string& file, const std::string& golden) {
    if (const char* update = std::getenv("VANTREL_UPDATE_GOLDEN"); update && *update == '1') {
      std::ofstream(std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/link/" + golden,
                    std::ios::binary)
          << MaskDate(ReadFile(file));
    }
    const std::string expected = Golden(golden);
    ASSERT_FALSE(expected.empty()) << golden;
    EXPECT_EQ(MaskDate(ReadFile(file)), expected) << ReadFile(file);
  }
};

TEST_F(LogTest, WithLoggingOffOpenLeavesTheBannerAndDontLogging) {
  LinkBaud = 1152;
  TvxOpenRecord record{};
  ASSERT_EQ(TvxOpen(&record), 1);
  EXPECT_FALSE(LinkLogIsOpen());
  ExpectLog(kLinkLogName, "log_off.log");
}

TEST_F(LogTest, ByteLinesOf25AndANewLineForEachChangeOrFailure) {
  LinkLogOn = 1;
  LinkPort = 9;
  OpenLinkLog(LinkPort, LinkBaud, VersionTexts.product_name, VersionTexts.file_version);
  LogApiCall(kLogBegin, "TvxWriteMemory()", "address", 0x00100000);
  LogLinkByte(LinkDirection::kSend, LinkByteKind::kCommand, 'E', false);
  for (int i = 0; i < 30; ++i) {
    clock().Advance(1);
    LogLinkByte(LinkDirection::kSend, LinkByteKind::kData, static_cast<uint8_t>(i), false);
  }
  // A failed byte of the same direction and kind starts a line of its own.
  LogLinkByte(LinkDirection::kSend, LinkByteKind::kData, 0x77, true);
  LogLinkByte(LinkDirection::kReceive, LinkByteKind::kReply, 0x00, false);
  LogApiCall(kLogEnd, "TvxWriteMemory()", "zvnerr ", 0);
  CloseLinkLog();
  ExpectLog(kLinkLogName, "byte_lines.log");
}

TEST_F(LogTest, ApiCallsOverTheLinkLogTheirArgumentsAndBytes) {
  LinkLogOn = 1;
  TvxOpenRecord record{};
  ASSERT_EQ(TvxOpen(&record), 1);
  // Only what follows the connect goes into the expected file.
  CloseLinkLog();
  OpenLinkLog(LinkPort, LinkBaud, VersionTexts.product_name, VersionTexts.file_version);
  TvxAccessRecord access{2, 0, 0x00100000};
  uint32_t length = 4;
  const Bytes data = B({0xDE, 0xAD, 0xBE, 0xEF});
  ASSERT_EQ(TvxWriteMemory(1, &access, &length, data.data()), 0);
  uint16_t state = 0;
  ASSERT_EQ(TvxInfo(1, &state), 0);
  TvxVersion(1, nullptr);
  ASSERT_EQ(TvxClose(1), 0);
  ExpectLog(kLinkLogName, "api_calls.log");
}

TEST_F(LogTest, FailingPrimitivesGoToTheErrorLogWithTheirTimes) {
  Connect();
  ErrorLogOn = 1;
  LogApiCall(kLogBegin, "TvxWriteMemory()", "address", 0);
  board().faults().drop_ack_command = 'A';
  board().faults().drop_ack_count = 1;
  EXPECT_EQ(LinkWriteUnit(0x00100000, 1, 5), kTvxErrSequence);
  char text[128];
  TvxGetErrorString(1, kTvxErrSequence, text, sizeof text);
  TvxGetErrorString(1, kStopCodeSoftwareBreak, text, sizeof text);  // a stop text: no entry
  ExpectLog(kErrorLogName, "error_log.err");
}

TEST_F(LogTest, WithBothLogsOnAnErrorEntryLeavesTheLinkLogWritten) {
  LinkLogOn = 1;
  ErrorLogOn = 1;
  TvxOpenRecord record{};
  ASSERT_EQ(TvxOpen(&record), 1);
  board().faults().drop_ack_command = 'A';
  board().faults().drop_ack_count = 1;
  TvxAccessRecord access{1, 0, 0x00100000};
  uint32_t length = 1;
  uint8_t byte = 1;
  EXPECT_EQ(TvxWriteMemory(1, &access, &length, &byte), kTvxErrSequence);
  EXPECT_TRUE(LinkLogIsOpen());
  EXPECT_NE(ReadFile(kErrorLogName).find("TvxWriteMemory():"), std::string::npos);
  ASSERT_EQ(TvxClose(1), 0);
  const std::string log = ReadFile(kLinkLogName);
  EXPECT_NE(log.find("RCV(F-R) "), std::string::npos);
  EXPECT_NE(log.find("} END   TvxWriteMemory() zvnerr  - 00000014"), std::string::npos);
  EXPECT_NE(log.find("# End of Logging"), std::string::npos);
}

// A write of a log that fails (a full disk) is kept for the engine to report, once: the link
// log closes there and stays silent, an error-log line that failed is told too, and the link
// works on.
TEST_F(LogTest, AFailedWriteOfALogIsKeptForTheEngineAndTheLinkLogStops) {
  using vplatform::HostFileFault;
  struct Case {
    const char* what;
    HostFileFault fault;
    bool error_log;  // the fault meets the error log's line, else the link log's
    const char* failed;
  };
  const Case cases[] = {
      {"the link log's write", HostFileFault::kWrite, false, kLinkLogName},
      {"the link log's close", HostFileFault::kClose, false, kLinkLogName},
      {"the error log's write", HostFileFault::kWrite, true, kErrorLogName},
      {"the error log's close", HostFileFault::kClose, true, kErrorLogName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(TakeLinkLogFailure(), nullptr);
    LinkLogOn = c.error_log ? 0 : 1;
    ErrorLogOn = c.error_log ? 1 : 0;
    OpenLinkLog(LinkPort, LinkBaud, VersionTexts.product_name, VersionTexts.file_version);
    ASSERT_EQ(LinkLogIsOpen(), !c.error_log);
    ASSERT_EQ(TakeLinkLogFailure(), nullptr) << "the banner went in";
    vplatform::InjectHostFileFault(c.fault);
    if (c.error_log) {
      AppendErrorLog(kLogBegin, "TvxReadMemory():", "ZvnRcvByte()", 0);
    } else {
      LogApiCall(kLogBegin, "TvxReadMemory()", "address", 0x00100000);
      if (c.fault == HostFileFault::kClose) CloseLinkLog();
    }
    vplatform::InjectHostFileFault(HostFileFault::kNone);
    EXPECT_STREQ(TakeLinkLogFailure(), c.failed);
    EXPECT_EQ(TakeLinkLogFailure(), nullptr) << "told once";
    EXPECT_FALSE(LinkLogIsOpen());
    // Nothing more goes into the stopped log, and nothing more is told.
    const std::string kept = ReadFile(kLinkLogName);
    LogApiCall(kLogEnd, "TvxReadMemory()", "zvnerr ", 0);
    EXPECT_EQ(ReadFile(kLinkLogName), kept);
    EXPECT_EQ(TakeLinkLogFailure(), nullptr);
  }
  LinkLogOn = 0;
  ErrorLogOn = 0;
}

TEST_F(LogTest, ARunFromABreakpointLogsItsStepAsAnEntryOfItsOwn) {
  LinkLogOn = 1;
  TvxOpenRecord record{};
  ASSERT_EQ(TvxOpen(&record), 1);
  ASSERT_EQ(TvxInit(1), 0);
  ASSERT_EQ(TvxInit(1), 0);
  for (uint32_t i = 0; i < 0x10; i += 2) Poke16(kDefaultInitPc + i, 0);  // NOPs
  TvxAccessRecord at_pc{0, 0, kDefaultInitPc};
  ASSERT_EQ(TvxSetBreakpoint(1, &at_pc), 0);
  ASSERT_EQ(TvxRun(1), 0);
  ASSERT_EQ(TvxClose(1), 0);
  const std::string log = ReadFile(kLinkLogName);
  const size_t run = log.find("BEGIN { TvxRun() address - 00400000");
  const size_t step = log.find("BEGIN { TvxStep() address - 00400000", run);
  const size_t step_end = log.find("} END   TvxStep() zvnerr  - 00000000", step);
  const size_t go = log.find("SND(T-C) 67 ", step_end);  // the go after the step
  const size_t run_end = log.find("} END   TvxRun() zvnerr  - 00000000", go);
  EXPECT_NE(run, std::string::npos) << log;
  EXPECT_NE(step, std::string::npos) << log;
  EXPECT_NE(step_end, std::string::npos) << log;
  EXPECT_NE(go, std::string::npos) << log;
  EXPECT_NE(run_end, std::string::npos) << log;
}

TEST_F(LogTest, MonitorKeywordsSwitchTheLogs) {
  TvxOpenRecord record{};
  ASSERT_EQ(TvxOpen(&record), 1);
  EXPECT_FALSE(LinkLogIsOpen());
  char buffer[kTvxCommandBufferSize] = "\xFClogon";
  EXPECT_EQ(TvxCommand(1, buffer, 1), 0);
  EXPECT_EQ(LinkLogOn, 1u);
  EXPECT_TRUE(LinkLogIsOpen());
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 0);
  std::strcpy(buffer,
              "\xFC"
              "ERRON");
  TvxCommand(1, buffer, 1);
  EXPECT_EQ(ErrorLogOn, 1u);
  std::strcpy(buffer,
              "\xFC"
              "nc 100000 100010");  // any other text: an empty reply
  EXPECT_EQ(TvxCommand(1, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
  std::strcpy(buffer,
              "\xFC"
              "ErrOff");
  TvxCommand(1, buffer, 1);
  EXPECT_EQ(ErrorLogOn, 0u);
  std::strcpy(buffer,
              "\xFC"
              "LOGOFF");
  TvxCommand(1, buffer, 1);
  EXPECT_EQ(LinkLogOn, 0u);
  EXPECT_FALSE(LinkLogIsOpen());
  const std::string log = ReadFile(kLinkLogName);
  // LOGON started a new log: its banner, the keyword lines, and the end mark of LOGOFF.
  EXPECT_EQ(log.rfind("# VANTREL V850E/MA1 Debugger  Ver 1.2.3\n", 0), 0u);
  EXPECT_EQ(log.find("# Don't Logging"), std::string::npos);
  EXPECT_NE(log.find("  INFO  INFO         ERRON - 00000000"), std::string::npos);
  EXPECT_NE(log.find("  INFO  INFO         NC 100000 10001 - 00000000"), std::string::npos);
  EXPECT_NE(log.find("\n\n# End of Logging\n"), std::string::npos);
}

TEST_F(LogTest, TheFirstInitOfARunDeletesTheErrorLog) {
  std::ofstream(dir_ / kErrorLogName) << "old run\n";
  TvxOpenRecord record{};
  ASSERT_EQ(TvxOpen(&record), 1);
  ASSERT_EQ(TvxInit(1), 0);
  EXPECT_FALSE(FileExists(kErrorLogName));
  ErrorLogOn = 1;
  AppendErrorLog(kLogBegin, "x", "y", 1);
  ASSERT_EQ(TvxInit(1), 0);  // later calls keep it
  EXPECT_TRUE(FileExists(kErrorLogName));
}

}  // namespace
}  // namespace link_test
