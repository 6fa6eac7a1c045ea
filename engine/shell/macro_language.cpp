// The macro language: definitions, calls with parameters, control blocks, macro commands and
// the redirection of console output into a file and of a file into the input.
#include "engine/shell/macro_language.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_printf.h"
#include "engine/host_services.h"
#include "engine/shell/interpreter.h"
#include "engine/shell/keys.h"
#include "engine/shell/line_editor.h"
#include "engine/shell/macro_table.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/project_directory.h"
#include "target/breakpoints/breakpoints.h"
#include "target/run/run_control.h"

namespace {
constexpr int kParameterCount = 10;
constexpr uint16_t kWaitForever = 65535;
}  // namespace

// The context of a running macro or block body.
struct MacroBlockFrame {
  const char* parameter[kParameterCount] = {};
  const char* next_line = nullptr;
  char argument_copy[kArgumentPoolSize] = {};
};

namespace {

using BlockFrame = MacroBlockFrame;

// The record's own words, by the names this file uses.
MacroBlockFrame*& CurrentBlockFrame = MacroLanguage.current_block_frame;
uint8_t& IfDepth = MacroLanguage.if_depth;
uint8_t& ActiveIfDepth = MacroLanguage.active_if_depth;
uint8_t& BlockRead = MacroLanguage.block_read;
bool& g_locate_pending = MacroLanguage.locate_pending;
const char*& g_builtin_queue = MacroLanguage.builtin_queue;
uint32_t& g_block_text_floor = MacroLanguage.block_text_floor;
bool& g_redirect_after_lead = MacroLanguage.redirect_after_lead;
int32_t& g_redirect_start = MacroLanguage.redirect_start;
int32_t& g_redirect_position = MacroLanguage.redirect_position;
uint8_t& g_input_previous = MacroLanguage.input_previous;
bool& g_input_is_startup_file = MacroLanguage.input_is_startup_file;

bool StartsWithNoCase(const char* text, const char* word) {
  return MatchPrefix(word, text) != nullptr;
}

const char* SkipSpaces(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

std::string Trimmed(const char* text) {
  const char* p = SkipSpaces(text);
  std::string s = p;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// An argument written in square brackets loses them.
std::string Unbracketed(const char* text) {
  std::string s = Trimmed(text);
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') return s.substr(1, s.size() - 2);
  return s;
}

bool OpensBlock(const char* line) {
  static const char* const kOpeners[] = {"{",        "WHILE{", "DO{",    "IF{",
                                         "}ELSEIF{", "FOR{",   "}ELSE{", "REPEAT{"};
  for (const char* w : kOpeners)
    if (StartsWithNoCase(line, w)) return true;
  return false;
}

// Block nesting effect of a line: +1 opens, -1 closes, 0 neither.
int NestingEffect(const char* line) {
  line = SkipBlanksIn(line);
  if (OpensBlock(line)) return line[0] == '}' ? 0 : 1;
  return line[0] == '}' ? -1 : 0;
}

// Evaluates a condition or statement text; an error leaves CommandError set.
uint32_t EvaluateText(const std::string& text) {
  if (text.empty()) {
    CommandError = 1;
    return 0;
  }
  // In command-argument mode, as every argument; the whole text must be one expression.
  const char* stop = text.c_str();
  uint32_t value = EvaluateAtCursor(&stop);
  if (!CommandError && *SkipSpaces(stop) != '\0') CommandError = 1;
  return value;
}

void EchoMacroLine(const char* line) {
  if (!MacroLineEcho) return;
  ConsolePutString(line);
}

// Copies the next body line of `frame` into InputLineBuffer with its parameters substituted.
bool NextMacroLine(BlockFrame* frame) {
  const char* p = frame->next_line;
  if (!p || *p == '\0') return false;
  size_t n = 0;
  const size_t limit = kCommandLineBufferSize - 1;
  auto put = [&](char c) {
    if (n < limit) InputLineBuffer[n++] = c;
  };
  while (*p && *p != '\r') {
    // A '%' that ends the line stays a '%': the carriage return behind it ends the line.
    if (*p == '%' && p[1] && p[1] != '\r') {
      char c = p[1];
      p += 2;
      if (c >= '0' && c <= '9') {
        const char* value = frame->parameter[c - '0'];
        if (value && *value) {
          size_t length = std::strlen(value);
          const char* from = value;
          if (value[0] == '[' && length >= 2) {
            ++from;
            length -= 2;
          }
          for (size_t i = 0; i < length; ++i) put(from[i]);
        }
      } else {
        put(c);
      }
      continue;
    }
    put(*p++);
  }
  InputLineBuffer[n] = '\0';
  frame->next_line = *p == '\r' ? p + 1 : p;
  return true;
}

bool FetchFromBuiltinQueue() {
  while (g_builtin_queue) {
    if (*g_builtin_queue == '\0') {
      g_builtin_queue = nullptr;
      ConsoleEcho = 1;
      HelpContext = 0;
      ConsolePutChar(static_cast<uint8_t>(PromptChar));
      return false;
    }
    const char* end = std::strchr(g_builtin_queue, '\r');
    size_t length = end ? static_cast<size_t>(end - g_builtin_queue) : std::strlen(g_builtin_queue);
    if (length >= kCommandLineBufferSize) length = kCommandLineBufferSize - 1;
    std::memcpy(InputLineBuffer, g_builtin_queue, length);
    InputLineBuffer[length] = '\0';
    g_builtin_queue = end ? end + 1 : g_builtin_queue + length;
    if (length > 0) return true;
  }
  return false;
}

// Reads a block body into the pool (`start` from BeginPoolText or a macro definition). The
// line that closed the body is left in InputLineBuffer.
void ReadBlockBody(bool into_definition) {
  BlockRead = 1;
  int level = 1;
  for (;;) {
    ConsolePutString("\n?");
    if (!FetchInputLine()) {
      BlockRead = 0;
      AbortWithError(kErrorMacroNotClosed);
    }
    SplitArguments();
    std::string line = ArgumentTable.argument[0];
    for (int i = 1; i < ArgumentTable.count; ++i) {
      line += ',';
      line += ArgumentTable.argument[i];
    }
    level += NestingEffect(line.c_str());
    if (level == 0) break;
    MacroStoreResult r =
        into_definition ? AppendMacroBodyLine(line.c_str()) : AppendPoolTextLine(line.c_str());
    if (r != MacroStoreResult::kOk) {
      BlockRead = 0;
      AbortWithError(kErrorMacroBufferFull);
    }
  }
  BlockRead = 0;
}

// Reads a block body into a temporary pool text and returns it.
const char* ReadTemporaryBody(uint32_t& start) {
  start = BeginPoolText();
  if (start < g_block_text_floor) g_block_text_floor = start;
  ReadBlockBody(false);
  return FinishPoolText(start);
}

void ReleaseTemporaryBody(uint32_t start) {
  ReleasePoolText(start);
  if (start == g_block_text_floor) g_block_text_floor = ~0u;
}

// Runs a body in a frame of its own; parameters as given.
void RunBodyWithParameters(const char* body, const char* const* parameters, int count) {
  BlockFrame frame;
  for (int i = 0; i < count && i < kParameterCount; ++i) frame.parameter[i] = parameters[i];
  frame.next_line = body;
  BlockFrame* previous = CurrentBlockFrame;
  CurrentBlockFrame = &frame;
  RunBlock();
  CurrentBlockFrame = previous;
}

// --- Block commands ---

std::string ArgumentText(int i) {
  if (i >= ArgumentTable.count && !(i == 0 && ArgumentTable.argument[0])) return {};
  return Trimmed(ArgumentTable.argument[i]);
}

int ArgumentCount() {
  // Argument 0 (the text after the keyword) counts only when it is not empty.
  int count = ArgumentTable.count;
  if (count <= 1 && ArgumentText(0).empty()) return 0;
  return count < 1 ? 1 : count;
}

void EndLoopPass() {
  CommandError = 0;
  if (BreakFlag == 1) {
    // BREAK ended this loop; the enclosing body goes on.
  }
}

void WhileCommand() {
  if (ArgumentCount() != 1) {
    CommandError = 1;
    return;
  }
  std::string condition = ArgumentText(0);
  uint32_t start;
  const char* body = ReadTemporaryBody(start);
  for (;;) {
    uint32_t value = EvaluateText(condition);
    if (CommandError || value == 0 || BreakFlag) break;
    RunBodyWithParameters(body, nullptr, 0);
    if (BreakFlag) break;
    EndLoopPass();
  }
  if (BreakFlag == 1) BreakFlag = 0;
  CommandError = 0;
  ReleaseTemporaryBody(start);
}

void ForCommand() {
  int count = ArgumentCount();
  std::string condition = count >= 2 ? Unbracketed(ArgumentTable.argument[1]) : std::string();
  if (count > 3 || condition.empty()) {
    CommandError = 1;
    return;
  }
  std::string init = Unbracketed(ArgumentTable.argument[0]);
  std::string step = count >= 3 ? Unbracketed(ArgumentTable.argument[2]) : std::string();
  uint32_t start;
  const char* body = ReadTemporaryBody(start);
  if (!init.empty()) EvaluateText(init);
  while (!CommandError) {
    uint32_t value = EvaluateText(condition);
    if (CommandError || value == 0 || BreakFlag) break;
    RunBodyWithParameters(body, nullptr, 0);
    if (BreakFlag) break;
    EndLoopPass();
    if (!step.empty()) EvaluateText(step);
  }
  if (BreakFlag == 1) BreakFlag = 0;
  CommandError = 0;
  ReleaseTemporaryBody(start);
}

void DoCommand() {
  if (ArgumentCount() != 0) {
    CommandError = 1;
    return;
  }
  uint32_t start;
  const char* body = ReadTemporaryBody(start);
  const char* closing = SkipBlanksIn(InputLineBuffer);
  const char* condition_text = MatchPrefix("}WHILE", closing);
  if (!condition_text) {
    ReleaseTemporaryBody(start);
    CommandError = 1;
    return;
  }
  std::string condition = Trimmed(condition_text);
  for (;;) {
    RunBodyWithParameters(body, nullptr, 0);
    if (BreakFlag) break;
    EndLoopPass();
    uint32_t value = EvaluateText(condition);
    if (CommandError || value == 0) break;
  }
  if (BreakFlag == 1) BreakFlag = 0;
  CommandError = 0;
  ReleaseTemporaryBody(start);
}

void RepeatCommand() {
  int count = ArgumentCount();
  if (count < 1) {
    CommandError = 1;
    return;
  }
  // The arguments are kept: the body's commands reuse the argument pool.
  std::string values[kMaxArguments];
  for (int i = 0; i < count; ++i) values[i] = Trimmed(ArgumentTable.argument[i]);
  uint32_t start;
  const char* body = ReadTemporaryBody(start);
  for (int pass = 0; pass < count; ++pass) {
    const char* parameters[kParameterCount] = {};
    parameters[0] = values[pass].c_str();
    for (int i = 1; i < kParameterCount && i < count; ++i) parameters[i] = values[i].c_str();
    RunBodyWithParameters(body, parameters, kParameterCount);
    if (BreakFlag) break;
    EndLoopPass();
  }
  if (BreakFlag == 1) BreakFlag = 0;
  CommandError = 0;
  ReleaseTemporaryBody(start);
}

// Skips lines of an IF chain. With `seek_branch`, stops at the first true }ELSEIF{, at }ELSE{ or
// at the closing "}"; otherwise skips to the closing "}".
void SkipIfLines(bool seek_branch) {
  int level = 1;
  for (;;) {
    // Skipped lines are read as block lines: each on a line of its own behind the '?' prompt.
    BlockRead = 1;
    ConsolePutString("\n?");
    if (!FetchInputLine()) {
      BlockRead = 0;
      AbortWithError(kErrorMacroNotClosed);
    }
    BlockRead = 0;
    const char* line = SkipBlanksIn(InputLineBuffer);
    if (level == 1) {
      if (seek_branch) {
        if (const char* c = MatchPrefix("}ELSEIF{", line)) {
          uint32_t value = EvaluateText(Trimmed(c));
          if (CommandError) AbortWithError(kErrorCommand);
          if (value) return;
          continue;
        }
        if (MatchPrefix("}ELSE{", line)) return;
      }
      if (std::strcmp(Trimmed(line).c_str(), "}") == 0) {
        if (IfDepth > 0) --IfDepth;
        ActiveIfDepth = IfDepth;
        return;
      }
    }
    level += NestingEffect(line);
    if (level <= 0) level = 1;
  }
}

void IfCommand() {
  uint32_t value = EvaluateText(ArgumentText(0));
  if (CommandError) return;
  if (IfDepth >= kMaxIfDepth) AbortWithError(kErrorIfTooDeep);
  ++IfDepth;
  ActiveIfDepth = IfDepth;
  if (!value) SkipIfLines(true);
}

// }ELSE{ or }ELSEIF{ reached while running a true branch: the rest of the chain is skipped.
void ElseCommand() {
  if (IfDepth == 0) {
    CommandError = 1;
    return;
  }
  SkipIfLines(false);
}

// --- Macro commands ---

void KillCommand() {
  if (MacroDepth > 0) AbortWithError(kErrorMacroDeletedInMacro);
  std::string name = ArgumentText(0);
  if (name.empty()) {
    PrintMessage(kErrorBadCommandFormat);
    return;
  }
  if (name == "*" || (name[0] == '*' && (name[1] == ' ' || name[1] == '\t'))) {
    ClearMacroTable();
    QueueBuiltinKeywords();
    AbortToRetmain();
  }
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int index = FindMacroExact(name.c_str());
  if (index < 0 || IsBuiltinBody(MacroEntryBody(index))) {
    ConsolePutChar('\n');
    ConsolePutString(name.c_str());
    PrintMessage(kMessageNotDefined);
    return;
  }
  DeleteMacroEntry(index);
}

// The file is written through a replacement: a failed write leaves an earlier file of that
// name as it was.
void WriteMacroFile(const std::string& file_name) {
  FileAccessHook(1);
  int32_t handle = CreateReplacementFile(file_name.c_str());
  if (handle < 0) AbortWithError(kErrorCannotCreateFile);
  std::string text = "* loading " + file_name + "\nnlist\n";
  for (int i = MacroEntryCount() - 1; i >= 0; --i) {
    const char* body = MacroEntryBody(i);
    if (IsBuiltinBody(body)) continue;
    text += '{';
    text += MacroEntryName(i);
    text += '\n';
    text += body;
    text += "}\n";
  }
  text += "list\n* load end\n";
  bool ok = WriteFileBytes(handle, text.data(), static_cast<uint32_t>(text.size())) ==
            static_cast<int32_t>(text.size());
  if (!ok) DiscardFile(handle);
  if (!ok || CloseFile(handle) != 0) AbortWithError(kErrorDiskFull);
}

void MacroListCommand() {
  std::string argument = ArgumentText(0);
  for (char& c : argument) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!argument.empty() && argument[0] == '>') {
    std::string file_name = Trimmed(argument.c_str() + 1);
    if (file_name.empty()) AbortWithError(kErrorBadCommandFormat);
    WriteMacroFile(file_name);
    return;
  }
  BeginListing();
  if (argument.empty()) {
    for (int i = MacroEntryCount() - 1; i >= 0; --i) {
      if (IsBuiltinBody(MacroEntryBody(i))) continue;
      if (NextListingLine()) return;
      ConsolePutString(MacroEntryName(i));
    }
    return;
  }
  int index = FindMacroExact(argument.c_str());
  if (index < 0 || IsBuiltinBody(MacroEntryBody(index))) {
    ConsolePutChar('\n');
    ConsolePutString(argument.c_str());
    PrintMessage(kMessageNotDefined);
    return;
  }
  const char* p = MacroEntryBody(index);
  while (*p) {
    if (NextListingLine()) return;
    const char* end = std::strchr(p, '\r');
    size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    for (size_t i = 0; i < length; ++i) ConsolePutChar(static_cast<uint8_t>(p[i]));
    p += length;
    if (*p == '\r') ++p;
  }
}

void BreakCommand() {
  if (MacroDepth > 0) BreakFlag = 1;
}

// Replaces the escapes of a PRINTF format: \b \n \r \t, octal digits, and a backslash before
// any other character by that character.
std::string UnescapeFormat(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\' || i + 1 >= in.size()) {
      out += in[i];
      continue;
    }
    char c = in[++i];
    switch (c) {
      case 'b': out += '\b'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default:
        if (c >= '0' && c <= '7') {
          unsigned value = 0;
          while (i < in.size() && in[i] >= '0' && in[i] <= '7') value = value * 8 + (in[i++] - '0');
          --i;
          out += static_cast<char>(value & 0xFF);
        } else {
          out += c;
        }
    }
  }
  return out;
}

