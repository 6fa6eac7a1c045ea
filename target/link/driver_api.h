// The driver API: the one interface between the engine's target layer (target access, run
// control, breakpoints, configuration) and the monitor link.
//
// Every entry takes the handle returned by TvxOpen first (and ignores it), writes BEGIN, INFO
// and END lines to the link log "ZvnMon.log" and returns an error code: 0 for success, 1 to 26
// for the codes below (fetch the text with TvxGetErrorString). The API keeps no state of its own
// beyond the link's state record (link_state.h).
//
// Busy rule: the entries marked (busy) do nothing and return LinkError (normally 0) while the
// link has failed or the target runs (low byte of LinkStatus nonzero). The engine pauses a
// background run before it touches memory; an access made while the target runs is refused.
// A refused entry still says what its outputs hold: memory and I/O lengths become 0 (nothing
// was moved), register outputs receive the values cached at the last stop, a command reply is
// empty.
//
// Errors are sticky: after a failure every entry returns the same code, without touching the
// line, until TvxInit or TvxReset has connected again.
//
// Texts (error strings, the identity text, command replies) are CP932 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Error codes ----------------------------------------------------------------------------
// 1 to 13 come from the communication driver, 14 to 20 from the link, 21 to 26 are the texts of
// the stop causes.
inline constexpr int32_t kTvxOk = 0;
inline constexpr int32_t kTvxErrCommunication = 1;     // "Communication error."
inline constexpr int32_t kTvxErrReceiveTimeout = 2;    // "Receive timeout"
inline constexpr int32_t kTvxErrTransmitTimeout = 3;   // "Transmit timeout"
inline constexpr int32_t kTvxErrDriverNotStarted = 4;  // driver not started
inline constexpr int32_t kTvxErrDriverNotFound = 5;    // driver not found
inline constexpr int32_t kTvxErrDriverCannotConnect = 6;
inline constexpr int32_t kTvxErrPciPort = 7;  // cannot get the PCI card's port
inline constexpr int32_t kTvxErrPciNotFound = 8;
inline constexpr int32_t kTvxErrPciAccess = 9;
inline constexpr int32_t kTvxErrPciConfigure = 10;
inline constexpr int32_t kTvxErrIsaPort = 11;  // ISA port illegal
inline constexpr int32_t kTvxErrLptNotEcp = 12;
inline constexpr int32_t kTvxErrLptNotFound = 13;
inline constexpr int32_t kTvxErrNoMonitor = 14;          // the monitor does not answer the sync
inline constexpr int32_t kTvxErrWrongBoard = 15;         // identity word is not the expected one
inline constexpr int32_t kTvxErrChecksum = 16;           // monitor ROM checksum wrong
inline constexpr int32_t kTvxErrBreakpoint = 17;         // cannot set breakpoint (duplicate, full)
inline constexpr int32_t kTvxErrStep = 18;               // "Cannot step function" (not produced)
inline constexpr int32_t kTvxErrCpuHung = 19;            // a single step did not finish
inline constexpr int32_t kTvxErrSequence = 20;           // acknowledgement not received
inline constexpr int32_t kTvxTextHardwareBreak = 21;     // "H/W Break"
inline constexpr int32_t kTvxTextForceBreak = 22;        // "Force Break"
inline constexpr int32_t kTvxTextSoftwareBreak = 23;     // "S/W Break"
inline constexpr int32_t kTvxTextExceptionTrap = 24;     // "Exception trap detected" (+ ECR)
inline constexpr int32_t kTvxTextUnknownException = 25;  // "Unknown Exception detected" (+ ECR)
inline constexpr int32_t kTvxTextSyscallTrap = 26;       // "SysCall trap detected" (not produced)
inline constexpr int32_t kTvxLastErrorCode = 26;

// ---- Stop status (TvxGetBreakStatus) --------------------------------------------------------
// While running the low byte is the run mode; after a stop it is 0 and one bit names the cause.
inline constexpr uint32_t kLinkStatusStopped = 0;
inline constexpr uint32_t kLinkStatusRunning = 1;    // after a go
inline constexpr uint32_t kLinkStatusStepping = 2;   // during a single step
inline constexpr uint32_t kLinkStatusBreakSent = 3;  // break signal sent, stop not seen yet
inline constexpr uint32_t kLinkStatusModeMask = 0xFF;
inline constexpr uint32_t kStopHardwareBreak = 0x1000;  // also the value right after a connect
inline constexpr uint32_t kStopForcedBreak = 0x2000;
inline constexpr uint32_t kStopSoftwareBreak = 0x4000;
inline constexpr uint32_t kStopStepDone = 0x8000;
inline constexpr uint32_t kStopUnknownException = 0x10000;
inline constexpr uint32_t kStopExceptionTrap = 0x20000;
inline constexpr uint32_t kStopBreakSignal = 0x80000;  // TvxBreak reports it as 0x2000

