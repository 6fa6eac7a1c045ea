// What a window side that shows the console as text rather than as the screen takes of the
// console output: its byte stream, and whether listings are paged. The console output implements
// it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstdint>
#include <string>

// Set by a window side that shows the console as a stream without pages (a pipe): listings are
// never paged, as in output redirected into a file, so that no paging prompt waits for a key.
extern uint8_t ConsoleListingsUnpaged;

// The console byte stream as written (console output that passed the echo switch), for a
// window side that shows text rather than the screen. Returns and clears it.
std::string TakeConsoleStream();
