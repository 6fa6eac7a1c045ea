// Texts of breakpoints: an address written with its symbol or source line (for listings, the
// saved BS text and the Break window), and the Break window's lines.
#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_printf.h"
#include "engine/symbol_services.h"
#include "target/breakpoints/breakpoints.h"
#include "target/run/run_commands.h"

namespace {

constexpr size_t kSymbolColumnWidth = 15;
constexpr size_t kCaptureLineSize = 512;  // more than the screen's 200 columns
constexpr uint8_t kLabelSkipByte = 0xFF;  // a leading marker byte of stored labels
constexpr uint8_t kLabelDropByte = 0xFE;  // a byte of stored labels that is never shown

void Store(char* buffer, size_t size, const std::string& text) {
  if (size == 0) return;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::string Format(const char* format, const PrintfArg& a = {}, const PrintfArg& b = {}) {
  char text[512];
  const PrintfArg list[] = {a, b, PrintfArg()};
  EngineVsprintf(text, sizeof text, format, list, 2);
  return text;
}

}  // namespace

char* FormatAddressSymbol(char* buffer, size_t size, uint32_t address, int mode) {
  std::string text;
  const char* label = Symbols.SymbolLabelForAddress(address, false);
  uint16_t module = kNoModule;
  const char* file = nullptr;
  uint16_t line = 0;
  bool has_line = Symbols.SourceLineAt(address, &module, &file, &line) && file;
  if (mode == 0) {
    if (label) {
      text = label;
    } else if (has_line) {
      text = Format("%s:%d", file, line);
    }
    text.resize(kSymbolColumnWidth, ' ');
    Store(buffer, size, text);
    return buffer;
  }
  bool plain = false;
  if (label) {
    const char* p = label;
    if (static_cast<uint8_t>(*p) == kLabelSkipByte) ++p;
    if (*p == '_' && !Symbols.NamesKeepUnderscores()) ++p;
    for (; *p; ++p) {
      if (static_cast<uint8_t>(*p) != kLabelDropByte) text += *p;
    }
  } else {
    const char* function = nullptr;
    uint32_t start = 0;
    bool in_function = Symbols.FunctionAt(address, &function, &start) && function;
    uint16_t start_module = kNoModule;
    const char* start_file = nullptr;
    uint16_t start_line = 0;
    bool start_has_line =
        in_function && Symbols.SourceLineAt(start, &start_module, &start_file, &start_line);
    if (has_line && start_has_line && line >= start_line) {
      text = Format(".%s+%d", function, line - start_line);
    } else if (has_line) {
      text = Format(".%s:%d", file, line);
    } else if (in_function) {
      text = Format("%s+0x%lx", function, address - start);
    } else {
      text = Format("0x%lx", address);
      plain = true;
    }
  }
  if (mode == 2 && !plain) text += Format(" (%lx)", address);
  Store(buffer, size, text);
  return buffer;
}

void FormatBreakpointLine(char* buffer, size_t size, int n) {
  if (size == 0) return;
  buffer[0] = '\0';
  if (n == 0) {
    Store(buffer, size, " NO E/D Address                   Pass  Command");
    return;
  }
  if (n >= 1 && n <= BreakpointCount) {
    const BreakpointRecord& record = BreakpointTable[n - 1];
    char symbol[kSymbolColumnWidth + 1];
    FormatAddressSymbol(symbol, sizeof symbol, record.address, 0);
    std::string text = " ";
    text += Format("%2d  %c  ", n, (record.enabled & 1) ? 'E' : 'D');
    text += Format("%08lX ", record.address);
    text += symbol;
    text += " ";
    text += Format("%5u :", record.pass_count);
    text += BreakpointCommandText(record.command);
    Store(buffer, size, text);
    return;
  }
  // Lines after the user breakpoints belong to the hardware breaks, which print nothing here;
  // their output is captured into a line of the screen's width and cut to the buffer.
  char captured[kCaptureLineSize];
  CaptureWindowLine(captured, sizeof captured,
                    [&] { HardwareBreakHook(kHookBreakWindowLine, n - BreakpointCount - 1); });
  Store(buffer, size, captured);
}

int BreakpointLineCount() { return BreakpointCount + 1; }
