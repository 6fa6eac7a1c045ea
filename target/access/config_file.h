// The board configuration file "ZVNZ850UZO1C.CFG": the memory map (MAP start,end), the initial
// PC and SP (INIT_PC, INIT_SP) and the base of the peripheral I/O area (BASE_PIO), one key a
// line, with ';' comments and blank lines.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr char kConfigFileName[] = "ZVNZ850UZO1C.CFG";

extern uint32_t ConfigInitPc;
extern uint32_t ConfigInitPcPresent;
extern uint32_t ConfigInitSp;
extern uint32_t ConfigInitSpPresent;
extern uint32_t ConfigBasePio;
extern uint32_t ConfigBasePioPresent;
extern uint16_t EnvironmentId;  // from TvxGetEnv; selects the I/O definition file

constexpr int kEnvironmentBlockSize = 56;
extern uint8_t EnvironmentBlock[kEnvironmentBlockSize];

// Reads the file in the working directory (reinit 1 for INIT). A missing file or a bad line
// shows a start-up message (which sets ExitRequest); at start-up (reinit 0) reading then ends,
// under INIT it goes on with the next line. Returns 0.
int ReadConfigFile(int reinit);
// Applies one key to the rest of its line: index 0 MAP, 1 INIT_PC, 2 INIT_SP, 3 BASE_PIO,
// 4 FLASH_MEM. Errors through CommandError.
void ApplyConfigKey(int index, const char* text);
// Start-up message n (0 bad configuration line, followed by CommandLineBuffer; 1 file not
// found) in the language of JapaneseMessages, in an error box; sets ExitRequest.
void ShowStartupMessage(int n);

// The longest configuration line the reader takes (its 1024-byte buffer less the line end and
// the end mark); a longer one is a format error.
constexpr size_t kConfigMaxLineLength = 1020;
