// The driver API entries: opening, the busy rule, register transfer and numbers, error and
// stop-cause texts in both languages, the monitor pass-through and the entries without a link
// function.
#include <functional>

#include "platform/text_encoding.h"
#include "tests/target/link/link_fixture.h"

namespace link_test {
namespace {

constexpr uint32_t kCode = 0x00400000;
// BR with displacement 0 branches to itself, so a run started on it keeps going until something
// stops it.
constexpr uint16_t kBrSelf = 0x0585;

class DriverApiTest : public LinkTest {
 protected:
  // The ASSERT macros need a void function and leave only that function. When one fails here, the
  // calling test still goes on, so the failure reported first is the one to look at.
  void Open() {
    TvxOpenRecord record{};
    ASSERT_EQ(TvxOpen(&record), 1);
    ASSERT_EQ(record.error, 0);
    ASSERT_EQ(TvxInit(1), 0);  // start-up: only deletes the error log
    // The same call does something else the second time. Without this line the tests would start
    // with only the error log deleted and no register cache to check.
    ASSERT_EQ(TvxInit(1), 0);  // engine start: full connect, register cache loaded
  }
  std::string ErrorText(int32_t code, int32_t size = 128) {
    // Eight guard bytes follow the size given to the call, and the last byte ends the string even
    // if nothing is written. Size 0 gives nine bytes: eight '#' and the zero.
    std::vector<char> text(static_cast<size_t>(size > 0 ? size : 1) + 8, '#');
    text.back() = '\0';
    TvxGetErrorString(1, code, text.data(), size);
    return std::string(text.data());
  }
};

TEST_F(DriverApiTest, OpenConnectsAndInitLoadsTheRegisterCache) {
  // Set on the board before the link opens, so 0x77 can reach the cache only through the register
  // read of the connect.
  board().cpu().regs().r[7] = 0x77;
  Open();
  EXPECT_EQ(DriverOpen, 1u);
  EXPECT_EQ(LinkRegisterCache[7].value, 0x77u);
  EXPECT_EQ(LinkRegisterCache[kLinkPcSlot].value, kDefaultInitPc);
  // A second open keeps the driver and the connection.
  StartTranscript();
  TvxOpenRecord again{};
  EXPECT_EQ(TvxOpen(&again), 1);
  // No bytes sent means that the second open neither synced nor read the registers again.
  EXPECT_TRUE(HostBytes().empty());
}

TEST_F(DriverApiTest, OpenReportsTheDriversCodeInTheRecord) {
  LinkPort = 10;  // the PCI card is not there
  TvxOpenRecord record{};
  // Language 1 selects the Japanese texts even though this open fails, which is why the text below
  // is decoded from code page 932.
  record.language = 1;
  EXPECT_EQ(TvxOpen(&record), 0);
  EXPECT_EQ(record.error, kDriverPciNotFound);
  EXPECT_EQ(DriverOpen, 0u);
  EXPECT_EQ(vplatform::Cp932ToUtf8(ErrorText(record.error)), "PCIデバイスが見つかりません");
  // Interface 0 means COM1.
  ResetLinkState();
  LinkPort = 0;
  TvxOpenRecord com1{};
  EXPECT_EQ(TvxOpen(&com1), 1);
  // The open replaces the 0 with 1 in LinkPort itself, so later code sees the real port number.
  EXPECT_EQ(LinkPort, 1);
}

TEST_F(DriverApiTest, OpenThatCannotSyncGives14InTheRecord) {
  // This fault makes the sync fail, so the record carries the link's own code 14 and not one of
  // the driver's codes.
  board().faults().sync_echo_try = -1;
  TvxOpenRecord record{};
  EXPECT_EQ(TvxOpen(&record), 0);
  EXPECT_EQ(record.error, kTvxErrNoMonitor);
}

TEST_F(DriverApiTest, OpenAfterAFailedOpenConnectsAsARecovery) {
  LinkPort = 10;  // the PCI card is not there: the driver's code stays in LinkError
  TvxOpenRecord failed{};
  ASSERT_EQ(TvxOpen(&failed), 0);
  // The code left in LinkError is the precondition for the recovery. ResetLinkState must not be
  // called between the two opens, or the second would be an ordinary connect.
  ASSERT_EQ(LinkError, kDriverPciNotFound);
  // The next open reaches the board; its connect reopens the driver and ends whatever the
  // monitor was collecting (attention, then goodbye) before the sync.
  LinkPort = 1;
  StartTranscript();
  TvxOpenRecord record{};
  EXPECT_EQ(TvxOpen(&record), 1);
  EXPECT_EQ(record.error, 0);
  EXPECT_EQ(LinkError, 0);
  const Bytes sent = HostBytes();
  // Guards the iterator arithmetic below, which needs at least three bytes.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 3), B({0xFE, '{', 0xAA}));
}

TEST_F(DriverApiTest, EntriesUnderTheBusyRuleChangeNothingWhileTheTargetRuns) {
  Open();
  // The default PC is kCode, so the run lands on this branch and the target is still running when
  // the last entry is called.
  Poke16(kCode, kBrSelf);
  ASSERT_EQ(TvxRun(1), 0);
  uint32_t registers_before[kLinkRegisterSlots];
  // Taken after TvxRun, so only changes made by the refused entries can show up in the comparison
  // at the end.
  for (int i = 0; i < kLinkRegisterSlots; ++i) registers_before[i] = LinkRegisterCache[i].value;
  const auto table_before =
      std::vector<LinkBreakEntry>(std::begin(LinkBreakTable), std::end(LinkBreakTable));
  StartTranscript();

  struct Entry {
    const char* name;
    std::function<int32_t()> call;
  };
  uint8_t buffer[16] = {};
  // Shared by two entries, and the order in the table matters: TvxReadAllReg fills it first, then
  // TvxWriteAllReg gets the same values. It starts as zeros, so the PC found in it at the end must
  // come from the read.
  uint32_t words[kTvxRegisterArraySize] = {};
  const Entry entries[] = {
      {"TvxCommand",
       [&] {
         // A carriage return normally asks for the identity text, so an empty reply shows that the
         // command was not carried out.
         char text[kTvxCommandBufferSize] = "\r";
         int32_t r = TvxCommand(1, text, 1);
         EXPECT_EQ(text[0], 0) << "a refused command answers an empty reply";
         return r;
       }},
      {"TvxSetBreakpoint",
       [&] {
         TvxAccessRecord a{0, 0, kCode + 8};
         return TvxSetBreakpoint(1, &a);
       }},
      {"TvxRemoveBreakPoint",
       [&] {
         TvxAccessRecord a{0, 0, kCode};
         return TvxRemoveBreakPoint(1, &a);
       }},
      {"TvxReadAllReg", [&] { return TvxReadAllReg(1, words); }},
      {"TvxWriteAllReg", [&] { return TvxWriteAllReg(1, words); }},
      {"TvxGetReg",
       [&] {
         uint32_t v = 0;
         return TvxGetReg(1, 5, &v);
       }},
      {"TvxSetReg", [&] { return TvxSetReg(1, 5, 0x1234); }},
      {"TvxReadMemory",
       [&] {
         TvxAccessRecord a{1, 0, kCode};
         // The length goes in as the number of bytes wanted and comes back as the number moved,
         // here 8 and then 0.
         uint32_t length = 8;
         int32_t r = TvxReadMemory(1, &a, &length, buffer);
         EXPECT_EQ(length, 0u) << "a refused read says that nothing was read";
         return r;
       }},
      {"TvxWriteMemory",
       [&] {
         TvxAccessRecord a{1, 0, kCode};
         uint32_t length = 8;
         int32_t r = TvxWriteMemory(1, &a, &length, buffer);
         EXPECT_EQ(length, 0u);
         return r;
       }},
      {"TvxFillMemory",
       [&] {
         TvxAccessRecord a{1, 0, kCode};
         return TvxFillMemory(1, &a, 8, 1, buffer);
       }},
      {"TvxInIo",
       [&] {
         TvxAccessRecord a{1, 0, 0xFFFFF000};
         uint32_t length = 2;
         int32_t r = TvxInIo(1, &a, &length, buffer);
         EXPECT_EQ(length, 0u);
         return r;
       }},
      {"TvxOutIo",
       [&] {
         TvxAccessRecord a{1, 0, 0xFFFFF000};
         uint32_t l = 2;
         return TvxOutIo(1, &a, &l, buffer);
       }},
      {"TvxRun", [&] { return TvxRun(1); }},
      {"TvxStep", [&] { return TvxStep(1); }},
      {"TvxReadAllReg64",
       [&] {
         uint64_t w[kTvxRegisterArraySize] = {};
         return TvxReadAllReg64(1, w);
       }},
      {"TvxSetReg64", [&] { return TvxSetReg64(1, 6, 1); }},
  };
  // A refusal returns 0, the same as success, so it shows only in what did not happen: nothing on
  // the line in either direction and a status that still says running. Checking after each call
  // pins a failure on the entry named in the trace.
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.call(), 0);
    EXPECT_TRUE(board().transcript().entries().empty());
    EXPECT_EQ(LinkStatus, kLinkStatusRunning);
  }
  for (int i = 0; i < kLinkRegisterSlots; ++i)
    EXPECT_EQ(LinkRegisterCache[i].value, registers_before[i]);
  // An entry added for kCode + 8 would turn a free slot's kind into a used one, so comparing the
  // kinds is enough to notice it.
  for (int i = 0; i < kLinkBreakEntries; ++i)
    EXPECT_EQ(LinkBreakTable[i].kind, table_before[i].kind);
  // The register outputs hold the values of the last stop.
  EXPECT_EQ(words[kTvxRegPc], kDefaultInitPc);
}

