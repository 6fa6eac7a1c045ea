// What a window side reads and sets of the engine's settings: the settings' record and the words
// of it a window uses (the message language, the program loaded at the start, the execution
// options, the radix, the case of symbols and the set-up tool at the end). The settings
// implement it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstdint>

constexpr int kSourceExtensionSize = 10;  // "." and up to 8 characters
constexpr int kKeyFileNameSize = 260;
constexpr int kLoadNameBufferSize = 260;
constexpr int kSourcePathTextSize = 16384;

// The settings' one record with their start-up defaults, reached through references by the
// names the code uses (those a window side uses below, the others in engine/settings/settings.h);
// ResetEngineSettings puts it back with one assignment.
struct EngineSettingsType {
  uint16_t JapaneseMessages = 1;    // 1 Japanese texts and double-byte console handling
  uint32_t SymbolAreaSize = 65536;  // bytes, then the number of 64000-byte pages
  uint32_t MacroAreaSize = 2048;    // the macro area is this x 16 bytes
  uint16_t CompilerKind = 16;       // 16 assembler, 1 -XC, 5 -XCW, 4 -XG/-XGX, 3 -XN
  uint16_t FrameConvention = 0;     // frame-pointer register number of the debugged code
  uint16_t FrameRegisterCode[2] = {0, 0};
  uint16_t StripModulePaths = 0;  // -XGX
  char DefaultSourceExtension[kSourceExtensionSize] = ".C";
  uint16_t TabSize = 8;
  uint16_t LinkPort = 1;           // 1..8 COM, 9 ISA, 10 PCI, 11 LPT
  uint16_t LinkBaud = 96;          // line speed / 100, ISA base, LPT number, 0 for PCI
  uint16_t SetupOnExitOption = 0;  // -Q
  uint16_t KeyRecordOption = 0;    // -LOG file
  uint16_t KeyReplayOption = 0;    // -KEY file
  char KeyFileName[kKeyFileNameSize] = {};
  uint16_t TrimoKeys = 0;  // -TRIMO: ^E/^X recall history
  char SourcePathText[kSourcePathTextSize] = {};
  char LoadNameBuffer[kLoadNameBufferSize] = {};
  uint16_t AutoLoadProgram = 0;
  uint16_t ExecutionOptions = 0x40;
  char PromptChar = '>';
  int16_t TextAttribute = 7;
  uint16_t DefaultRadix = 16;         // 16 or 10
  uint16_t CaseSensitiveSymbols = 1;  // symbol lookup tells upper from lower case
  uint16_t CodeModel = 1;             // 1 small, 2 large
  uint16_t DataModel = 2;             // 2 small, 4 large
};

extern EngineSettingsType EngineSettings;

// The words a window side uses (the others: engine/settings/settings.h).
inline uint16_t& JapaneseMessages = EngineSettings.JapaneseMessages;
inline uint16_t& SetupOnExitOption = EngineSettings.SetupOnExitOption;
inline auto& LoadNameBuffer = EngineSettings.LoadNameBuffer;
inline uint16_t& AutoLoadProgram = EngineSettings.AutoLoadProgram;
inline uint16_t& ExecutionOptions = EngineSettings.ExecutionOptions;
inline uint16_t& DefaultRadix = EngineSettings.DefaultRadix;
inline uint16_t& CaseSensitiveSymbols = EngineSettings.CaseSensitiveSymbols;