// Stop-cause codes handed to TvxGetErrorString: 160 + the bit number of the cause.
inline constexpr int32_t kStopCodeBase = 160;
inline constexpr int32_t kStopCodeHardwareBreak = 172;     // -> 21
inline constexpr int32_t kStopCodeForcedBreak = 173;       // -> 22
inline constexpr int32_t kStopCodeSoftwareBreak = 174;     // -> 23
inline constexpr int32_t kStopCodeStepDone = 175;          // no text of its own (-> 1)
inline constexpr int32_t kStopCodeUnknownException = 176;  // -> 25
inline constexpr int32_t kStopCodeExceptionTrap = 177;     // -> 24
inline constexpr int32_t kStopCodeBreakSignal = 179;       // -> 22

// TvxInfo state word.
inline constexpr uint16_t kTvxInfoStopped = 0;
inline constexpr uint16_t kTvxInfoRunning = 8;
inline constexpr uint16_t kTvxInfoCpuHung = 0x20;  // never reported by this link

// ---- Records --------------------------------------------------------------------------------

// Handed to TvxOpen, zeroed by the caller (44 bytes).
struct TvxOpenRecord {
  int32_t language;  // offset 0: nonzero selects the Japanese texts (stays set for the run)
  uint8_t unused1[6];
  uint16_t error;  // offset 10: written by TvxOpen, 0 on success
  uint8_t unused2[32];
};
static_assert(sizeof(TvxOpenRecord) == 44);
static_assert(offsetof(TvxOpenRecord, error) == 10);

// One access (8 bytes). Memory and I/O: unit 1, 2, 4 or 8 bytes (the memory entries may
// rewrite it, see TvxReadMemory). Breakpoints: kind 0 to 127 user breakpoint, 128 system-call
// point, 129 to 160 slot kind - 129 of the second break table; other kinds are rejected.
struct TvxAccessRecord {
  uint16_t unit;  // unit or kind
  uint16_t zero;  // always 0
  uint32_t address;
};
static_assert(sizeof(TvxAccessRecord) == 8);

inline constexpr uint16_t kTvxLastUserBreakKind = 127;
inline constexpr uint16_t kTvxSyscallBreakKind = 128;
inline constexpr uint16_t kTvxFirstSlotBreakKind = 129;
inline constexpr uint16_t kTvxLastSlotBreakKind = 160;

// TvxGetEnv's header: written 0, 0 and the environment id.
struct TvxEnvHeader {
  uint16_t word[3];
};
inline constexpr uint16_t kTvxEnvironmentId = 45;
inline constexpr size_t kTvxEnvBlockSize = 40;  // bytes TvxGetEnv zeroes

// Register array of TvxReadAllReg / TvxWriteAllReg (45 words).
inline constexpr int kTvxRegisterArraySize = 45;
enum TvxRegisterIndex : int {
  kTvxRegR0 = 0,  // 0 to 31: r0 to r31
  kTvxRegSp = 3,
  kTvxRegPc = 32,
  kTvxRegEipc = 33,
  kTvxRegEipsw = 34,
  kTvxRegFepc = 35,
  kTvxRegFepsw = 36,
  kTvxRegEcr = 37,
  kTvxRegPsw = 38,
  kTvxRegUnused = 39,  // not touched
  kTvxRegCtpc = 40,
  kTvxRegCtpsw = 41,
  kTvxRegDbpc = 42,
  kTvxRegDbpsw = 43,
  kTvxRegCtbp = 44,
};

// Register numbers of TvxGetReg / TvxSetReg: 0 to 31 r0 to r31, 32 PC, 33 + n system register n.
inline constexpr int32_t kTvxRegNumberPc = 32;
inline constexpr int32_t kTvxRegNumberSystemBase = 33;
inline constexpr int32_t kTvxRegNumberCount = 65;

// The reply buffer of TvxCommand must hold this many bytes (the reply and its NUL).
inline constexpr size_t kTvxCommandBufferSize = 128;
// First byte of a TvxCommand buffer.
inline constexpr uint8_t kTvxCommandIdentity = '\r';
inline constexpr uint8_t kTvxCommandText = 0xFC;

// ---- Entries --------------------------------------------------------------------------------