TEST_F(DriverApiTest, RegisterArrayMapsTheSystemRegisters) {
  Open();
  uint32_t words[kTvxRegisterArraySize];
  // Each index gets its own value, for example 0x1005 for index 5, so two registers swapped in the
  // mapping would be noticed.
  for (int i = 0; i < kTvxRegisterArraySize; ++i) words[i] = 0x1000 + i;
  words[kTvxRegUnused] = 0xDEAD;
  ASSERT_EQ(TvxWriteAllReg(1, words), 0);
  EXPECT_EQ(LinkRegisterCache[5].value, 0x1005u);
  EXPECT_EQ(LinkRegisterCache[kLinkPcSlot].value, 0x1000u + kTvxRegPc);
  EXPECT_EQ(LinkRegisterCache[kLinkSystemSlotBase + kSysEcr].value, 0x1000u + kTvxRegEcr);
  EXPECT_EQ(LinkRegisterCache[kLinkSystemSlotBase + kSysPsw].value, 0x1000u + kTvxRegPsw);
  EXPECT_EQ(LinkRegisterCache[kLinkSystemSlotBase + kSysCtpc].value, 0x1000u + kTvxRegCtpc);
  EXPECT_EQ(LinkRegisterCache[kLinkSystemSlotBase + kSysCtbp].value, 0x1000u + kTvxRegCtbp);
  // System registers 6 to 15 have no place in the array, and the value at the unused index must
  // not end up in one of them.
  for (int n = 6; n < 16; ++n) EXPECT_NE(LinkRegisterCache[kLinkSystemSlotBase + n].value, 0xDEADu);

  uint32_t back[kTvxRegisterArraySize];
  // A marker: the read has to skip this index and leave 0x5555 there, while the others come back
  // as written.
  back[kTvxRegUnused] = 0x5555;
  ASSERT_EQ(TvxReadAllReg(1, back), 0);
  for (int i = 0; i < kTvxRegisterArraySize; ++i)
    EXPECT_EQ(back[i], i == kTvxRegUnused ? 0x5555u : 0x1000u + i) << i;

  uint64_t wide[kTvxRegisterArraySize] = {};
  ASSERT_EQ(TvxReadAllReg64(1, wide), 0);
  // The comparison covers all 64 bits, so the upper half must be zero.
  EXPECT_EQ(wide[kTvxRegCtbp], 0x1000u + kTvxRegCtbp);
}

