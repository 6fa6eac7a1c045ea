// The command interpreter and the command loop.
#include "engine/shell/interpreter.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/shell/engine_main.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/shell/keys.h"
#include "engine/shell/line_editor.h"
#include "engine/shell/macro_language.h"
#include "engine/shell/macro_table.h"
#include "engine/messages.h"
#include "engine/shell/option_command.h"
#include "engine/shell/shell_points.h"
#include "engine/symbol_services.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "target/run/run_control.h"
#include "target/access/target_access.h"
#include "target/access/target_environment.h"
#include "target/memory_commands/dump_command.h"
#include "target/registers/register_commands.h"

// Reads a line, splits it at commas, decides what kind of line it is and runs the handler, macro
// or control word that fits. ExecuteCommandLine drives this: SplitArguments points ArgumentTable
// into ArgumentPool, ClassifyCommandLine picks out the special forms, and LookupCommand resolves
// the rest through the macro table. Handlers take no parameters; they parse CommandLineBuffer
// through CommandCursor, which RunCommandToken places behind the command name. Errors are left in
// CommandError or leave the command by an abort, after which the loop starts afresh.
ArgumentTableType ArgumentTable = {};
char ArgumentPool[kArgumentPoolSize] = {};

namespace {

// Zero is left out so that the loops skipping blanks stop at the end of the text.
bool IsBlankOrControl(unsigned char c) { return c >= 1 && c <= 32; }

bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// --- Small built-in commands ---

void PromptCommand() {
  SkipBlanks();
  auto c = static_cast<unsigned char>(*CommandCursor);
  if (c > ' ') PromptChar = static_cast<char>(c);
}

void RadixCommand() {
  uint32_t radix = ParseDecimalArg();
  if (CommandError || (radix != 16 && radix != 10)) AbortWithError(kErrorBadValue);
  DefaultRadix = static_cast<uint16_t>(radix);
  RaiseGuiRequest(kGuiRefreshDataWindows);
  PostInputModeStatus();
}

void VersionCommand() { PrintBanner(); }

void ExitCommand() { RaiseGuiRequest(kGuiEngineFinished); }

void TimeCommand() {
  SkipBlanks();
  PrintTimeStamp(MatchKeyword("CLR") == 0 ? 1 : 0);
}

void HelpCommand() {
  SkipBlanks();
  uintptr_t topic = 0;
  if (*CommandCursor) {
    int index = FindMacroPrefix(CommandCursor, nullptr);
    if (index >= 0) {
      const char* body = MacroEntryBody(index);
      // The token byte less 128 is the help topic: 0xB5 is 181 and gives 53. No argument, an
      // unknown name or a user macro leaves topic 0.
      if (IsBuiltinBody(body)) topic = static_cast<unsigned char>(body[0]) - 128u;
    }
  }
  GuiRequestBlock[0] = topic;
  RaiseGuiRequest(kGuiHelp);
}

void MemCommand() {}

// Appends `text` to the pool; false when the pool is full.
bool PoolPut(size_t& used, const char* text, size_t length) {
  // The extra 1 is the NUL: with 1000 bytes used, 23 characters still fit and 24 do not. A refused
  // text changes neither the pool nor the count.
  if (used + length + 1 > kArgumentPoolSize) return false;
  std::memcpy(ArgumentPool + used, text, length);
  ArgumentPool[used + length] = '\0';
  used += length + 1;
  return true;
}

// Is the line a register assignment NAME=expression?
bool IsAssignmentLine(const char* line) {
  while (IsBlankOrControl(static_cast<unsigned char>(*line))) ++line;
  // Compared upper-cased, as the keyword lookup compares: "Val=1" is the VAL command too.
  if (MatchPrefix("VAL", line) || MatchPrefix("G=", line)) return false;
  const char* p = line;
  while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
  // "R1=5" passes; "=5" has no name, "R1==5" is a comparison, and in "R1 =5" the blank ends the
  // name before the sign.
  return p != line && *p == '=' && p[1] != '=';
}

void RunAssignmentOrSymbolLine() {
  Hooks.PauseBackgroundRun();
  bool assigned = AssignRegisterLine(InputLineBuffer);
  Hooks.ResumeBackgroundRun();
  if (assigned) return;
  // The line was no register assignment, so it is read again from a fresh copy as a symbol
  // definition, without any error the first attempt left.
  CommandError = 0;
  CopyText(CommandLineBuffer, sizeof CommandLineBuffer, InputLineBuffer);
  CommandCursor = CommandLineBuffer;
  SymbolDefinitionCommand();
}

}  // namespace

