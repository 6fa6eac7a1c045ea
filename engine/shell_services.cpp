// The command shell's slots, at the answers of an engine without a shell.
#include "engine/shell_services.h"

namespace {

uint8_t NoKeyFunction(int) { return 0; }
void Nothing() {}
void EmptyLine(char* buffer) { buffer[0] = '\0'; }
int NoInputLine() { return 0; }

}  // namespace

extern const ShellServices kNoShell;
constexpr ShellServices kNoShell = {
    .RunKeyFunction = NoKeyFunction,
    .HandleWindowCommand = Nothing,
    .EditCommandLine = EmptyLine,
    .RestartEditorLineAtCursor = Nothing,
    .FollowEditorLineToConsoleCursor = Nothing,
    .FetchInputLine = NoInputLine,
};

ShellServices Shell = kNoShell;
