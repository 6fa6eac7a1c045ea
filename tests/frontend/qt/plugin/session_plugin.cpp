// A plug-in for the window program's end-to-end test: it calls every service of the table and
// writes what it saw, one line each, into the file named by VANTREL_TEST_PLUGIN_LOG:
//   notice <status>                   every status notice, as it comes
//   call <index> <result> [<values>]  every service call with what it gave back
//   done                              after the last call
//   exit                              TipExit
// It works in three steps, each started by a zero-time timer from a notice so that it runs in
// the program's event loop outside any call into the plug-in: once a program was loaded (80) it
// reads and writes memory and registers, looks symbols and lines up, shows, sets, clears and
// sets again a breakpoint at hanoi and traces one instruction; at the trace's stop (104) it asks
// for a go; at the go's stop it reads the PC, asks for a stop and ends.
#include <QObject>
#include <QTimer>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "frontend/qt/plugin/vantrel_plugin.h"

namespace {

const TipServiceEntry* g_services = nullptr;
QObject* g_timers = nullptr;  // owns the pending timers: none outlives TipExit
int g_step = 0;               // 0 waits for a load, 1 for the trace's stop, 2 for the go's stop
uint32_t g_hanoi = 0;

void Log(const char* format, ...) {
  const char* name = std::getenv("VANTREL_TEST_PLUGIN_LOG");
  FILE* log = name ? std::fopen(name, "a") : nullptr;
  if (!log) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(log, format, arguments);
  va_end(arguments);
  std::fputc('\n', log);
  std::fclose(log);
}

template <typename Function>
Function Service(int index) {
  return reinterpret_cast<Function>(g_services[index]);
}

int32_t CallPlain(int index) {
  const int32_t result = Service<TipNoArguments>(index)();
  Log("call %d %d", index, result);
  return result;
}

void CallAtAddress(int index, uint32_t address) {
  Log("call %d %d", index, Service<TipAddressFn>(index)(address));
}

void ReadRegister(uint16_t number) {
  uint32_t value = 0;
  const int32_t result = Service<TipReadRegisterFn>(VANTREL_TIP_READ_REGISTER)(number, &value);
  Log("call 5 %d %u %08x", result, number, value);
}

void AfterLoad() {
  for (int index : {VANTREL_TIP_NONE_0, VANTREL_TIP_NONE_1, VANTREL_TIP_NONE_21,
                    VANTREL_TIP_UNSUPPORTED_17})
    CallPlain(index);
  for (int index = VANTREL_TIP_FIRST_UNSUPPORTED; index < VANTREL_TIP_SERVICE_COUNT; ++index)
    CallPlain(index);
  // (Each result is taken before it is logged with the values the call wrote.)
  int32_t capability = 0;
  int32_t result = Service<TipCapabilityFn>(VANTREL_TIP_CAPABILITY)(0, 0, &capability);
  Log("call 2 %d %d", result, capability);
  int16_t zero = -1;
  result = Service<TipQueryFn>(VANTREL_TIP_ZERO_QUERY)(&zero);
  Log("call 18 %d %d", result, zero);

  result = Service<TipSymbolAddressFn>(VANTREL_TIP_SYMBOL_ADDRESS)("_hanoi", &g_hanoi);
  Log("call 7 %d %08x", result, g_hanoi);
  uint8_t code[8] = {};
  uint16_t done = 0xFFFF;
  result = Service<TipReadMemoryFn>(VANTREL_TIP_READ_MEMORY)(g_hanoi, sizeof code, &done, code);
  Log("call 3 %d %u %02x%02x%02x%02x", result, done, code[0], code[1], code[2], code[3]);
  done = 0xFFFF;
  result = Service<TipWriteMemoryFn>(VANTREL_TIP_WRITE_MEMORY)(g_hanoi, sizeof code, code, &done);
  Log("call 4 %d %u", result, done);

  for (uint16_t number : {uint16_t{3}, uint16_t{VANTREL_TIP_REGISTER_PC},
                          uint16_t{VANTREL_TIP_REGISTER_PSW}, uint16_t{33}})
    ReadRegister(number);
  uint32_t r10 = 0;
  Service<TipReadRegisterFn>(VANTREL_TIP_READ_REGISTER)(10, &r10);
  Log("call 6 %d", Service<TipWriteRegisterFn>(VANTREL_TIP_WRITE_REGISTER)(10, r10));
  uint32_t pc = 0;
  Service<TipReadRegisterFn>(VANTREL_TIP_READ_REGISTER)(VANTREL_TIP_REGISTER_PC, &pc);
  Log("call 6 %d",
      Service<TipWriteRegisterFn>(VANTREL_TIP_WRITE_REGISTER)(VANTREL_TIP_REGISTER_PC, pc));

  char name[VANTREL_TIP_SYMBOL_NAME_SIZE] = "";
  int32_t offset = -1;
  result = Service<TipAddressSymbolFn>(VANTREL_TIP_ADDRESS_SYMBOL)(g_hanoi + 4, name, &offset);
  Log("call 8 %d %s %d", result, name, offset);
  char file[VANTREL_TIP_FILE_NAME_SIZE] = "";
  char function[VANTREL_TIP_FUNCTION_NAME_SIZE] = "";
  uint16_t line = 0;
  result = Service<TipAddressSourceFn>(VANTREL_TIP_ADDRESS_SOURCE)(g_hanoi, file, function, &line);
  Log("call 13 %d %s %s %u", result, file, function, line);
  int16_t running = -1;
  result = Service<TipQueryFn>(VANTREL_TIP_IS_RUNNING)(&running);
  Log("call 9 %d %d", result, running);

  CallAtAddress(VANTREL_TIP_SHOW_SOURCE_LINE, g_hanoi);
  CallAtAddress(VANTREL_TIP_SHOW_ADDRESS, g_hanoi);
  CallAtAddress(VANTREL_TIP_SHOW_MEMORY, g_hanoi);
  CallAtAddress(VANTREL_TIP_SET_BREAKPOINT, g_hanoi);
  CallAtAddress(VANTREL_TIP_CLEAR_BREAKPOINT, g_hanoi);
  CallAtAddress(VANTREL_TIP_SET_BREAKPOINT, g_hanoi);
  g_step = 1;
  CallPlain(VANTREL_TIP_TRACE);
}

void AfterTrace() {
  g_step = 2;
  CallPlain(VANTREL_TIP_GO);
}

void AfterGo() {
  g_step = 3;
  int16_t running = -1;
  const int32_t result = Service<TipQueryFn>(VANTREL_TIP_IS_RUNNING)(&running);
  Log("call 9 %d %d", result, running);
  ReadRegister(VANTREL_TIP_REGISTER_PC);
  CallPlain(VANTREL_TIP_STOP);
  Log("done");
}

void Later(void (*step)()) { QTimer::singleShot(0, g_timers, step); }

}  // namespace

extern "C" int32_t TipInit(void*, int32_t, const TipServiceEntry* services) {
  g_services = services;
  g_timers = new QObject;
  return 0;
}

extern "C" int32_t TipExit() {
  delete g_timers;
  g_timers = nullptr;
  Log("exit");
  return 0;
}

extern "C" int32_t TipGetImpLvl(int32_t, int32_t, int32_t) { return 256; }

extern "C" int32_t TipNtcStsChg(int32_t status) {
  Log("notice %d", status);
  if (status == VANTREL_TIP_STATUS_PROGRAM_LOADED && g_step == 0) Later(AfterLoad);
  if (status == VANTREL_TIP_STATUS_STOPPED && g_step == 1) Later(AfterTrace);
  if (status == VANTREL_TIP_STATUS_STOPPED && g_step == 2) Later(AfterGo);
  return 0;
}