void InstallDefaultHandlers() {
  // Each token has to equal the first body byte of the command's entry in the macro table, because
  // LookupCommand dispatches on that byte; DispatchCommandToken finds 0xA2 in slot 2.
  SetCommandHandler(0xA2, PromptCommand);
  SetCommandHandler(0xAE, ExitCommand);
  SetCommandHandler(0xB4, OptionCommand);
  SetCommandHandler(0xB5, HelpCommand);
  SetCommandHandler(0xBB, VersionCommand);
  SetCommandHandler(0xCC, RadixCommand);
  SetCommandHandler(0xD0, MemCommand);
  SetCommandHandler(0xD2, TimeCommand);
}

void PrintPrompt() {
  if (LastOutputChar != '\n') ConsolePutChar('\n');
  SetConsoleCursor(0, static_cast<uint16_t>(RegionBottom - 1));
  ConsolePutChar(static_cast<uint8_t>(PromptChar));
}

void RunCommandLoop() {
  // An aborted command comes back to the top of this function, so the state is reset here, outside
  // the inner loop that normal commands stay in.
  SetRetmainPoint([] {
    NotifyShellPoint(ShellCalls.AtRestart);
    ResetCommandState();
    // On entry no second prompt when the cursor already stands behind one.
    bool at_prompt =
        CursorColumn == 1 && CursorRow == RegionBottom - 1 &&
        ScreenBuffer[CursorRow * ScreenColumns].character == static_cast<uint8_t>(PromptChar);
    if (!at_prompt) PrintPrompt();
    for (;;) {
      ReadCommandLine();
      ArmRetmainPoint();
      ExecuteCommandLine();
      PrintPrompt();
    }
  });
  EngineParkLoop();
}

void ReadCommandLine() {
  KeyWaitNesting = 0;
  if (!FetchInputLine()) AbortToRetmain();
  CopyText(CommandLineBuffer, sizeof CommandLineBuffer, InputLineBuffer);
  CommandCursor = CommandLineBuffer;
}

void ExecuteCommandLine() {
  Symbols.BeginCommandLine();
  NotifyShellPoint(ShellCalls.BeforeCommandLine);
  HelpContext = 0;
  CommandError = 0;
  ArgumentTable.count = 0;
  // An empty line skips the splitting, yet LookupCommand reads argument 0, so it must already
  // point at a valid text.
  ArgumentTable.argument[0] = InputLineBuffer;
  if (InputLineBuffer[0]) SplitArguments();
  ClassifyCommandLine();
  // A failed line also drops the input still queued as typed keys, so that what was meant to
  // follow it does not run.
  if (CommandError) PendingInput = nullptr;
  // Keeps the code readable after CommandError is cleared for the next line.
  LastCommandError = static_cast<uint16_t>(CommandError);
  CommandError = 0;
}