TEST_F(DriverApiTest, GetAndSetRegCheckTheirNumbers) {
  Open();
  StartTranscript();
  // The API number is the system base plus the register, but EIPC goes out on the line as 0x80.
  // The value is sent at once, without waiting for a run.
  EXPECT_EQ(TvxSetReg(1, kTvxRegNumberSystemBase + kSysEipc, 0x00401234), 0);
  EXPECT_EQ(HostBytes(), B({'Q', 0x80}) + Word(0x00401234));
  EXPECT_EQ(board().cpu().regs().sr[vboard::kEIPC], 0x00401234u);
  uint32_t value = 0;
  // 64 is the highest number accepted; the loop below tries its neighbour 65 and, at the other
  // end, -1.
  EXPECT_EQ(TvxGetReg(1, 64, &value), 0);
  for (int32_t bad : {-1, 65, 1000}) {
    SCOPED_TRACE(bad);
    // Preset to a nonzero value, so the 0 expected after the refused read must have been written
    // by the call.
    value = 0xFFFF;
    EXPECT_EQ(TvxGetReg(1, bad, &value), kTvxErrSequence);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(TvxSetReg(1, bad, 1), kTvxErrSequence);
    EXPECT_EQ(LinkError, 0) << "a bad number is not a link failure";
  }
}

