// The plug-in's service table: target memory and registers, the symbol and source-line
// look-ups, and the requests it leaves for the engine.
#include <cstring>
#include <utility>

#include "engine/window_side.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/plugin/plugin_calls.h"
#include "frontend/qt/plugin/plugin_host.h"
#include "frontend/qt/windows/code_window.h"

namespace {

constexpr int32_t kOk = VANTREL_TIP_RESULT_OK;
constexpr uint16_t kPcRegister = VANTREL_TIP_REGISTER_PC;
// The register cache holds r0-r31, the PC, then system register n at 33 + n.
constexpr int kSystemRegisterSlot = 33;
static_assert(VANTREL_TIP_REQUEST_FILE_SIZE <= kTextExchangeBufferSize);

bool Busy() { return PluginTargetRuns(); }
// The services that reach the target at once: refused as while the target runs also while the
// link waits for the board in the middle of an exchange (the plug-in got its call in that wait's
// turn), where a read would get only 0xFF bytes and a write would be dropped.
bool TargetOutOfReach() { return Busy() || LinkWaitTurnActive(); }

// Copies a NUL-ended text into a buffer of `size` bytes, cut to fit with its NUL.
void CopyBounded(char* out, size_t size, const char* text) {
  const size_t n = strnlen(text, size - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// Engine access as the window side makes it, under a restart trap of its own; false when it
// raised an error or the driver reported a failure (the pending error, or the driver's status
// message, stays for the heartbeat to show). The command's own error word is left as it was.
template <typename Access>
bool AccessTarget(Access&& access) {
  const int16_t command_error = CommandError;
  CommandError = 0;
  TargetReadFailed = 0;
  RunUnderWindowTrap(access);
  const bool failed = PendingErrorId != 0 || CommandError != 0 || TargetReadFailed != 0;
  CommandError = command_error;
  return !failed;
}

// The cache slot of a register number, -1 for a number that names none.
int RegisterSlot(uint16_t number) {
  if (number <= kPcRegister) return number;
  if (number >= VANTREL_TIP_REGISTER_SYSTEM && number <= VANTREL_TIP_REGISTER_LAST)
    return kSystemRegisterSlot + (number - VANTREL_TIP_REGISTER_SYSTEM);
  return -1;
}

void Post(DeferredRequestCode code, uint32_t argument = 0) {
  PostPluginRequest(static_cast<uint32_t>(code), argument);
}

int32_t ReturnZero() { return kOk; }
int32_t NotSupported() { return VANTREL_TIP_RESULT_NOT_SUPPORTED; }

int32_t Capability(int32_t, int32_t, int32_t* out) {
  *out = 1;
  return kOk;
}

int32_t ReadMemory(uint32_t address, uint16_t count, uint16_t* done, uint8_t* buffer) {
  if (TargetOutOfReach()) return VANTREL_TIP_RESULT_TARGET_RUNS;
  *done = 0;
  // Memory outside the map is refused as the commands refuse it: it reaches no board.
  if (!TargetRangeInMemoryMap(address, count)) return VANTREL_TIP_RESULT_READ_FAILED;
  if (!AccessTarget([&] { ReadTargetBlock(buffer, address, count); }))
    return VANTREL_TIP_RESULT_READ_FAILED;
  *done = count;
  return kOk;
}

int32_t WriteMemory(uint32_t address, uint16_t count, const uint8_t* buffer, uint16_t* done) {
  if (TargetOutOfReach()) return VANTREL_TIP_RESULT_TARGET_RUNS;
  *done = 0;
  if (!TargetRangeInMemoryMap(address, count)) return VANTREL_TIP_RESULT_WRITE_FAILED;
  if (!AccessTarget([&] { WriteTargetBlock(buffer, address, count); }))
    return VANTREL_TIP_RESULT_WRITE_FAILED;
  *done = count;
  Post(DeferredRequestCode::kRefreshWindows);
  return kOk;
}

int32_t ReadRegister(uint16_t number, uint32_t* value) {
  if (TargetOutOfReach()) return VANTREL_TIP_RESULT_TARGET_RUNS;
  const int slot = RegisterSlot(number);
  if (slot < 0) return VANTREL_TIP_RESULT_BAD_REGISTER;
  uint32_t read = 0;
  if (!AccessTarget([&] { read = RegisterValues[slot]; })) return VANTREL_TIP_RESULT_REGISTER_READ;
  *value = read;
  return kOk;
}

int32_t WriteRegister(uint16_t number, uint32_t value) {
  if (TargetOutOfReach()) return VANTREL_TIP_RESULT_TARGET_RUNS;
  const int slot = RegisterSlot(number);
  if (slot < 0) return VANTREL_TIP_RESULT_BAD_REGISTER;
  if (!AccessTarget([&] { RegisterValues[slot] = value; }))
    return VANTREL_TIP_RESULT_REGISTER_WRITE;
  // A new PC moves the code pane's marker as well.
  Post(number == kPcRegister ? DeferredRequestCode::kRedrawAndRefresh
                             : DeferredRequestCode::kRefreshWindows);
  return kOk;
}

int32_t SymbolAddress(const char* name, uint32_t* address) {
  uint32_t found = 0;
  if (!LookupSymbolAddress(name, &found)) return VANTREL_TIP_RESULT_NOT_FOUND;
  *address = found;
  return kOk;
}

int32_t AddressSymbol(uint32_t address, char* name, int32_t* offset) {
  uint32_t symbol = 0;
  if (!SymbolNameBelow(address, name, VANTREL_TIP_SYMBOL_NAME_SIZE, &symbol))
    return VANTREL_TIP_RESULT_NOT_FOUND;
  *offset = static_cast<int32_t>(address - symbol);
  return kOk;
}

int32_t IsRunning(int16_t* out) {
  *out = Busy() ? 1 : 0;
  return kOk;
}

int32_t ShowSourceLine(uint32_t address) {
  uint32_t line = 0;
  const char* file = AddressToNearestLine(address, &line);
  if (!file) return VANTREL_TIP_RESULT_NO_SOURCE_LINE;
  // The request's file name buffer is the first part of the exchange buffer.
  CopyBounded(TextExchangeBuffer, VANTREL_TIP_REQUEST_FILE_SIZE, file);
  Post(DeferredRequestCode::kShowSourceLine, line);
  return kOk;
}

template <DeferredRequestCode kCode>
int32_t PostAtAddress(uint32_t address) {
  if (Busy()) return VANTREL_TIP_RESULT_TARGET_RUNS;
  Post(kCode, address);
  return kOk;
}

template <DeferredRequestCode kCode>
int32_t PostWhenStopped() {
  if (Busy()) return VANTREL_TIP_RESULT_TARGET_RUNS;
  Post(kCode);
  return kOk;
}

int32_t Stop() {
  Post(DeferredRequestCode::kStop);
  return kOk;
}

int32_t AddressSource(uint32_t address, char* file, char* function, uint16_t* line) {
  uint32_t number = 0;
  const char* name = AddressToSourceLine(address, &number);
  if (!name) return VANTREL_TIP_RESULT_NOT_FOUND;
  CopyBounded(file, VANTREL_TIP_FILE_NAME_SIZE, name);
  *line = static_cast<uint16_t>(number & 0x7FFF);
  function[0] = '\0';
  char symbol[VANTREL_TIP_FUNCTION_NAME_SIZE + 1];
  uint32_t symbol_address = 0;
  if (SymbolNameBelow(address, symbol, sizeof symbol, &symbol_address) && symbol[0] == '_')
    CopyBounded(function, VANTREL_TIP_FUNCTION_NAME_SIZE, symbol + 1);
  return kOk;
}

int32_t ZeroQuery(int16_t* out) {
  *out = 0;
  return kOk;
}

// Every service runs only outside any other call between the program and the plug-in: a call
// from the plug-in's notice handler, or from inside a service, would run the engine on a
// nested stack.
template <auto Service>
struct Guarded;

template <typename... Arguments, int32_t (*Service)(Arguments...)>
struct Guarded<Service> {
  static int32_t Call(Arguments... arguments) {
    if (PluginCallScope::Active()) return VANTREL_TIP_RESULT_REENTERED;
    PluginCallScope call;
    return Service(arguments...);
  }
};

template <auto Service>
TipServiceEntry Entry() {
  return reinterpret_cast<TipServiceEntry>(&Guarded<Service>::Call);
}

}  // namespace

namespace {

class CodeWindowHeartbeat final : public PluginTimer {
 public:
  void SendTimer() override {
    if (auto* code_window = dynamic_cast<TCODEWindow*>(ChildWindowTable[window_kind::kCode]))
      code_window->HandleTimer();
  }
};

PluginTimer* g_plugin_timer = &CodeWindowTimer();

}  // namespace

PluginTimer& CodeWindowTimer() {
  static CodeWindowHeartbeat timer;
  return timer;
}

PluginTimer* UsePluginTimer(PluginTimer* timer) {
  return std::exchange(g_plugin_timer, timer ? timer : &CodeWindowTimer());
}

int PostPluginRequest(uint32_t code, uint32_t argument) {
  DeferredRequestArgument = argument;
  DeferredRequest = code;
  int sent = 0;
  while (sent < kPluginRequestTries) {
    ++sent;
    g_plugin_timer->SendTimer();
    if (DeferredRequest == static_cast<uint32_t>(DeferredRequestCode::kNone)) break;
  }
  return sent;
}

const TipServiceEntry TipServiceTable[VANTREL_TIP_SERVICE_COUNT] = {
    Entry<ReturnZero>(),                                                  // 0
    Entry<ReturnZero>(),                                                  // 1
    Entry<Capability>(),                                                  // 2
    Entry<ReadMemory>(),                                                  // 3
    Entry<WriteMemory>(),                                                 // 4
    Entry<ReadRegister>(),                                                // 5
    Entry<WriteRegister>(),                                               // 6
    Entry<SymbolAddress>(),                                               // 7
    Entry<AddressSymbol>(),                                               // 8
    Entry<IsRunning>(),                                                   // 9
    Entry<ShowSourceLine>(),                                              // 10
    Entry<PostAtAddress<DeferredRequestCode::kShowAddress>>(),            // 11
    Entry<PostAtAddress<DeferredRequestCode::kShowMemory>>(),             // 12
    Entry<AddressSource>(),                                               // 13
    Entry<PostWhenStopped<DeferredRequestCode::kGo>>(),                   // 14
    Entry<PostWhenStopped<DeferredRequestCode::kTrace>>(),                // 15
    Entry<Stop>(),                                                        // 16
    Entry<NotSupported>(),                                                // 17
    Entry<ZeroQuery>(),                                                   // 18
    Entry<PostAtAddress<DeferredRequestCode::kSetBreakpoint>>(),          // 19
    Entry<PostAtAddress<DeferredRequestCode::kClearBreakpoint>>(),        // 20
    Entry<ReturnZero>(),                                                  // 21
    Entry<NotSupported>(), Entry<NotSupported>(), Entry<NotSupported>(),  // 22-24
    Entry<NotSupported>(), Entry<NotSupported>(), Entry<NotSupported>(),  // 25-27
    Entry<NotSupported>(), Entry<NotSupported>(), Entry<NotSupported>(),  // 28-30
    Entry<NotSupported>(), Entry<NotSupported>(), Entry<NotSupported>(),  // 31-33
    Entry<NotSupported>(), Entry<NotSupported>(), Entry<NotSupported>(),  // 34-36
    Entry<NotSupported>(), Entry<NotSupported>(), Entry<NotSupported>(),  // 37-39
    Entry<NotSupported>(), Entry<NotSupported>(), Entry<NotSupported>(),  // 40-42
};