void SplitArguments() {
  const char* p = InputLineBuffer;
  while (IsBlankOrControl(static_cast<unsigned char>(*p))) ++p;
  size_t used = 0;
  ArgumentTable.count = 0;
  // Such a line stays one argument, commas included. The count remains 0, which adds nothing when
  // LookupCommand joins the further arguments.
  if (*p == '*' || (p[0] == ',' && p[1] == '\0')) {
    PoolPut(used, p, std::strlen(p));
    ArgumentTable.argument[0] = ArgumentPool;
    return;
  }
  // As large as the line buffer itself: a piece is copied out of one line, so it cannot outgrow
  // this array.
  char piece[kCommandLineBufferSize];
  int count = 0;
  while (count < kMaxArguments) {
    size_t n = 0;
    bool closed_group = false;
    while (*p && *p != ',') {
      if (*p == '\'') {
        const char* close = std::strchr(p + 1, '\'');
        if (!close) {
          ArgumentTable.count = 0;
          AbortWithError(kErrorBadCommandFormat);
        }
        // The length takes in both quotes, so 'a,b' is copied as 5 characters and its comma does
        // not split the argument.
        size_t length = static_cast<size_t>(close - p + 1);
        std::memcpy(piece + n, p, length);
        n += length;
        p = close + 1;
        continue;
      }
      if (*p == '[') {
        int depth = 0;
        const char* q = p;
        for (; *q; ++q) {
          auto c = static_cast<unsigned char>(*q);
          // The second byte of a double-byte character can have the code of a bracket, so the pair
          // is stepped over and does not disturb the depth.
          if (IsSjisLead(c) && q[1]) {
            ++q;
            continue;
          }
          if (c == '[') ++depth;
          if (c == ']' && --depth == 0) break;
        }
        if (!*q) {
          ArgumentTable.count = 0;
          AbortWithError(kErrorBadCommandFormat);
        }
        size_t length = static_cast<size_t>(q - p + 1);
        std::memcpy(piece + n, p, length);
        n += length;
        p = q + 1;
        // "X [1,2] Y,[3] Z" gives "X [1,2] Y", "[3]" and "Z": argument 0 runs on past its group, a
        // later one ends there.
        if (count > 0) {
          // In later arguments the argument ends with its bracket group.
          while (*p == ' ' || *p == '\t') ++p;
          closed_group = true;
          break;
        }
        continue;
      }
      piece[n++] = *p++;
    }
    while (n > 0 && (piece[n - 1] == ' ' || piece[n - 1] == '\t')) --n;
    char* start = ArgumentPool + used;
    // A comma makes room for each NUL, but groups standing back to back, as in "[3][4]", need a
    // NUL without one, so the pool can fill up early. The arguments stored before that are kept.
    if (!PoolPut(used, piece, n)) break;
    ArgumentTable.argument[count++] = start;
    if (*p == ',') {
      ++p;
      while (*p == ' ' || *p == '\t') ++p;
      continue;
    }
    if (closed_group && *p) continue;  // text behind a bracket group starts the next one
    break;
  }
  // Arguments beyond the table's 40 are dropped.
  ArgumentTable.count = static_cast<uint16_t>(count);
}

void ClassifyCommandLine() {
  NotifyShellPoint(ShellCalls.AtClassification);
  // An error standing after the notification ends the line before anything of it runs.
  if (CommandError) return;
  const char* line = InputLineBuffer;
  while (IsBlankOrControl(static_cast<unsigned char>(*line))) ++line;
  if (*line == '&') {
    SendMonitorCommand(line);
    return;
  }
  if (*line == '{') {
    HelpContext = 1;
    if (MacroDepth > 0) AbortWithError(kErrorMacroDefinedInMacro);
    DefineMacro(line);
    return;
  }
  // The brace must be the last thing on the line; with text behind it the line goes on to the
  // lookup.
  if (std::strcmp(line, "}") == 0) {
    EndIfBlock();
    return;
  }
  // Tested before the lookup, where the start of the assigned name could be taken for a command.
  if (IsAssignmentLine(line)) {
    RunAssignmentOrSymbolLine();
    return;
  }
  LookupCommand();
}