void PrintfCommand() {
  if (MacroLineEcho) ConsolePutChar('\n');
  std::string format = ArgumentText(0);
  if (format.size() >= 2 && format.front() == '\'' && format.back() == '\'')
    format = format.substr(1, format.size() - 2);
  else if (format.empty()) {
    CommandError = 1;
    return;
  }
  format = UnescapeFormat(format);
  uint32_t values[kParameterCount] = {};
  int count = 0;
  for (int i = 1; i < ArgumentTable.count && count < kParameterCount; ++i) {
    values[count++] = EvaluateText(Trimmed(ArgumentTable.argument[i]));
    if (CommandError) return;
  }
  ConsolePrintfMode(format.c_str(), values, count);
}

void WaitCommand() {
  std::string argument = ArgumentText(0);
  uint32_t tenths = kWaitForever;
  if (!argument.empty()) {
    CommandCursor = argument.c_str();
    tenths = ParseDecimalArg();
    if (CommandError) {
      CommandError = 0;
      return;
    }
  }
  if (tenths == 0) return;
  uint32_t start = TickCount();
  uint64_t duration = uint64_t{tenths} * 100u;
  while (TickCount() - start < duration) {
    // Any key ends the wait: a character, a key without one (an arrow), or a window command (a
    // scroll step), which stays in the hand-over until the prompt serves it.
    if (GetGuiEvent(kEngineWaitBusy)) {
      if (EngineKeyEvent.character == kEsc) {
        // ESC ends every running body, and the console comes back on (a macro may have
        // switched it off with NLIST).
        BreakFlag = 2;
        CloseMacroInputFile();
        ConsoleEcho = 1;
      }
      break;
    }
  }
  EngineKeyEvent.character = 0;
  EngineKeyEvent.key_code = 0;
}

