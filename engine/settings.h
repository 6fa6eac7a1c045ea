// The engine's settings words, set by the command-line options and read across the system.
#pragma once
#include <cstdint>

constexpr int kSourceExtensionSize = 10;  // "." and up to 8 characters
constexpr int kKeyFileNameSize = 260;
constexpr int kLoadNameBufferSize = 260;
constexpr int kSourcePathTextSize = 16384;

extern uint16_t JapaneseMessages;  // 1 Japanese texts and double-byte console handling
extern uint32_t SymbolAreaSize;    // bytes, then the number of 64000-byte pages
extern uint32_t MacroAreaSize;     // the macro area is this x 16 bytes
extern uint16_t CompilerKind;      // 16 assembler, 1 -XC, 5 -XCW, 4 -XG/-XGX, 3 -XN
extern uint16_t FrameConvention;   // frame-pointer register number of the debugged code
extern uint16_t FrameRegisterCode[2];
extern uint16_t StripModulePaths;  // -XGX
extern char DefaultSourceExtension[kSourceExtensionSize];
extern uint16_t TabSize;
extern uint16_t LinkPort;           // 1..8 COM, 9 ISA, 10 PCI, 11 LPT
extern uint16_t LinkBaud;           // line speed / 100, ISA base, LPT number, 0 for PCI
extern uint16_t SetupOnExitOption;  // -Q
extern uint16_t KeyRecordOption;    // -LOG file
extern uint16_t KeyReplayOption;    // -KEY file
extern char KeyFileName[kKeyFileNameSize];
extern uint16_t TrimoKeys;  // -TRIMO: ^E/^X recall history
extern char SourcePathText[kSourcePathTextSize];
extern char LoadNameBuffer[kLoadNameBufferSize];
extern uint16_t AutoLoadProgram;
extern uint16_t ExecutionOptions;
extern char PromptChar;
extern int16_t TextAttribute;
extern uint16_t DefaultRadix;          // 16 or 10
extern uint16_t CaseSensitiveSymbols;  // symbol lookup tells upper from lower case
extern uint16_t CodeModel;             // 1 small, 2 large
extern uint16_t DataModel;             // 2 small, 4 large

// Puts every setting back to its start-up default.
void ResetEngineSettings();