void LookupCommand() {
  char* arg0 = ArgumentTable.argument[0];
  if (arg0[0] == '\0' || std::strcmp(arg0, ".") == 0) {
    // For an empty line this copies the buffer onto itself. RunCommandToken then finds no text, so
    // no handler runs; a lone "." goes to slot 95 (0xFF - 0xA0).
    CopyText(InputLineBuffer, sizeof InputLineBuffer, arg0);
    RunCommandToken(0xFF, 0);
    return;
  }
  size_t name_length = 0;
  int index = FindMacroPrefix(arg0, &name_length);
  if (index < 0) {
    RunCommandToken(0xFF, 0);
    return;
  }
  const char* name = MacroEntryName(index);
  const char* body = MacroEntryBody(index);
  // Argument 0 now starts behind the command name, which need not be followed by a blank.
  ArgumentTable.argument[0] = arg0 + name_length;
  auto token = static_cast<unsigned char>(body[0]);
  bool builtin = IsBuiltinBody(body);
  HelpContext = builtin ? static_cast<uint16_t>(token - 128) : 0;
  // Token 0x81 and those from 0xA0 up take the command path, other built-in tokens are control
  // words, and a body that is not built in is run as a macro.
  if (builtin && (token == 0x81 || token >= 0xA0)) {
    // The line is rebuilt with the arguments joined by bare commas.
    std::string line = name;
    line += ArgumentTable.argument[0];
    for (int i = 1; i < ArgumentTable.count; ++i) {
      line += ',';
      line += ArgumentTable.argument[i];
    }
    // "NAM 100 , 20" reaches its handler as "NAM 100,20", since the splitting removed the blanks
    // around the comma.
    CopyText(InputLineBuffer, sizeof InputLineBuffer, line.c_str());
    RunCommandToken(token, name_length);
    return;
  }
  if (builtin) {
    RunControlWord(token);
    if (CommandError) AbortWithError(kErrorCommand);
    return;
  }
  CallMacro(body);
}

void RunCommandToken(uint8_t token, size_t name_length) {
  CopyText(CommandLineBuffer, sizeof CommandLineBuffer, InputLineBuffer);
  size_t length = std::strlen(CommandLineBuffer);
  // The cursor is held to the text's length, so at worst it stands on the terminator.
  CommandCursor = CommandLineBuffer + (name_length < length ? name_length : length);
  DispatchCommandToken(token);
  Symbols.UpdateSymbolOrder();
}

void DispatchCommandToken(uint8_t token) {
  if (CommandLineBuffer[0]) {
    // The handler table begins at 0xA0, so a lower token such as 0x81 must not index it and is
    // reported as not supported.
    if (token >= 0xA0) {
      CommandPhase = kCommandPhaseHandler;
      CommandHandlerTable[token - 0xA0]();
      CommandPhase = kCommandPhaseIdle;
    } else {
      CommandNotSupported();
    }
  }
  NotifyShellPoint(ShellCalls.AfterHandler);
  TargetReadFailed = 0;
}


void SymbolDefinitionCommand() {
  const char* p = SkipBlanksIn(CommandCursor);
  // The dot is optional because the function is also reached from a plain NAME=value line.
  if (*p == '.') p = SkipBlanksIn(p + 1);
  std::string name;
  while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '$' || *p == '?')
    name += *p++;
  if (name.empty()) AbortWithError(kErrorBadValue);
  p = SkipBlanksIn(p);
  std::string value_text;
  if (*p == '=') {
    value_text = SkipBlanksIn(p + 1);
  } else if (*p == '\0') {
    // A name alone: the value is asked for on a new line.
    ConsolePutChar('\n');
    // The answer overwrites InputLineBuffer; the name is already held in its own string.
    EditCommandLine(InputLineBuffer);
    value_text = SkipBlanksIn(InputLineBuffer);
  } else {
    AbortWithError(kErrorBadValue);
  }
  while (!value_text.empty() && (value_text.back() == ' ' || value_text.back() == '\t'))
    value_text.pop_back();
  // The size test makes CAN match as a whole word only: "CAN1" is parsed as a value.
  bool remove = MatchPrefix("CAN", value_text.c_str()) && value_text.size() == 3;
  uint32_t value = 0;
  if (!remove) {
    CommandCursor = value_text.c_str();
    value = ParseValueArg();
    // "NAME=" with nothing behind it is refused here, whatever the parser returned for the empty
    // text.
    if (CommandError || value_text.empty()) AbortWithError(kErrorBadValue);
  }
  int result = Symbols.SetUserSymbol(name.c_str(), value, remove);
  if (result == 3) AbortWithError(kErrorTableFull);
  if (result == 1) AbortWithError(kErrorBadValue);
  if (result < 0) AbortWithError(kErrorCommand);
  // Definitions made while a macro runs print no message.
  if (MacroDepth == 0) PrintMessage(kMessageSymbolDefined);
}