void LocateCommand() {
  // x and y are arguments 0 and 1 of the split line, both decimal.
  if (ArgumentTable.count < 2) {
    CommandError = 1;
    return;
  }
  CommandCursor = ArgumentTable.argument[0];
  uint32_t x = ParseDecimalArg();
  CommandCursor = ArgumentTable.argument[1];
  uint32_t y = ParseDecimalArg();
  if (CommandError) return;
  SelectConsoleRegion();
  uint32_t row = RegionTop + y;
  if (row >= RegionBottom) row = RegionBottom - 1;
  if (x >= TextColumns) x = TextColumns - 1u;
  SetConsoleCursor(static_cast<uint16_t>(x), static_cast<uint16_t>(row));
  g_locate_pending = true;
}

void HomeCommand() {
  SelectConsoleRegion();
  SetConsoleCursor(0, RegionTop);
}

void ClearScreenCommand() {
  SelectConsoleRegion();
  for (uint16_t row = RegionTop; row < RegionBottom; ++row) ClearToEndOfLine(0, row);
  HomeCommand();
}

// The file name of '>' and '>>': a relative name lies in the project directory.
std::string RedirectionName() {
  std::string name = ArgumentText(0);
  PrefixProjectDirectory(name);
  return name;
}

// Ends the redirection with its ^Z. A '>' file takes its old file's place only now; when it
// cannot (a write or the flush failed), the old file stays and the user is told.
void EndOutputRedirection() {
  if (!RedirectOutputFile) return;
  uint8_t end_mark = 0x1A;
  bool ok = WriteFileBytes(RedirectOutputFile, &end_mark, 1) == 1;
  ok = CloseFile(RedirectOutputFile) == 0 && ok;
  RedirectOutputFile = 0;
  g_redirect_after_lead = false;
  if (!ok) AbortWithError(kErrorDiskFull);
}

