// The engine's settings words, set by the command-line options and read across the system.
#pragma once
#include <cstdint>

#include "engine/settings/settings_facade.h"

// The settings' one record (EngineSettingsType) with its start-up defaults and the sizes of its
// texts: engine/settings/settings_facade.h. ResetEngineSettings puts it back with one
// assignment; its words are reached through the references below (those a window side uses:
// the facade) by the names the code uses.

// CompilerKind values: the tool chain that built the debugged program.
inline constexpr uint16_t kCompilerKindC = 1;    // -XC
inline constexpr uint16_t kCompilerKindTwo = 2;  // no option sets it; its frames do not unwind
inline constexpr uint16_t kCompilerKindN = 3;    // -XN
inline constexpr uint16_t kCompilerKindGnu = 4;  // -XG, -XGX: GCC
inline constexpr uint16_t kCompilerKindCw = 5;   // -XCW
inline constexpr uint16_t kCompilerKindAssembler = 16;  // no tool-chain letter: no unwinding
// FrameConvention of every tool-chain letter: the stack pointer.
inline constexpr uint16_t kFrameConventionSp = 3;

// EngineSettings, and the words of it a window side uses: engine/settings/settings_facade.h.
// The others:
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
inline uint16_t& KeyRecordOption = EngineSettings.KeyRecordOption;
inline uint16_t& KeyReplayOption = EngineSettings.KeyReplayOption;
inline auto& KeyFileName = EngineSettings.KeyFileName;
inline uint16_t& TrimoKeys = EngineSettings.TrimoKeys;
inline auto& SourcePathText = EngineSettings.SourcePathText;
inline char& PromptChar = EngineSettings.PromptChar;
inline int16_t& TextAttribute = EngineSettings.TextAttribute;
inline uint16_t& CodeModel = EngineSettings.CodeModel;
inline uint16_t& DataModel = EngineSettings.DataModel;

// Puts every setting back to its start-up default.
void ResetEngineSettings();
