// Console output routing: every byte the engine prints goes through ConsolePutChar, which
// decides where it goes: the trace-history capture, a caller's line buffer (LineCapture, how the
// data windows get their lines), the code pane or the temporary region, or the console with its
// scroll-back ring, its output redirection file and its echo switch.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/console_output_facade.h"
#include "engine/engine_printf.h"

extern uint8_t ConsoleEcho;     // 1 shows console output
extern uint8_t LastOutputChar;  // the last byte that reached the console
// ConsoleListingsUnpaged, set by a window side that shows the console as a stream without
// pages: engine/console_output_facade.h.

// While `pointer` is set, console output is stored there instead of being shown: at most
// ScreenColumns - 1 characters. The caller sets the pointer and a count of 0, adds the
// terminating NUL itself and clears the pointer afterwards.
struct LineCaptureType {
  char* pointer;
  uint16_t count;
};
extern LineCaptureType LineCapture;

// One window line from the console's printers: runs `format` under a window-side trap (not at
// all while an error is pending) with console output captured into a line of the screen's
// width, then copies that line into `buffer` (at most size - 1 characters, NUL-terminated;
// empty when nothing was printed). The capture that was set before comes back afterwards, also
// when `format` left for the trap. `reserved` characters of the line are taken by a text the
// caller puts in front (the capture starts at that count). True when `format` ran to its end.
bool CaptureWindowLine(char* buffer, size_t size, const std::function<void()>& format,
                       uint16_t reserved = 0);

// The trace-history capture: while set, every console byte goes to it and nowhere else.
extern void (*TraceCaptureSink)(uint8_t c);

// At the command-line wait (window commands, the inspector): `text` over the console's current line (the prompt line, which
// leaves the scroll-back ring), then a line feed and a new prompt behind which the line being
// typed goes on.
void WriteOverConsoleLine(const char* text);

void ConsolePutChar(uint8_t c);
void ConsolePutString(const char* text);
// Prints `text` from byte `skip` on; a cut on the trail byte of a pair prints a blank instead.
void ConsolePutStringFrom(const char* text, size_t skip);
// Four blanks, one more unless the text begins with '-', then the text.
void ConsolePutIndented(const char* text);
void ConsolePrintHex8(uint32_t value);
void ConsolePrintHexLine(uint32_t value);
// The formatter's sink for console output.
void ConsoleFormatSink(uint8_t c, void* context);
// printf-style output through the engine's own formatter (every argument one 32-bit word).
template <typename... Args>
void ConsolePrintf(const char* format, const Args&... args) {
  EngineFormatTo(ConsoleFormatSink, nullptr, format, args...);
}
// The PRINTF command's formatting: '&' conversions, s reading target memory.
void ConsolePrintfMode(const char* format, const uint32_t* values, int count);

// TakeConsoleStream, the console byte stream for a window side that shows text:
// engine/console_output_facade.h.
// The stream cannot take text back. Where the screen and the scroll-back ring drop the prompt
// line to continue a listing in its place, the stream keeps the prompt: between these two calls
// the first byte the stream receives starts a line of its own (unless it is a line feed).
void BeginConsoleStreamLine();
void EndConsoleStreamLine();
// A byte for the stream alone, written to the screen and the ring on the side (the prompt put
// back behind a continued listing).
void ConsoleStreamPutChar(uint8_t c);