// '>': the output goes to a replacement of the file, which takes the old file's place when the
// redirection ends (or a command aborts), never after a failed write.
void RedirectCommand() {
  EndOutputRedirection();
  std::string name = RedirectionName();
  if (name.empty()) return;
  FileAccessHook(1);
  int32_t handle = CreateReplacementFile(name.c_str());
  if (handle < 0) AbortWithError(kErrorCannotCreateFile);
  RedirectOutputFile = handle;
  g_redirect_start = g_redirect_position = 0;
  g_redirect_after_lead = false;
}

void AppendRedirectCommand() {
  EndOutputRedirection();
  std::string name = RedirectionName();
  if (name.empty()) return;
  FileAccessHook(1);
  int32_t handle = OpenHostFile(name.c_str(), 2);
  if (handle < 0) {
    RedirectCommand();
    return;
  }
  int32_t end = SeekFile(handle, 0, 2);
  if (end > 0) {
    // Only the end mark of an earlier redirection is overwritten, never a real last byte.
    uint8_t last = 0;
    SeekFile(handle, end - 1, 0);
    if (ReadFileBytes(handle, &last, 1) == 1 && last == 0x1A) --end;
    SeekFile(handle, end, 0);
  }
  RedirectOutputFile = handle;
  g_redirect_start = g_redirect_position = end < 0 ? 0 : end;
  g_redirect_after_lead = false;
}

