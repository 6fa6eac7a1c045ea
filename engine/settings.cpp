// The engine's settings words and their defaults.
#include "engine/settings.h"

#include <cstring>

// Keeps the settings as plain global words that other code reads directly, with one function
// assigning their start values. It runs during static initialization and again from
// ResetModuleState, which overwrites whatever was set before.
uint16_t JapaneseMessages;
uint32_t SymbolAreaSize;
uint32_t MacroAreaSize;
uint16_t CompilerKind;
uint16_t FrameConvention;
uint16_t FrameRegisterCode[2];
uint16_t StripModulePaths;
char DefaultSourceExtension[kSourceExtensionSize];
uint16_t TabSize;
uint16_t LinkPort;
uint16_t LinkBaud;
uint16_t SetupOnExitOption;
uint16_t KeyRecordOption;
uint16_t KeyReplayOption;
char KeyFileName[kKeyFileNameSize];
uint16_t TrimoKeys;
char SourcePathText[kSourcePathTextSize];
char LoadNameBuffer[kLoadNameBufferSize];
uint16_t AutoLoadProgram;
uint16_t ExecutionOptions;
char PromptChar;
int16_t TextAttribute;
uint16_t DefaultRadix;
uint16_t CaseSensitiveSymbols;
uint16_t CodeModel;
uint16_t DataModel;

void ResetEngineSettings() {
  JapaneseMessages = 1;
  SymbolAreaSize = 65536;
  MacroAreaSize = 2048;
  CompilerKind = 16;
  FrameConvention = 0;
  FrameRegisterCode[0] = FrameRegisterCode[1] = 0;
  StripModulePaths = 0;
  std::strcpy(DefaultSourceExtension, ".C");
  TabSize = 8;
  LinkPort = 1;
  // Line speed divided by 100: 96 means 9600 baud on COM port 1.
  LinkBaud = 96;
  SetupOnExitOption = 0;
  KeyRecordOption = 0;
  KeyReplayOption = 0;
  // Ending the text at its first byte empties it; the bytes behind stay as they were.
  KeyFileName[0] = '\0';
  TrimoKeys = 0;
  SourcePathText[0] = '\0';
  LoadNameBuffer[0] = '\0';
  AutoLoadProgram = 0;
  ExecutionOptions = 0x40;
  PromptChar = '>';
  TextAttribute = 7;
  DefaultRadix = 16;
  CaseSensitiveSymbols = 1;
  CodeModel = 1;
  DataModel = 2;
}

namespace {
// Static initializers in other source files may run before this one and then still read zeros.
struct InstallDefaults {
  InstallDefaults() { ResetEngineSettings(); }
} g_install_defaults;
}  // namespace