// Opens the link log with a new banner, opens the driver on LinkPort/LinkBaud (unless it is
// open) and connects fully. Returns the handle 1, or 0 with the code in record->error (the
// text can then be fetched with TvxGetErrorString and handle 0).
int32_t TvxOpen(TvxOpenRecord* record);
// Says goodbye to the monitor ('{'), closes the driver and the link log. Returns 0.
int32_t TvxClose(int32_t handle);
// Copies the text of `code` (error codes 1 to 26, stop-cause codes 160+bit) in the selected
// language into `text`, at most size - 1 bytes and a NUL. Codes 24 and 25 get " code=%08X"
// with the cached ECR; 0, codes above 26 without a mapping (175, 178, ...) give the text of 1.
void TvxGetErrorString(int32_t handle, int32_t code, char* text, int32_t size);
// (busy) Monitor pass-through. buffer[0] == '\r': the buffer receives the identity text and the
// result is its length. buffer[0] == 0xFC: the NUL-terminated text behind it is a keyword
// (LOGON, LOGOFF, ERRON, ERROFF, any case); the reply is empty (buffer[0] = buffer[1] = 0) and
// the result 0. The buffer must hold kTvxCommandBufferSize bytes; `length` is only logged.
int32_t TvxCommand(int32_t handle, char* buffer, int32_t length);
// Re-synchronises with the monitor (short connect), frees the step entries and reloads the
// register cache. Returns LinkError.
int32_t TvxReset(int32_t handle);
// The first call of a run only deletes the error log; every later call connects fully, clears
// both break tables and reloads the register cache. Returns LinkError.
int32_t TvxInit(int32_t handle);

// (busy) Breakpoints, by record->unit as kind (see TvxAccessRecord). A second user breakpoint
// at one address, or a full table, gives 17; a second system-call point at one address is
// accepted unchanged; kinds above 160 give 17.
int32_t TvxSetBreakpoint(int32_t handle, const TvxAccessRecord* record);
int32_t TvxRemoveBreakPoint(int32_t handle, const TvxAccessRecord* record);

// Looks for the stop; *state := kTvxInfoRunning while the target still runs, else 0.
int32_t TvxInfo(int32_t handle, uint16_t* state);
// Looks for the stop; *status := LinkStatus (0x8000/0x80000 at a user breakpoint read 0x4000).
int32_t TvxGetBreakStatus(int32_t handle, uint32_t* status);

// Zeroes kTvxEnvBlockSize bytes of `block`, writes the header 0, 0, 45. Returns 0.
int32_t TvxGetEnv(int32_t handle, TvxEnvHeader* header, uint8_t* block);
// Logs only. Returns 0.
int32_t TvxSetEnv(int32_t handle, const uint8_t* block);

// (busy) Copy between the 45-word array and the register cache; written values reach the
// monitor with the next run.
int32_t TvxReadAllReg(int32_t handle, uint32_t* registers);
int32_t TvxWriteAllReg(int32_t handle, const uint32_t* registers);
// (busy) One register by number (0 to 64, see above). A number outside 0 to 64 gives 20 and
// leaves the link untouched; *value := 0 then. TvxSetReg sends the value at once when it differs
// from what the monitor holds.
int32_t TvxGetReg(int32_t handle, int32_t number, uint32_t* value);
int32_t TvxSetReg(int32_t handle, int32_t number, uint32_t value);
// (busy) 64-bit forms: the high words read 0 and are ignored on write.
int32_t TvxReadAllReg64(int32_t handle, uint64_t* registers);
int32_t TvxWriteAllReg64(int32_t handle, const uint64_t* registers);
int32_t TvxGetReg64(int32_t handle, int32_t number, uint64_t* value);
int32_t TvxSetReg64(int32_t handle, int32_t number, uint64_t value);

// (busy) Memory. Unit normalisation: unit and length both 8 -> unit 1; length below the unit ->
// unit 1 (written back into record->unit). A length equal to the unit is one unit access
// (served by the link read cache); anything else a block transfer. On failure *length := 0.
int32_t TvxReadMemory(int32_t handle, TvxAccessRecord* record, uint32_t* length, uint8_t* buffer);
int32_t TvxWriteMemory(int32_t handle, TvxAccessRecord* record, uint32_t* length,
                       const uint8_t* data);
// (busy) Fills `total` bytes with `pattern` (pattern_length bytes) repeated.
int32_t TvxFillMemory(int32_t handle, TvxAccessRecord* record, uint32_t total,
                      uint32_t pattern_length, const uint8_t* pattern);