void InputFileCommand() {
  CloseMacroInputFile();
  // An input file is named as typed (relative to the current directory, where "init.mcr" is).
  std::string name = ArgumentText(0);
  FileAccessHook(0);
  int32_t handle = name.empty() ? -1 : OpenHostFile(name.c_str(), 0);
  if (handle < 0) {
    if (!g_builtin_queue) AbortWithError(kErrorNoSuchFile);
    return;
  }
  MacroInputFile = handle;
  // A macro file is the debugger's own: the target program's file service keeps off it.
  NoteOwnFile(name.c_str());
  g_input_previous = 0;
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  g_input_is_startup_file = lower == "init.mcr";
}

}  // namespace

// --- Entry points ---

void QueueBuiltinKeywords() {
  g_builtin_queue = BuiltinKeywordText().c_str();
  ConsoleEcho = 0;
  MacroLineEcho = 1;
}

void InstallMacroLanguage() { Shell.FetchInputLine = FetchInputLine; }

int FetchInputLine() {
  if (LastOutputChar == '?' && !BlockRead) ConsolePutChar(8);
  if (g_builtin_queue && FetchFromBuiltinQueue()) return 1;
  char* command = TakeBreakpointCommand();
  if (command) {
    CopyText(InputLineBuffer, sizeof InputLineBuffer, command);
    EchoMacroLine(InputLineBuffer);
    return 1;
  }
  if (MacroDepth > 0 && CurrentBlockFrame) {
    if (BreakFlag) return 0;
    char key = static_cast<char>(PeekKey());
    if (key == kEsc) {
      BreakFlag = 2;
      return 0;
    }
    if (key == kCtrlS) {
      while (!ReadKey()) {
      }
    }
    if (!NextMacroLine(CurrentBlockFrame)) return 0;
    if (!BlockRead && StartsWithNoCase(SkipBlanksIn(InputLineBuffer), "KEYIN")) {
      EditCommandLine(InputLineBuffer);
      return 1;
    }
    EchoMacroLine(InputLineBuffer);
    return 1;
  }
  if (BreakFlag == 2) {
    while (PeekKey()) {
    }
    BreakFlag = 0;
  }
  EditCommandLine(InputLineBuffer);
  return 1;
}

