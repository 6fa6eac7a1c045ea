// The driver API entries over the monitor link.
#include "target/link/driver_api.h"

#include "resources/string_tables.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/host_os/host_os_services.h"
#include "engine/settings/settings.h"
#include "engine/settings/version.h"
#include "platform/driver/common_driver.h"
#include "platform/text_encoding.h"
#include "support/byte_cursor.h"
#include "target/link/link_breaks.h"
#include "target/link/link_commands.h"
#include "target/link/link_log.h"
#include "target/link/link_primitives.h"
#include "target/link/link_state.h"

// Generated from resources/strings/driver.txt: code n is text n (Japanese) and 100 + n (English).

const TvxTraceProvider* TvxTraceSource = nullptr;

namespace {

// Added to the text number while LinkState.JapaneseTexts is 0, so text 5 is then read from string
// 105.
constexpr unsigned kEnglishTextBase = 100;
// Longest keyword TvxCommand collects; further characters are dropped, which leaves room for the
// NUL in its 16-byte array.
constexpr size_t kKeywordLength = 15;

// The slot of each word of the 45-word register array (-1: not touched).
constexpr int kRegisterArraySlot[kTvxRegisterArraySize] = {
    0,
    1,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    9,
    10,
    11,
    12,
    13,
    14,
    15,
    16,
    17,
    18,
    19,
    20,
    21,
    22,
    23,
    24,
    25,
    26,
    27,
    28,
    29,
    30,
    31,
    kLinkPcSlot,
    kLinkSystemSlotBase + kSysEipc,
    kLinkSystemSlotBase + kSysEipsw,
    kLinkSystemSlotBase + kSysFepc,
    kLinkSystemSlotBase + kSysFepsw,
    kLinkSystemSlotBase + kSysEcr,
    kLinkSystemSlotBase + kSysPsw,
    -1,
    kLinkSystemSlotBase + kSysCtpc,
    kLinkSystemSlotBase + kSysCtpsw,
    kLinkSystemSlotBase + kSysDbpc,
    kLinkSystemSlotBase + kSysDbpsw,
    kLinkSystemSlotBase + kSysCtbp,
};

// The busy rule: nothing reaches the line while it has failed or the target runs, nor while a
// wait of the link has given its turn away (the line is in the middle of an exchange).
bool LinkBusy() {
  // Only the first condition leaves a nonzero LinkError. An entry refused because the target runs
  // or a wait turn is active therefore returns 0 where it returns LinkError; the memory and I/O
  // transfers show such a refusal by setting the length to 0.
  return LinkError != 0 || (LinkStatus & kLinkStatusModeMask) != 0 || LinkWaitTurnActive();
}

void Begin(const char* name, const char* text, uint32_t value) {
  LogApiCall(kLogBegin, name, text, value);
}
void Info(const char* name, const char* text, uint32_t value) {
  LogApiCall(kLogInfo, name, text, value);
}
void End(const char* name, const char* text, uint32_t value) {
  LogApiCall(kLogEnd, name, text, value);
}
uint32_t ErrorWord() { return static_cast<uint32_t>(LinkError); }

// BEGIN and the INFO lines of the memory and I/O entries (INFO with a blank first text as wide
// as the name).
void BeginAccess(const char* name, const TvxAccessRecord* record, uint32_t length,
                 const uint32_t* count) {
  // A null record is logged as address 0 and unit 0.
  Begin(name, "address", record ? record->address : 0);
  const std::string blank(std::strlen(name), ' ');
  Info(blank.c_str(), "kind   ", record ? record->unit : 0);
  Info(blank.c_str(), "len    ", length);
  if (count) Info(blank.c_str(), "count  ", *count);
}

bool SingleUnit(uint32_t unit) { return unit == 1 || unit == 2 || unit == 4; }

// Unit normalisation of the memory entries.
uint32_t NormaliseMemoryUnit(TvxAccessRecord* record, uint32_t length) {
  // The length is the transfer length for reads and writes, but the pattern length for a fill.
  // Unit 8 with length 16 stays 8, which SingleUnit rejects, so it takes the block route.
  uint32_t unit = record->unit;
  if (unit == 8 && length == 8) unit = 1;
  // Length 3 with unit 4 becomes unit 1, so three bytes are moved and nothing past the length is
  // touched.
  if (length < unit) unit = 1;
  // The caller's record is changed too: after the call it holds the unit that was really used.
  record->unit = static_cast<uint16_t>(unit);
  return unit;
}

void OpenLinkLogForRun() {
  // An empty product name marks the version texts as not loaded yet, so they are loaded once and
  // reused when the log is opened again.
  if (VersionTexts.product_name[0] == '\0') LoadVersionTexts();
  OpenLinkLog(LinkPort, LinkBaud, VersionTexts.product_name, VersionTexts.file_version);
}

// Writes back break half-words still in target memory from before a failure, now that the
// link works again.
void RestoreOutstandingBreaks() {
  if (LinkError == 0 && LinkBreaksPlanted()) RestoreBreakInstructions(0);
}

// One instruction step at the PC, lifting a user breakpoint there for the step.
int32_t StepOnce() {
  // Taken before the step, because the lifted breakpoint must go back to this address while the
  // cached PC moves on with the step.
  const uint32_t pc = LinkRegisterCache[kLinkPcSlot].value;
  // Only a removal that returned 0 counts as lifted; without this flag the last step would plant a
  // breakpoint where the user had none.
  const bool lifted = RemoveLinkBreaks(pc, kBreakUserKind) == 0;
  int32_t result = ComputeStepTargets();
  if (result == 0 && LinkError == 0) {
    ZvnRun(kLinkStatusStepping);
    RemoveLinkBreaks(0, kBreakStepKind);
  }
  // The user breakpoint goes back whether or not the step could run, so it is never lost.
  if (lifted) AddLinkBreak(pc, kBreakUserKind);
  // The return value of ZvnRun is not kept, so a failed run shows here only through LinkError,
  // which also outranks the result of ComputeStepTargets.
  return LinkError != 0 ? LinkError : result;
}

// Register numbers and cache slots are the same here, so this is just a range check. The -1 for a
// bad number becomes kTvxErrSequence in TvxGetReg and TvxSetReg, unless a link error is already
// there.
int SlotOfRegisterNumber(int32_t number) {
  return number >= 0 && number < kTvxRegNumberCount ? number : -1;
}

// Turns stop codes into text numbers for TvxGetErrorString. A forced break and a break signal
// share one text, and a code without a case passes through unchanged for the caller's range check.
int32_t MapErrorCode(int32_t code) {
  switch (code) {
    case kStopCodeHardwareBreak: return kTvxTextHardwareBreak;
    case kStopCodeForcedBreak: return kTvxTextForceBreak;
    case kStopCodeSoftwareBreak: return kTvxTextSoftwareBreak;
    case kStopCodeUnknownException: return kTvxTextUnknownException;
    case kStopCodeExceptionTrap: return kTvxTextExceptionTrap;
    case kStopCodeBreakSignal: return kTvxTextForceBreak;
    default: return code;
  }
}

// Copies at most size - 1 bytes and a NUL; a cut never leaves half a double-byte character.
void CopyBounded(char* out, size_t size, std::string_view text) {
  // With no room even for the NUL nothing is written; this also keeps size - 1 below from
  // wrapping.
  if (!out || size == 0) return;
  size_t n = 0;
  while (n < text.size()) {
    // A lead byte that is the last byte of the text has no partner and counts as one byte.
    const size_t width =
        vplatform::IsCp932LeadByte(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2
                                                                                               : 1;
    // With size 4 and a text of two letters and one double-byte character, n stops at 2, since 2 +
    // 2 exceeds 3; the result is the two letters and the NUL.
    if (n + width > size - 1) break;
    n += width;
  }
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Logs a single INFO line and returns 0 whatever LinkError holds, so unlike EntryWithoutWork it
// does not show a failed link to the caller.
int32_t NoLinkFunction(const char* name) {
  Info(name, "??????", 0);
  return 0;
}

// An entry the board has nothing for: it logs its BEGIN and END lines and gives the link's error.
int32_t EntryWithoutWork(const char* name) {
  Begin(name, "zvnerr", ErrorWord());
  End(name, "zvnerr", ErrorWord());
  return LinkError;
}

}  // namespace

// Changes the flag only; the log file is neither opened nor closed here, as it is by the LOGON and
// LOGOFF words of TvxCommand.
void SetLinkLogOn(bool on) { LinkLogOn = on ? 1 : 0; }

// Polls the driver about once a millisecond until it has something to read. False means the time
// is up, the link has failed or the driver is closed; the caller tells these apart by LinkError
// and DriverOpen.
bool WaitForLinkReply(uint32_t ms) {
  const uint32_t start = TickCount();
  LinkWaitTurns turns;
  for (;;) {
    // Tested on every round, because the state can change while a turn is given away below.
    if (LinkError != 0 || DriverOpen == 0) return false;
    // Looked at before the clock, so a reply that is already there counts even with ms 0.
    if (TvxGetCheckCommonDriver() > 0) return true;
    if (TickCount() - start >= ms) return false;
    DelayMs(1);
    turns.Due();
  }
}

// Returns 1 for an open link and 0 for a failure, the reverse of the entries that return an error
// code; the reason is in record->error. When the driver is already open, the line is not touched
// and the answer is 1.
int32_t TvxOpen(TvxOpenRecord* record) {
  OpenLinkLogForRun();
  Begin("TvxOpen()", "ComDev", LinkPort);
  // Only a nonzero language changes the flag; 0 keeps the language already set.
  if (record->language != 0) LinkState.JapaneseTexts = 1;
  record->error = 0;
  // The driver's waits for the line give their turns away as the link's own waits do.
  TvxSetWaitTurnCommonDriver(GiveLinkWaitTurn);
  if (DriverOpen == 0) {
    // Port 0 means that none was chosen. The log has been opened by now, so its first line still
    // shows 0.
    if (LinkPort == 0) LinkPort = 1;
    const uint32_t before = TickCount();
    const int32_t result = TvxOpenCommonDriver(LinkPort, LinkBaud);
    if (result != 0) {
      // Kept beyond this call: LinkBusy refuses later traffic because of it, and the next open
      // sees it as an error left from before.
      LinkError = result;
      record->error = static_cast<uint16_t>(result);
      LogPrimitiveFailure("TvxOpen()", "TvxOpen()   ", "ZvnError", static_cast<uint32_t>(result), 0,
                          before, kLinkByteTimeoutMs, TickCount());
      End("TvxOpen()", "zvnerr", ErrorWord());
      return 0;
    }
    // Set before the connect, since WaitForLinkReply gives up at once while this is 0. It stays 1
    // when the connect fails, so that TvxClose still closes the driver.
    DriverOpen = 1;
    // An error left from before (a driver that did not open, a link that failed before the
    // last close) makes this connect a recovery: the driver is reopened and any command the
    // monitor was still collecting is ended before the sync.
    ZvnConnect(1);
    if (LinkError != 0) {
      record->error = static_cast<uint16_t>(LinkError);
      End("TvxOpen()", "zvnerr", ErrorWord());
      return 0;
    }
  }
  End("TvxOpen()", "zvnerr", ErrorWord());
  return 1;
}

// Takes the session down in order: the target is released, the monitor is told, the driver is
// closed and the log goes last, so that the END line is still written. A second call finds
// DriverOpen at 0 and sends nothing.
int32_t TvxClose(int32_t handle) {
  Begin("TvxClose()", "openflag", DriverOpen);
  if (DriverOpen != 0) {
    // A target left running keeps running, but with its own code: no break instruction of
    // this session stays behind in its memory.
    ReleaseRunningTarget();
    LinkSendCommand(kLinkGoodbyeByte);
    // The wait stands between the goodbye byte and the closing of the driver, so the byte has time
    // to leave the line.
    LinkFixedWait(500);
    TvxCloseCommonDriver();
    DriverOpen = 0;
  }
  End("TvxClose()", "openflag", DriverOpen);
  CloseLinkLog();
  return 0;
}

// Maps the code to a text number, reads that text in the chosen language, adds the exception cause
// where there is one and copies as much as fits. The error log receives the whole message even
// when the caller's buffer cuts it.
void TvxGetErrorString(int32_t handle, int32_t code, char* text, int32_t size) {
  Begin("TvxGetErrorString()", "ZvnError", ErrorWord());
  const int32_t mapped = MapErrorCode(code);
  // Code 0 and codes beyond the last text have no text of their own and are shown as a
  // communication error, while the logs keep the real number.
  const bool has_text = mapped >= 1 && mapped <= kTvxLastErrorCode;
  const int32_t shown = has_text ? mapped : kTvxErrCommunication;
  const unsigned id =
      static_cast<unsigned>(shown) + (LinkState.JapaneseTexts ? 0 : kEnglishTextBase);
  std::string message(DriverStringResource(id));
  if (shown == kTvxTextExceptionTrap || shown == kTvxTextUnknownException) {
    char ecr[24];
    // The suffix takes 14 characters and the NUL, for example " code=00000040", so it fits the 24
    // bytes. The value is the cached ECR of the last stop.
    std::snprintf(ecr, sizeof ecr, " code=%08X",
                  LinkRegisterCache[kLinkSystemSlotBase + kSysEcr].value);
    message += ecr;
  }
  // Tested while still signed: a negative size would turn into a huge one in the cast.
  if (size > 0) CopyBounded(text, static_cast<size_t>(size), message);

  // Codes without a text and those up to kTvxErrSequence go to the error log; higher numbered
  // texts are only returned. The last line holds the caller's code as it was before mapping.
  if (!has_text || mapped <= kTvxErrSequence) {
    AppendErrorLog(kLogBegin, ApiCallLabel(), "TvxGetErr...", ErrorWord());
    AppendErrorLog(kLogInfo, ApiCallLabel(), message.c_str(), static_cast<uint32_t>(mapped));
    AppendErrorLog(kLogEnd, "TvxGetErr...", "noo", static_cast<uint32_t>(code));
  }
  End("TvxGetErrorString()", "errorno", static_cast<uint32_t>(mapped));
}

// The first byte of the buffer selects the command, and the same buffer takes the reply, whose
// length is the result. Callers must provide kTvxCommandBufferSize bytes, since the identity reply
// may fill them all.
int32_t TvxCommand(int32_t handle, char* buffer, int32_t length) {
  const uint8_t first = buffer ? static_cast<uint8_t>(buffer[0]) : 0;
  Begin("TvxCommand()", "command", first);
  if (!buffer) {
    End("TvxCommand()", "command", 0);
    return 0;
  }
  if (LinkBusy()) {
    // Refused: the buffer says so by holding an empty reply, not the request.
    buffer[0] = buffer[1] = '\0';
    End("TvxCommand()", "zvnerr ", ErrorWord());
    return LinkError;
  }

  int32_t result = 0;
  if (first == kTvxCommandIdentity) {
    CopyBounded(buffer, kTvxCommandBufferSize, RomIdentityText);
    Info("INFO        ", buffer, 0);
    result = static_cast<int32_t>(std::strlen(buffer));
  } else {
    if (first == kTvxCommandText) {
      char keyword[kKeywordLength + 1];
      size_t n = 0;
      // Starts behind the command byte and stops at the NUL, at 15 characters or at the end of the
      // buffer. Upper case makes "logon" and "LOGON" the same word.
      for (size_t i = 1; i < kTvxCommandBufferSize && n < kKeywordLength && buffer[i]; ++i)
        keyword[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(buffer[i])));
      // Trailing blanks and line ends of the typed line are not part of the keyword.
      while (n > 0 && static_cast<unsigned char>(keyword[n - 1]) <= ' ') --n;
      keyword[n] = '\0';
      Info("INFO        ", keyword, 0);
      // A word that matches none of the four changes nothing and gets the same empty reply.
      if (std::strcmp(keyword, "LOGOFF") == 0) {
        CloseLinkLog();
        LinkLogOn = 0;
      } else if (std::strcmp(keyword, "LOGON") == 0) {
        // An open log is closed first, so LOGON given twice does not open a second one on top of
        // it.
        CloseLinkLog();
        LinkLogOn = 1;
        OpenLinkLogForRun();
      } else if (std::strcmp(keyword, "ERROFF") == 0) {
        ErrorLogOn = 0;
      } else if (std::strcmp(keyword, "ERRON") == 0) {
        ErrorLogOn = 1;
      }
    }
    // Every command but the identity request ends with an empty reply and the result 0.
    buffer[0] = buffer[1] = '\0';
  }
  End("TvxCommand()", "command", static_cast<uint32_t>(result));
  return result;
}

// Reconnects and forgets the step breakpoints and cached registers, but keeps the user
// breakpoints; TvxInit is the entry that drops those as well.
int32_t TvxReset(int32_t handle) {
  Begin("TvxReset()", "zvnerr", ErrorWord());
  if (LinkWaitTurnActive()) {
    // The line is in the middle of an exchange: its reset waits for the exchange's end.
    End("TvxReset()", "zvnerr", ErrorWord());
    return LinkError;
  }
  ZvnConnect(0);
  // Comes after the connect, because it does nothing while LinkError is still set.
  RestoreOutstandingBreaks();
  RemoveLinkBreaks(0, kBreakStepKind);
  ResetRegisterCache();
  End("TvxReset()", "zvnerr", ErrorWord());
  return LinkError;
}

// The first call of the program only sets its mark and starts a fresh error log, with no traffic
// on the line. Each later call reconnects in recovery mode and clears the breakpoint tables and
// the register cache.
int32_t TvxInit(int32_t handle) {
  Begin("TvxInit()", "zvnerr", ErrorWord());
  if (LinkState.InitCalled == 0) {
    LinkState.InitCalled = 1;
    DeleteErrorLog();
  } else if (!LinkWaitTurnActive()) {
    ZvnConnect(1);
    // The original half-words go back while the break records still exist; the next line clears
    // them.
    RestoreOutstandingBreaks();
    ClearLinkBreakTables();
    ResetRegisterCache();
  }
  End("TvxInit()", "zvnerr", ErrorWord());
  return LinkError;
}

// The record's unit field carries the breakpoint kind, and the kind selects the table: user
// breakpoints, the one system call breakpoint or a numbered slot. Past the busy test LinkError is
// 0, so the result stays 0 unless a branch sets an error.
int32_t TvxSetBreakpoint(int32_t handle, const TvxAccessRecord* record) {
  Begin("TvxSetBreakpoint()", "address", record->address);
  Info("Breakpoint kind   ", "kind = ", record->unit);
  int32_t result = LinkError;
  if (!LinkBusy()) {
    const uint32_t kind = record->unit;
    const uint32_t address = record->address;
    if (kind <= kTvxLastUserBreakKind) {
      // A second user breakpoint at the same address is an error, as is an add that fails.
      if (FindLinkBreak(kBreakUserKind, address) >= 0 || !AddLinkBreak(address, kBreakUserKind))
        result = kTvxErrBreakpoint;
    } else if (kind == kTvxSyscallBreakKind) {
      // Unlike a user breakpoint, a repeated system call breakpoint at the same address is
      // accepted and changes nothing.
      if (FindLinkBreak(kBreakSyscallKind, address) < 0) {
        if (AddLinkBreak(address, kBreakSyscallKind)) {
          // TvxRun compares the PC with this address after stepping off a user breakpoint, so it
          // is stored only once the breakpoint is really in the table.
          SyscallBreakAddress = address;
          LinkState.SyscallBreakKind = kBreakSyscallKind;
        } else {
          result = kTvxErrBreakpoint;
        }
      }
    } else if (kind <= kTvxLastSlotBreakKind) {
      // The kind itself is the slot number: the first slot kind uses entry 0, the next entry 1.
      // Setting a kind again simply replaces its address.
      LinkBreakTableB[kind - kTvxFirstSlotBreakKind] = {1, address};
    } else {
      result = kTvxErrBreakpoint;  // no slot for kinds above 160
    }
  }
  End("TvxSetBreakpoint()", "zvnerr ", static_cast<uint32_t>(result));
  return result;
}

int32_t TvxRemoveBreakPoint(int32_t handle, const TvxAccessRecord* record) {
  Begin("TvxRemoveBreakPoint()", "address", record->address);
  Info("Breakpoint kind      ", "kind = ", record->unit);
  if (!LinkBusy()) {
    const uint32_t kind = record->unit;
    const uint32_t address = record->address;
    if (kind <= kTvxLastUserBreakKind) {
      // The outcome is not looked at, so removing a breakpoint that is not there is no error.
      RemoveLinkBreaks(address, kBreakUserKind);
    } else if (kind == kTvxSyscallBreakKind) {
      RemoveLinkBreaks(address, kBreakSyscallKind);
      // Cleared together with the kind, so that TvxRun no longer holds the target at this address.
      SyscallBreakAddress = 0;
      LinkState.SyscallBreakKind = 0;
    } else if (kind <= kTvxLastSlotBreakKind) {
      // A slot is found by its kind alone; the address in the record plays no part.
      LinkBreakTableB[kind - kTvxFirstSlotBreakKind] = {0, 0};
    }
  }
  End("TvxRemoveBreakPoint()", "zvnerr ", ErrorWord());
  return LinkError;
}

int32_t TvxInfo(int32_t handle, uint16_t* state) {
  Begin("TvxInfo()", "status", 0);
  uint32_t status = 0;
  // During a wait turn the line belongs to another exchange, so no poll is sent and the logged
  // status is 0. The state for the caller comes from LinkStatus after the poll, which may just
  // have noticed a stop.
  if (!LinkWaitTurnActive()) PollBreakStatus(&status);
  Info("TvxInfo()", "status", status);
  *state = (LinkStatus & 0xF) != 0 ? kTvxInfoRunning : kTvxInfoStopped;
  if (LinkError != 0)
    End("TvxInfo()", "zvnerr", ErrorWord());
  else
    End("TvxInfo()", "status", ErrorWord());
  return LinkError;
}

int32_t TvxGetBreakStatus(int32_t handle, uint32_t* status) {
  Begin("TvxGetBreakStatus()", "status", 0);
  // Starts from the last known status, which is the answer when a wait turn forbids the poll.
  uint32_t value = LinkStatus;
  if (!LinkWaitTurnActive()) PollBreakStatus(&value);
  // A step that ends on a user breakpoint would otherwise be reported as a plain finished step;
  // the caller is told of the breakpoint instead.
  if ((value == kStopStepDone || value == kStopBreakSignal) &&
      FindLinkBreak(kBreakUserKind, LinkRegisterCache[kLinkPcSlot].value) >= 0)
    value = kStopSoftwareBreak;
  // Added last, because the comparisons above need the bare stop code without trace bits.
  if (TvxTraceSource && TvxTraceSource->BreakStatusBits) value |= TvxTraceSource->BreakStatusBits();
  *status = value;
  Info("TvxGetBreakStatus()", "status", value);
  if (LinkError != 0)
    End("TvxGetBreakStatus()", "zvnerr", ErrorWord());
  else
    End("TvxGetBreakStatus()", "status", ErrorWord());
  return LinkError;
}

// Answers without the link: the block is zeroed, and the id replaces the word the caller passed
// in, which is logged first. Either pointer may be null, and the result is 0 even after a link
// error.
int32_t TvxGetEnv(int32_t handle, TvxEnvHeader* header, uint8_t* block) {
  Begin("TvxGetEnv()", "id", header ? header->word[2] : 0);
  if (block) std::memset(block, 0, kTvxEnvBlockSize);
  if (header) {
    header->word[0] = 0;
    header->word[1] = 0;
    header->word[2] = kTvxEnvironmentId;
  }
  End("TvxGetEnv()", "id", kTvxEnvironmentId);
  return 0;
}

// Accepts the block without reading it and returns 0 even when LinkError is set.
int32_t TvxSetEnv(int32_t handle, const uint8_t* block) {
  Begin("TvxSetEnv()", "zvnerr", ErrorWord());
  End("TvxSetEnv()", "zvnerr", ErrorWord());
  return 0;
}

int32_t TvxReadAllReg(int32_t handle, uint32_t* registers) {
  Begin("TvxReadAllReg()", "zvnerr", ErrorWord());
  // Also while busy: the array then holds the values of the last stop.
  for (int i = 0; i < kTvxRegisterArraySize; ++i) {
    // Entry 39, between PSW and CTPC, has slot -1; the caller's word there is left as it was.
    if (kRegisterArraySlot[i] >= 0) registers[i] = LinkRegisterCache[kRegisterArraySlot[i]].value;
  }
  End("TvxReadAllReg()", "zvnerr", ErrorWord());
  return LinkError;
}

// Changes only the register cache and sends nothing itself, unlike TvxSetReg. While busy the cache
// is left alone too, so it keeps the values of the last stop.
int32_t TvxWriteAllReg(int32_t handle, const uint32_t* registers) {
  Begin("TvxWriteAllReg()", "zvnerr", ErrorWord());
  if (!LinkBusy()) {
    for (int i = 0; i < kTvxRegisterArraySize; ++i) {
      if (kRegisterArraySlot[i] >= 0) LinkRegisterCache[kRegisterArraySlot[i]].value = registers[i];
    }
  }
  End("TvxWriteAllReg()", "zvnerr", ErrorWord());
  return LinkError;
}

int32_t TvxGetReg(int32_t handle, int32_t number, uint32_t* value) {
  Begin("TvxGetReg()", "regn  ", static_cast<uint32_t>(number));
  const int slot = SlotOfRegisterNumber(number);
  int32_t result = LinkError;
  if (slot < 0) {
    *value = 0;
    // A link error already present is reported in preference to the bad register number.
    if (result == 0) result = kTvxErrSequence;
  } else {
    *value = LinkRegisterCache[slot].value;  // also while busy: the value of the last stop
  }
  Info("TvxGetReg()", "regv  ", *value);
  End("TvxGetReg()", "zvnerr", static_cast<uint32_t>(result));
  return result;
}

int32_t TvxSetReg(int32_t handle, int32_t number, uint32_t value) {
  Begin("TvxSetReg()", "regn  ", static_cast<uint32_t>(number));
  Info("TvxSetReg()", "regv  ", value);
  const int slot = SlotOfRegisterNumber(number);
  int32_t result = LinkError;
  if (slot < 0) {
    if (result == 0) result = kTvxErrSequence;
  } else if (!LinkBusy()) {
    // The cache is written first, because LinkSetRegister is given only the slot and not the
    // value.
    LinkRegisterCache[slot].value = value;
    result = LinkSetRegister(slot);
  }
  End("TvxSetReg()", "zvnerr", static_cast<uint32_t>(result));
  return result;
}

int32_t TvxReadAllReg64(int32_t handle, uint64_t* registers) {
  uint32_t words[kTvxRegisterArraySize];
  // Fills every word beforehand, since TvxReadAllReg leaves the entry without a slot unwritten.
  for (int i = 0; i < kTvxRegisterArraySize; ++i) words[i] = static_cast<uint32_t>(registers[i]);
  const int32_t result = TvxReadAllReg(handle, words);
  for (int i = 0; i < kTvxRegisterArraySize; ++i) {
    // The upper 32 bits of each copied register become 0; the entry without a slot keeps all its
    // 64 bits.
    if (kRegisterArraySlot[i] >= 0) registers[i] = words[i];
  }
  return result;
}

int32_t TvxWriteAllReg64(int32_t handle, const uint64_t* registers) {
  uint32_t words[kTvxRegisterArraySize];
  // The upper halves are dropped: 0x100000002 is written as 2.
  for (int i = 0; i < kTvxRegisterArraySize; ++i) words[i] = static_cast<uint32_t>(registers[i]);
  return TvxWriteAllReg(handle, words);
}

// The 32-bit value is extended with zeros, so a register holding 0xFFFFFFFF reads as 4294967295
// and not as -1.
int32_t TvxGetReg64(int32_t handle, int32_t number, uint64_t* value) {
  uint32_t word = 0;
  const int32_t result = TvxGetReg(handle, number, &word);
  *value = word;
  return result;
}

int32_t TvxSetReg64(int32_t handle, int32_t number, uint64_t value) {
  return TvxSetReg(handle, number, static_cast<uint32_t>(value));
}

int32_t TvxReadMemory(int32_t handle, TvxAccessRecord* record, uint32_t* length, uint8_t* buffer) {
  BeginAccess("TvxReadMemory()", record, *length, nullptr);
  int32_t result = LinkError;
  if (LinkBusy()) {
    *length = 0;  // refused: nothing was read
  } else {
    const uint32_t unit = NormaliseMemoryUnit(record, *length);
    // Length 4 with unit 4 is one unit access. Length 8 with unit 4 goes as a block, and so does
    // length 8 with unit 8, which has become unit 1.
    if (*length == unit && SingleUnit(unit)) {
      uint32_t value = 0;
      result = LinkReadUnit(record->address, unit, &value);
      // The lowest byte goes first whatever the host's byte order: 0x12345678 is stored as 78 56
      // 34 12.
      if (result == 0) vsupport::StoreLittleEndian({buffer, unit}, value);
    } else {
      result = ZvnRcvBlock(record->address, buffer, *length, unit);
    }
    // A failed link, or a reply out of step with its command (the link itself goes on).
    if (LinkError != 0) result = LinkError;
    // After an error the length is 0 even if some bytes arrived, so the buffer must not be used.
    if (result != 0) *length = 0;
  }
  End("TvxReadMemory()", "zvnerr ", ErrorWord());
  return result;
}

int32_t TvxWriteMemory(int32_t handle, TvxAccessRecord* record, uint32_t* length,
                       const uint8_t* data) {
  BeginAccess("TvxWriteMemory()", record, *length, nullptr);
  if (LinkBusy()) {
    *length = 0;  // refused: nothing was written
  } else {
    const uint32_t unit = NormaliseMemoryUnit(record, *length);
    // The cached bytes and the saved break originals of this range are dropped before the write,
    // as they describe the old contents. This holds even if the write then fails part of the way.
    InvalidateLinkReadCacheRange(record->address, *length);
    ForgetBreakOriginals(record->address, *length);
    if (*length == unit && SingleUnit(unit))
      LinkWriteUnit(record->address, unit,
                    static_cast<uint32_t>(vsupport::ByteCursor(data, unit).Unsigned(unit)));
    else
      ZvnSndBlock(record->address, data, *length, unit);
    // A length of 0 does not prove that memory is unchanged, since a block may fail after its
    // first part.
    if (LinkError != 0) *length = 0;
  }
  End("TvxWriteMemory()", "zvnerr ", ErrorWord());
  return LinkError;
}

int32_t TvxFillMemory(int32_t handle, TvxAccessRecord* record, uint32_t total,
                      uint32_t pattern_length, const uint8_t* pattern) {
  BeginAccess("TvxFillMemory()", record, total, &pattern_length);
  if (!LinkBusy()) {
    // The unit is checked against the pattern and not the total: a 2-byte pattern with unit 4
    // becomes unit 1 and takes the pattern route below.
    const uint32_t unit = NormaliseMemoryUnit(record, pattern_length);
    InvalidateLinkReadCacheRange(record->address, total);
    ForgetBreakOriginals(record->address, total);
    // A pattern of exactly one unit is sent as a single value; a longer one has to be passed on as
    // bytes.
    if (pattern_length == unit && SingleUnit(unit))
      LinkFill(record->address,
               static_cast<uint32_t>(vsupport::ByteCursor(pattern, unit).Unsigned(unit)), total,
               unit);
    else
      LinkFillPattern(record->address, total, unit, pattern, pattern_length);
  }
  End("TvxFillMemory()", "zvnerr ", ErrorWord());
  return LinkError;
}

int32_t TvxInIo(int32_t handle, const TvxAccessRecord* record, uint32_t* length, uint8_t* buffer) {
  BeginAccess("TvxInIo()", record, *length, nullptr);
  if (LinkBusy()) {
    *length = 0;
  } else {
    // Unit 8 (and any unit the monitor has no size for) moves a byte per step; a last piece
    // shorter than the unit goes byte by byte, so nothing is stored past the length.
    const uint32_t step = NormaliseLinkUnit(record->unit);
    uint32_t address = record->address;
    uint32_t done = 0;
    int32_t result = 0;
    while (done < *length && result == 0) {
      // With 7 bytes and step 4 the pieces are 4, 1, 1 and 1.
      const uint32_t n = *length - done >= step ? step : 1;
      uint32_t value = 0;
      result = LinkInputIo(address, n, &value);
      if (result == 0) vsupport::StoreLittleEndian({buffer + done, n}, value);
      // The address moves with the data, so a longer read covers consecutive I/O addresses and
      // does not repeat one.
      address += n;
      done += n;
    }
    if (result != 0) {
      *length = 0;
      End("TvxInIo()", "zvnerr ", ErrorWord());
      // Returns the result of the failed read itself, because a reply out of step can leave
      // LinkError at 0.
      return result;
    }
  }
  End("TvxInIo()", "zvnerr ", ErrorWord());
  return LinkError;
}

int32_t TvxOutIo(int32_t handle, const TvxAccessRecord* record, uint32_t* length,
                 const uint8_t* data) {
  BeginAccess("TvxOutIo()", record, *length, nullptr);
  if (LinkBusy()) {
    *length = 0;
  } else {
    const uint32_t step = NormaliseLinkUnit(record->unit);
    vsupport::ByteCursor values(data, *length);
    uint32_t address = record->address;
    // The cursor spans exactly the given length, and pieces are cut as in TvxInIo. A link error
    // ends the loop, so output sent before it has already taken effect although the length becomes
    // 0.
    while (!values.AtEnd() && LinkError == 0) {
      const uint32_t n = values.Remaining() >= step ? step : 1;
      LinkOutputIo(address, n, static_cast<uint32_t>(values.Unsigned(n)));
      address += n;
    }
    if (LinkError != 0) *length = 0;
  }
  End("TvxOutIo()", "zvnerr ", ErrorWord());
  return LinkError;
}

// Starts the target from the cached PC. With a user or slot breakpoint at that address one step is
// made first, and the run follows only if that step returned 0; otherwise the target would stop
// again where it stands.
int32_t TvxRun(int32_t handle) {
  const uint32_t pc = LinkRegisterCache[kLinkPcSlot].value;
  Begin("TvxRun()", "address", pc);
  int32_t result = LinkError;
  if (!LinkBusy()) {
    bool slot_break = false;
    for (const auto& slot : LinkBreakTableB) slot_break |= slot.used && slot.address == pc;
    // Stepping off a breakpoint is the TvxStep entry itself, with its own lines in the log.
    if (FindLinkBreak(kBreakUserKind, pc) >= 0) {
      result = TvxStep(handle);
      // The PC is read again because the step has moved it. If it now stands on the system call
      // breakpoint, the target stays there and the run is not started, so that this stop is not
      // passed over.
      const bool at_syscall = LinkState.SyscallBreakKind == kBreakSyscallKind &&
                              LinkRegisterCache[kLinkPcSlot].value == SyscallBreakAddress;
      if (result == 0 && !at_syscall) result = ZvnRun(kLinkStatusRunning);
    } else if (slot_break) {
      result = TvxStep(handle);
      if (result == 0) result = ZvnRun(kLinkStatusRunning);
    } else {
      result = ZvnRun(kLinkStatusRunning);
    }
  }
  End("TvxRun()", "zvnerr ", static_cast<uint32_t>(result));
  return result;
}

// One instruction, through StepOnce; while busy nothing is executed. TvxRun calls this entry too,
// so a single run can leave both a TvxStep and a TvxRun pair in the log.
int32_t TvxStep(int32_t handle) {
  Begin("TvxStep()", "address", LinkRegisterCache[kLinkPcSlot].value);
  int32_t result = LinkError;
  if (!LinkBusy()) result = StepOnce();
  End("TvxStep()", "zvnerr ", static_cast<uint32_t>(result));
  return result;
}

int32_t TvxBreak(int32_t handle) {
  Begin("TvxBreak()", "status", 0);
  if ((LinkStatus & kLinkStatusModeMask) != 0 && !LinkWaitTurnActive()) {
    uint32_t status = 0;
    // The target may have stopped by itself since the last look. The poll finds that out, and the
    // break is sent only if the target still runs.
    PollBreakStatus(&status);
    if ((LinkStatus & kLinkStatusModeMask) != 0) LinkSendBreak();
  }
  // A stop by break signal becomes a forced break, so the status shows that the stop was asked
  // for.
  if (LinkStatus == kStopBreakSignal) LinkStatus = kStopForcedBreak;
  Info("TvxBreak()", "status", LinkStatus);
  if (LinkError != 0)
    End("TvxBreak()", "zvnerr", ErrorWord());
  else
    End("TvxBreak()", "status", ErrorWord());
  return LinkError;
}

// Leaves the array unwritten; a caller must not take the result 0 as a sign that it was filled.
int32_t TvxReadAllFPUReg(int32_t handle, uint32_t* registers) {
  return EntryWithoutWork("TvxReadAllFPUReg()");
}

int32_t TvxWriteAllFPUReg(int32_t handle, const uint32_t* registers) {
  return EntryWithoutWork("TvxWriteAllFPUReg()");
}

int32_t TvxGetData(int32_t handle, void* data) { return EntryWithoutWork("TvxGetData()"); }

int32_t TvxSetData(int32_t handle, const void* data) { return EntryWithoutWork("TvxSetData()"); }

// Writes nothing to info although it returns 0, and the same holds for the other entries below
// that only call NoLinkFunction.
int32_t TvxVersion(int32_t handle, void* info) { return NoLinkFunction("TvxVersion()"); }
int32_t TvxGetEventUsage(int32_t handle, void* usage) {
  return NoLinkFunction("TvxGetEventUsage()");
}
// The INFO line is logged with or without a trace source; with one, its answer replaces the 0. The
// provider must supply Trace, OpenTrace and ReadTrace, as only BreakStatusBits is tested for null
// before its call.
int32_t TvxTrace(int32_t handle, int32_t on) {
  const int32_t result = NoLinkFunction("TvxTrace()");
  return TvxTraceSource ? TvxTraceSource->Trace(on) : result;
}
int32_t TvxSetTraceModeEx(int32_t handle, const void* mode) {
  return NoLinkFunction("TvxSetTraceModeEx()");
}
int32_t TvxGetTraceModeEx(int32_t handle, void* mode) {
  return NoLinkFunction("TvxGetTraceModeEx()");
}
int32_t TvxOpenTraceEx(int32_t handle, int32_t frame, int32_t mode, int32_t count) {
  const int32_t result = NoLinkFunction("TvxOpenTraceEx()");
  return TvxTraceSource ? TvxTraceSource->OpenTrace(frame, mode, count) : result;
}
// Without a trace source the result is 0 and the record stays as the caller passed it.
int32_t TvxReadTraceEx(int32_t handle, void* record) {
  const int32_t result = NoLinkFunction("TvxReadTraceEx()");
  return TvxTraceSource ? TvxTraceSource->ReadTrace(record) : result;
}
int32_t TvxSetTrigPoint(int32_t handle, const void* point) {
  return NoLinkFunction("TvxSetTrigPoint()");
}
int32_t TvxSetTrigPointEx(int32_t handle, const void* point) {
  return NoLinkFunction("TvxSetTrigPointEx()");
}
int32_t TvxReadRTRM(int32_t handle, void* buffer) { return NoLinkFunction("TvxReadRTRM()"); }
int32_t TvxMap(int32_t handle, const void* map) { return NoLinkFunction("TvxMap()"); }
int32_t TvxMapList(int32_t handle, void* list) { return NoLinkFunction("TvxMapList()"); }
int32_t TvxGetDataEx(int32_t handle, void* data) { return NoLinkFunction("TvxGetDataEx()"); }
int32_t TvxSetDataEx(int32_t handle, const void* data) { return NoLinkFunction("TvxSetDataEx()"); }