// (busy) I/O space, one unit after the other (unit 8 moves a byte per step). On failure
// *length := 0.
int32_t TvxInIo(int32_t handle, const TvxAccessRecord* record, uint32_t* length, uint8_t* buffer);
int32_t TvxOutIo(int32_t handle, const TvxAccessRecord* record, uint32_t* length,
                 const uint8_t* data);

// (busy) Starts the target at the PC (stepping off a breakpoint there first); returns as soon as
// it runs. The stop is found by TvxInfo / TvxGetBreakStatus.
int32_t TvxRun(int32_t handle);
// (busy) One instruction; returns after the stop (19 when it did not stop within 3000 ms).
int32_t TvxStep(int32_t handle);
// Stops a running target (break signal, once per run). Returns LinkError.
int32_t TvxBreak(int32_t handle);

// No transfer on this board; return LinkError.
int32_t TvxReadAllFPUReg(int32_t handle, uint32_t* registers);
int32_t TvxWriteAllFPUReg(int32_t handle, const uint32_t* registers);
int32_t TvxGetData(int32_t handle, void* data);
int32_t TvxSetData(int32_t handle, const void* data);

// Trace, trigger, event, map and data-item entries: they log "??????" and return 0, leaving
// every output untouched (the trace of this system is always empty).
int32_t TvxVersion(int32_t handle, void* info);
int32_t TvxGetEventUsage(int32_t handle, void* usage);
// Switches the trace recording on (1) or off (0).
int32_t TvxTrace(int32_t handle, int32_t on);
int32_t TvxSetTraceModeEx(int32_t handle, const void* mode);
int32_t TvxGetTraceModeEx(int32_t handle, void* mode);
// Opens the recorded trace for reading at `frame` (kTvxTraceOpenStart the oldest frame,
// kTvxTraceOpenEnd the newest) with an access mode and a record count per transfer.
int32_t TvxOpenTraceEx(int32_t handle, int32_t frame, int32_t mode, int32_t count);
// Reads the next 48-byte trace record of the open trace (kTvxTraceEnd after the last).
int32_t TvxReadTraceEx(int32_t handle, void* record);
int32_t TvxSetTrigPoint(int32_t handle, const void* point);
int32_t TvxSetTrigPointEx(int32_t handle, const void* point);
int32_t TvxReadRTRM(int32_t handle, void* buffer);
int32_t TvxMap(int32_t handle, const void* map);
int32_t TvxMapList(int32_t handle, void* list);
int32_t TvxGetDataEx(int32_t handle, void* data);
int32_t TvxSetDataEx(int32_t handle, const void* data);

// Frame numbers of TvxOpenTraceEx that name the ends of the trace.
inline constexpr int32_t kTvxTraceOpenStart = INT32_MIN;
inline constexpr int32_t kTvxTraceOpenEnd = INT32_MAX;
// Results of the trace entries that are not failures: the frame asked for is not in the trace,
// and the end of the trace.
inline constexpr int32_t kTvxTraceNoSuchFrame = 95;
inline constexpr int32_t kTvxTraceEnd = 229;
// The trace hardware's bit of the break status while the target runs: its buffer is full.
inline constexpr uint32_t kTvxTraceBufferFull = 0x8;

// Test seam: a trace source behind TvxTrace, TvxOpenTraceEx and TvxReadTraceEx, and the trace
// hardware's bits of the break status. Null (the default) is this board, which has no trace
// hardware: the entries then do nothing. Tests point it at a provider that delivers frames.
struct TvxTraceProvider {
  int32_t (*Trace)(int32_t on);
  int32_t (*OpenTrace)(int32_t frame, int32_t mode, int32_t count);
  int32_t (*ReadTrace)(void* record);
  uint32_t (*BreakStatusBits)();  // ORed into TvxGetBreakStatus's status
};
extern const TvxTraceProvider* TvxTraceSource;

// ---- Set-up hooks for other components ------------------------------------------------------

// The configuration's INIT_PC and INIT_SP, which the register cache loads at every connect
// (defaults 0x00400000 and 0x004F7FF0 when not present).
struct TvxInitialRegisters {
  uint32_t pc;
  uint32_t pc_present;
  uint32_t sp;
  uint32_t sp_present;
};
// Installs the function that supplies them (nullptr: the defaults).
void SetTvxInitialRegistersHook(void (*hook)(TvxInitialRegisters* out));
// The option -LOG: the link log is written from the next TvxOpen (or LOGON) on.
void SetLinkLogOn(bool on);
// Waits until the board has sent something (a byte waits on the line) or `ms` milliseconds
// have passed; true when a byte waits. Returns at once, false, on a failed link. Lets a caller
// that polls for a stop give a board on a slower line its time to answer.
bool WaitForLinkReply(uint32_t ms);