void DefineMacro(const char* line) {
  const char* p = SkipSpaces(line + 1);
  std::string name;
  while (*p && *p != ' ' && *p != '\t')
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
  if (name.empty()) {
    CommandError = 1;
    return;
  }
  switch (BeginMacroDefinition(name.c_str())) {
    case MacroStoreResult::kBuiltinName: AbortWithError(kErrorMacroNameIsCommand);
    case MacroStoreResult::kTableFull:
    case MacroStoreResult::kPoolFull: AbortWithError(kErrorMacroBufferFull);
    case MacroStoreResult::kOk: break;
  }
  ReadBlockBody(true);
  if (FinishMacroDefinition() != MacroStoreResult::kOk) AbortWithError(kErrorMacroBufferFull);
}

void CallMacro(const char* body) {
  BlockFrame frame;
  // The call's own copy of its argument texts: later commands reuse the argument pool.
  size_t used = 0;
  int count = ArgumentTable.count < 1 ? 1 : ArgumentTable.count;
  for (int i = 0; i < count && i < kParameterCount; ++i) {
    std::string value = Trimmed(ArgumentTable.argument[i] ? ArgumentTable.argument[i] : "");
    if (value.empty() || used + value.size() + 1 > sizeof frame.argument_copy) continue;
    std::memcpy(frame.argument_copy + used, value.c_str(), value.size() + 1);
    frame.parameter[i] = frame.argument_copy + used;
    used += value.size() + 1;
  }
  frame.next_line = body;
  BlockFrame* previous = CurrentBlockFrame;
  CurrentBlockFrame = &frame;
  RunBlock();
  CurrentBlockFrame = previous;
  if (BreakFlag != 2) BreakFlag = 0;
}

