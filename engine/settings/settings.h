// The engine's settings words, set by the command-line options and read across the system.
#pragma once
#include <cstdint>

constexpr int kSourceExtensionSize = 10;  // "." and up to 8 characters
constexpr int kKeyFileNameSize = 260;
constexpr int kLoadNameBufferSize = 260;
constexpr int kSourcePathTextSize = 16384;

// The settings' one record with their start-up defaults, reached through the references below
// by the names the code uses; ResetEngineSettings puts it back with one assignment.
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

// CompilerKind values: the tool chain that built the debugged program.
inline constexpr uint16_t kCompilerKindC = 1;    // -XC
inline constexpr uint16_t kCompilerKindTwo = 2;  // no option sets it; its frames do not unwind
inline constexpr uint16_t kCompilerKindN = 3;    // -XN
inline constexpr uint16_t kCompilerKindGnu = 4;  // -XG, -XGX: GCC
inline constexpr uint16_t kCompilerKindCw = 5;   // -XCW
inline constexpr uint16_t kCompilerKindAssembler = 16;  // no tool-chain letter: no unwinding
// FrameConvention of every tool-chain letter: the stack pointer.
inline constexpr uint16_t kFrameConventionSp = 3;

extern EngineSettingsType EngineSettings;

inline uint16_t& JapaneseMessages = EngineSettings.JapaneseMessages;
inline uint32_t& SymbolAreaSize = EngineSettings.SymbolAreaSize;
inline uint32_t& MacroAreaSize = EngineSettings.MacroAreaSize;
inline uint16_t& CompilerKind = EngineSettings.CompilerKind;
inline uint16_t& FrameConvention = EngineSettings.FrameConvention;
inline auto& FrameRegisterCode = EngineSettings.FrameRegisterCode;
inline uint16_t& StripModulePaths = EngineSettings.StripModulePaths;
inline auto& DefaultSourceExtension = EngineSettings.DefaultSourceExtension;
inline uint16_t& TabSize = EngineSettings.TabSize;
inline uint16_t& LinkPort = EngineSettings.LinkPort;
inline uint16_t& LinkBaud = EngineSettings.LinkBaud;
inline uint16_t& SetupOnExitOption = EngineSettings.SetupOnExitOption;
inline uint16_t& KeyRecordOption = EngineSettings.KeyRecordOption;
inline uint16_t& KeyReplayOption = EngineSettings.KeyReplayOption;
inline auto& KeyFileName = EngineSettings.KeyFileName;
inline uint16_t& TrimoKeys = EngineSettings.TrimoKeys;
inline auto& SourcePathText = EngineSettings.SourcePathText;
inline auto& LoadNameBuffer = EngineSettings.LoadNameBuffer;
inline uint16_t& AutoLoadProgram = EngineSettings.AutoLoadProgram;
inline uint16_t& ExecutionOptions = EngineSettings.ExecutionOptions;
inline char& PromptChar = EngineSettings.PromptChar;
inline int16_t& TextAttribute = EngineSettings.TextAttribute;
inline uint16_t& DefaultRadix = EngineSettings.DefaultRadix;
inline uint16_t& CaseSensitiveSymbols = EngineSettings.CaseSensitiveSymbols;
inline uint16_t& CodeModel = EngineSettings.CodeModel;
inline uint16_t& DataModel = EngineSettings.DataModel;

// Puts every setting back to its start-up default.
void ResetEngineSettings();
