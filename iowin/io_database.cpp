// Opening and closing the I/O register database, the definition file's name and bytes, typed
// numbers and the layout placeholder.
#include "iowin/io_database.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/argument_lexer.h"
#include "engine/host_os/host_os_services.h"
#include "engine/settings/shared_buffers.h"
#include "iowin/defs/io_preprocessor.h"
#include "iowin/io_guard.h"
#include "target/access/config_file.h"


namespace {

// The file is read in pieces of this size, and the limit is checked before each piece is appended.
// A file of exactly 4 MB passes as 256 full pieces; one byte more makes it kTooLarge.
constexpr uint32_t kReadPiece = 16384;

char g_layout_text[kIoLayoutTextChars + 1] = "12345678";

enum class FileRead { kDone, kCannotOpen, kTooLarge };

// The whole definition file into `bytes`.
FileRead ReadDefinitionFile(const char* path, std::vector<uint8_t>* bytes) {
  const int32_t handle = OpenHostFile(path, 0);
  if (handle <= 0) return FileRead::kCannotOpen;
  FileRead result = FileRead::kDone;
  std::vector<uint8_t> piece(kReadPiece);
  for (;;) {
    const int32_t got = ReadFileBytes(handle, piece.data(), kReadPiece);
    // A read error counts as a file that cannot be opened. The pieces already in `bytes` stay
    // there, so the caller must go by the result and not by the vector.
    if (got < 0) {
      result = FileRead::kCannotOpen;
      break;
    }
    if (got == 0) break;
    if (bytes->size() + static_cast<uint32_t>(got) > kIoDefinitionFileLimit) {
      result = FileRead::kTooLarge;
      break;
    }
    bytes->insert(bytes->end(), piece.begin(), piece.begin() + got);
  }
  CloseFile(handle);
  return result;
}

uint16_t PreprocessorError(int result) {
  switch (result) {
    case kIoPreprocessSymbolAreaFull: return kIoErrorNoMemory;
    case kIoPreprocessLineTooLong: return kIoErrorStringTooLong;
    default: return kIoErrorSyntax;  // conditionals nested too deep
  }
}

uint16_t OpenUnguarded() {
  // The reset comes first because SetIoError keeps the first error: one left from the last open
  // would hide whatever goes wrong in this one.
  ResetIoDatabase();
  ClearIoPreprocessedText();
  char path[kProgramDirectorySize + sizeof kIoDefinitionFileName];
  // snprintf returns the length the whole path needs, so n at or above the buffer size means a cut
  // path. Such a path is never opened and ends as kIoErrorNoFile.
  const int n = std::snprintf(path, sizeof path, "%s%s", ProgramDirectory, IoDefinitionFileName());
  std::vector<uint8_t> bytes;
  // Wherever the program's folder is, a target program's file service may not touch the file.
  if (n > 0 && static_cast<size_t>(n) < sizeof path) NoteOwnFile(path);
  const FileRead read = n > 0 && static_cast<size_t>(n) < sizeof path
                            ? ReadDefinitionFile(path, &bytes)
                            : FileRead::kCannotOpen;
  if (read != FileRead::kDone) {
    SetIoError(read == FileRead::kTooLarge ? kIoErrorNoMemory : kIoErrorNoFile, 0, 0);
    return 0;
  }
  PreprocessIoFile(bytes);
  // Both symbols must be defined before RunIoPreprocessor evaluates the conditionals. An
  // EnvironmentId of 7 gives "CPUID_0007 1".
  DefineIoSymbolText("Z850UZO1 1");
  char cpu[32];
  std::snprintf(cpu, sizeof cpu, "CPUID_%04u 1", static_cast<unsigned>(EnvironmentId));
  DefineIoSymbolText(cpu);
  std::string text;
  const int result = RunIoPreprocessor(&text);
  if (result != kIoPreprocessDone) {
    SetIoError(PreprocessorError(result), 0, IoPreprocessor.line);
    return 0;
  }
  // The parser is handed only the I/O base, so the text has to be in the store before it runs.
  SetIoPreprocessedText(std::move(text));
  if (ParseIoDefinitionFile(ConfigBasePio) != 0) return 0;
  return CountIoLines();
}

}  // namespace

const char* IoDefinitionFileName() { return kIoDefinitionFileName; }

uint16_t OpenIoDatabase() {
  uint16_t count = 0;
  // An engine abort ends the work inside the guard, and count is then still 0, the result for a
  // failed open.
  RunIoGuarded([&] { count = OpenUnguarded(); });
  return count;
}

void CloseIoDatabase() { ClearIoPreprocessedText(); }

int EvaluateIoNumber(const char* text, int radix, uint32_t* value) {
  // The scan stops after 101 characters: 100 are accepted, 101 are refused before anything reaches
  // the command buffer.
  if (::strnlen(text, kIoNumberTextLimit + 1) > kIoNumberTextLimit) return 1;
  int status = 1;
  RunIoGuarded([&] {
    CopyText(CommandLineBuffer, sizeof CommandLineBuffer, text);
    CommandCursor = CommandLineBuffer;
    const uint32_t number = radix == 16 ? ParseValueArg() : ParseDecimalArg();
    // The guard set CommandError to 0 before the work, so a nonzero value comes from this parse.
    // An abort skips these lines, which leaves status at 1 and *value untouched.
    if (CommandError == 0) {
      *value = number;
      status = 0;
    }
  });
  return status;
}

int ReadIoLayoutText(uint16_t element, char* buffer, size_t size) {
  if (size > 0) CopyText(buffer, size, g_layout_text);
  return 0;
}

int WriteIoLayoutText(uint16_t element, const char* text) {
  CopyText(g_layout_text, sizeof g_layout_text, text);
  return 0;
}