void RunBlock() {
  if (++MacroDepth >= kMaxMacroDepth) AbortWithError(kErrorMacroTooDeep);
  for (;;) {
    FinishBackgroundRunIfStopped();
    if (MacroLineEcho) {
      if (g_locate_pending) {
        g_locate_pending = false;
      } else {
        if (LastOutputChar != '\n') ConsolePutChar('\n');
        ConsolePutChar(static_cast<uint8_t>(PromptChar));
      }
    }
    if (!FetchInputLine()) break;
    ExecuteCommandLine();
  }
  --MacroDepth;
}

void EndIfBlock() {
  if (IfDepth == 0) {
    CommandError = 1;
    PrintErrorMessage(kErrorCommand);
    return;
  }
  --IfDepth;
  ActiveIfDepth = IfDepth;
}

void RunControlWord(uint8_t token) {
  switch (token) {
    case 0x82: WhileCommand(); break;
    case 0x83: DoCommand(); break;
    case 0x84: RepeatCommand(); break;
    case 0x85: IfCommand(); break;
    case 0x86:
    case 0x87: ElseCommand(); break;
    case 0x88: ForCommand(); break;
    case 0x89: KillCommand(); break;
    case 0x8A: MacroListCommand(); break;
    case 0x8B: BreakCommand(); break;
    case 0x8C:
      // The "." command reads its line from the cursor; a macro line has no cursor of its own
      // yet (only typed lines get one from ReadCommandLine).
      CopyText(CommandLineBuffer, sizeof CommandLineBuffer, InputLineBuffer);
      CommandCursor = CommandLineBuffer;
      SymbolDefinitionCommand();
      break;
    case 0x8F: WaitCommand(); break;
    case 0x92: MacroLineEcho = 0; break;
    case 0x93: MacroLineEcho = 1; break;
    case 0x95: PrintfCommand(); break;
    case 0x96: break;  // comment
    case 0x97: ConsoleEcho = 1; break;
    case 0x98: ConsoleEcho = 0; break;
    case 0x99: RingBell(); break;
    case 0x9A: HomeCommand(); break;
    case 0x9B: LocateCommand(); break;
    case 0x9C: ClearScreenCommand(); break;
    case 0x9D: AppendRedirectCommand(); break;
    case 0x9E: RedirectCommand(); break;
    case 0x9F: InputFileCommand(); break;
    default: CommandError = 1; break;
  }
}

void ResetCommandState() {
  AbandonMacroDefinition();
  if (g_block_text_floor != ~0u) {
    ReleasePoolText(g_block_text_floor);
    g_block_text_floor = ~0u;
  }
  BreakFlag = 0;
  IfDepth = 0;
  ActiveIfDepth = 0;
  MacroDepth = 0;
  BlockRead = 0;
  CurrentBlockFrame = nullptr;
  g_locate_pending = false;
  LineCapture.pointer = nullptr;
  LineCapture.count = 0;
  LastOutputChar = static_cast<uint8_t>(PromptChar);
}

void ResetMacroLanguage() {
  CloseMacroInputFile();
  CloseRedirectOutputFile();
  MacroLanguage = MacroLanguageState{};
  Listing = ListingState{};
}