TEST_F(DriverApiTest, ErrorStringsAndStopCausesInBothLanguages) {
  Open();
  // The exception texts print this cached register as eight hex digits. It has to be set after
  // Open, which loads the cache and would overwrite it.
  LinkRegisterCache[kLinkSystemSlotBase + kSysEcr].value = 0x0000004A;
  // Codes without a text of their own, such as 0, 27 and 178, fall back to the text of code 1.
  // Different codes may also share a text, as the two forced breaks do.
  struct Case {
    int32_t code;
    const char* english;
  } cases[] = {
      {1, "Communication error."},
      {14, "Cannot connect to ZVN monitor"},
      {17, "Cannot set breakpoint"},
      {20, "Communication sequence failed"},
      {kStopCodeHardwareBreak, "H/W Break"},
      {kStopCodeForcedBreak, "Force Break"},
      {kStopCodeSoftwareBreak, "S/W Break"},
      {kStopCodeBreakSignal, "Force Break"},
      {kStopCodeUnknownException, "Unknown Exception detected code=0000004A"},
      {kStopCodeExceptionTrap, "Exception trap detected code=0000004A"},
      {25, "Unknown Exception detected code=0000004A"},
      {26, "SysCall trap detected"},
      {kStopCodeStepDone, "Communication error."},  // 175 has no text
      {178, "Communication error."},
      {0, "Communication error."},
      {27, "Communication error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ErrorText(c.code), c.english);
  }
  // Once the language flag is set the texts are Japanese for the rest of the run.
  TvxOpenRecord record{};
  record.language = 1;
  // The link is already open, so this call takes over the language but does not reload the
  // registers. The 0x4A set above therefore still appears in the Japanese text.
  TvxOpen(&record);
  EXPECT_EQ(vplatform::Cp932ToUtf8(ErrorText(4)),
            "VANTREL(TVXシリーズ)ドライバ(ZvnDev)が\n開始していません");
  EXPECT_EQ(vplatform::Cp932ToUtf8(ErrorText(kStopCodeExceptionTrap)),
            "エクセプション・トラップ発生 code=0000004A");
  TvxOpenRecord english{};
  // Opening with language 0 does not switch back to English.
  TvxOpen(&english);
  EXPECT_EQ(vplatform::Cp932ToUtf8(ErrorText(9)), "PCIデバイスにｱｸｾｽできません");
  // The text is cut to the buffer, never inside a double-byte character.
  EXPECT_EQ(vplatform::Cp932ToUtf8(ErrorText(22, 7)), "強制ブ");
  // One of the 6 bytes is for the terminator. Of the 5 left, two characters use 4, and the third
  // would be split, so it is dropped. With size 7 there are 6 bytes, enough for three characters.
  EXPECT_EQ(vplatform::Cp932ToUtf8(ErrorText(22, 6)), "強制");
  // With size 0 not even a terminator is written, so the eight '#' survive.
  EXPECT_EQ(ErrorText(22, 0), std::string(8, '#'));
}

TEST_F(DriverApiTest, CarriageReturnAnswersTheIdentityText) {
  Open();
  char buffer[kTvxCommandBufferSize + 16];
  // The filler shows whether the reply is terminated: without a zero after the text, the string
  // would run on into '#'.
  std::memset(buffer, '#', sizeof buffer);
  buffer[0] = '\r';
  const int32_t length = TvxCommand(1, buffer, 1);
  EXPECT_EQ(std::string(buffer), RomIdentityText);
  EXPECT_EQ(length, static_cast<int32_t>(std::strlen(RomIdentityText)));
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // identity begins with the board name.
  EXPECT_EQ(std::string(buffer).rfind(vboard::kBoardName, 0), 0u);
}

TEST_F(DriverApiTest, EnvironmentAndEntriesWithoutALinkFunction) {
  Open();
  uint8_t block[56];
  std::memset(block, 0xAB, sizeof block);
  // Nonzero start values prove that the call writes the two zeros and does not just leave them.
  TvxEnvHeader header{{7, 7, 7}};
  EXPECT_EQ(TvxGetEnv(1, &header, block), 0);
  EXPECT_EQ(header.word[0], 0);
  EXPECT_EQ(header.word[1], 0);
  EXPECT_EQ(header.word[2], kTvxEnvironmentId);
  // The block is larger than what the call may clear: bytes below kTvxEnvBlockSize become 0, those
  // after it keep 0xAB.
  for (size_t i = 0; i < sizeof block; ++i)
    EXPECT_EQ(block[i], i < kTvxEnvBlockSize ? 0 : 0xAB) << i;
  EXPECT_EQ(TvxSetEnv(1, block), 0);

  StartTranscript();
  uint8_t out[48];
  // These entries report success but must leave the caller's buffer alone, so the pattern has to
  // survive all of them.
  std::memset(out, 0x5A, sizeof out);
  EXPECT_EQ(TvxVersion(1, out), 0);
  EXPECT_EQ(TvxReadTraceEx(1, out), 0);
  EXPECT_EQ(TvxOpenTraceEx(1, 0, 0, 128), 0);
  EXPECT_EQ(TvxTrace(1, 1), 0);
  EXPECT_EQ(TvxMapList(1, out), 0);
  for (uint8_t b : out) EXPECT_EQ(b, 0x5A);
  // A null buffer is accepted here, since the entry has nothing to deliver.
  EXPECT_EQ(TvxReadAllFPUReg(1, nullptr), 0);
  EXPECT_TRUE(HostBytes().empty());
}

TEST_F(DriverApiTest, ResetResynchronisesAndFreesStepEntries) {
  Open();
  ASSERT_TRUE(AddLinkBreak(kCode + 2, kBreakStepKind));
  // The step entry was put into the table by hand, so the count is set to match it, as if a step
  // had left both behind.
  LinkState.StepTargetCount = 1;
  TvxAccessRecord user{0, 0, kCode + 4};
  ASSERT_EQ(TvxSetBreakpoint(1, &user), 0);
  StartTranscript();
  EXPECT_EQ(TvxReset(1), 0);
  const Bytes sent = HostBytes();
  // Attention and sync come first, with no goodbye '{' between them as there is in the connect
  // after a failed open.
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), B({0xFE, 0xAA, 0x00, 0x00}));
  EXPECT_EQ(Count(sent, '|'), 0u);  // the short connect
  EXPECT_EQ(FindLinkBreakByKind(kBreakStepKind), -1);
  // A result of 0 or more is a table index and -1 means not found: the reset drops the step entry
  // but keeps the user's breakpoint.
  EXPECT_GE(FindLinkBreak(kBreakUserKind, kCode + 4), 0);
  // INIT clears both tables.
  EXPECT_EQ(TvxInit(1), 0);
  EXPECT_EQ(FindLinkBreakByAddress(kCode + 4), -1);
}

}  // namespace
}  // namespace link_test
