// The source line reader: the byte input over FileIoBuffer, positioning by the module's seek
// index, TAB expansion, and what each SourceLineMode does with the line.
//
// A line keeps at most 1023 characters after its TABs are expanded; the rest of it is dropped.
// The byte 0x1A always ends a file (the input is never in text mode), so does the end of the
// bytes. A file that cannot be found delivers empty lines up to its module's line limit + 9.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/host_os/host_os_services.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/text_routines.h"
#include "platform/text_encoding.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"

SourceReaderState SourceReader;

namespace {

constexpr uint8_t kEndOfFileByte = 0x1A;
constexpr size_t kMaxLineCharacters = kSourceLineTextSize - 1;

constexpr char kNoCp932Form[] = "\x81\xAC";  // the geta mark, for a character CP932 lacks
// Raw bytes a line keeps before its conversion and TAB expansion: a UTF-8 line of 1023 CP932
// characters takes at most three bytes for each.
constexpr size_t kRawLineBytes = 3 * kMaxLineCharacters;
char g_raw_line[kRawLineBytes];

// The seek index of the module being read: a file offset for every 20 lines. Found again by
// the module number at every use (a load may add modules, never moves them).
struct SeekIndexState {
  uint32_t module = 0xFFFFFFFF;  // 0xFFFFFFFF: no module describes the file
};
SeekIndexState g_seek;

// The slots live in the name pool, where items have no alignment: they are read and written
// byte-wise.
uint8_t* SeekSlots(uint32_t* count) {
  *count = 0;
  ModuleRecord* module = g_seek.module != 0xFFFFFFFF ? ModuleRecordByIndex(g_seek.module) : nullptr;
  if (!module || module->seek_index == kNoPoolHandle) return nullptr;
  uint8_t* data = PoolDataPointer(module->seek_index);
  if (!data) return nullptr;
  *count = std::min<uint32_t>(module->seek_slot_count, module->seek_slots_reserved);
  return data;
}

uint32_t SlotValue(const uint8_t* slots, uint32_t j) {
  uint32_t value;
  std::memcpy(&value, slots + 4 * j, 4);
  return value;
}

void SetSlotValue(uint8_t* slots, uint32_t j, uint32_t value) {
  std::memcpy(slots + 4 * j, &value, 4);
}

void CloseSourceHandle() {
  if (SourceReader.SourceFileHandle != 0) CloseFile(SourceReader.SourceFileHandle);
  SourceReader.SourceFileHandle = 0;
}

// The next byte of the file; 0x1A at its end. At the end, or at a 0x1A, the file is closed.
uint8_t ReadSourceByte() {
  SourceReaderState& r = SourceReader;
  if (r.end_of_file || r.SourceFileHandle == 0) return kEndOfFileByte;
  if (r.buffer_empty || r.read_position >= r.buffered) {
    if (!r.buffer_empty && r.buffered < kFileIoBufferSize) {
      r.end_of_file = 1;  // the last read ended the file
    } else {
      if (!r.buffer_empty) r.buffer_offset += static_cast<int32_t>(r.buffered);
      int32_t n = ReadFileBytes(r.SourceFileHandle, FileIoBuffer, kFileIoBufferSize);
      r.buffer_empty = false;
      r.read_position = 0;
      r.buffered = n > 0 ? static_cast<uint32_t>(n) : 0;
      if (n <= 0) r.end_of_file = 1;
    }
    if (r.end_of_file) {
      CloseSourceHandle();
      return kEndOfFileByte;
    }
  }
  // The buffered bytes, bounded by their count (a position past them reads as the end). The
  // reader takes every byte of every line it skips this way: no cursor is made per byte.
  const bool inside = r.read_position < r.buffered && r.buffered <= kFileIoBufferSize;
  const uint8_t c = inside ? FileIoBuffer[r.read_position] : kEndOfFileByte;
  r.read_position = inside ? r.read_position + 1 : r.buffered;
  if (c == kEndOfFileByte) {
    r.end_of_file = 1;
    CloseSourceHandle();
  }
  return c;
}

int32_t NextByteOffset() {
  const SourceReaderState& r = SourceReader;
  return r.buffer_empty ? r.buffer_offset : r.buffer_offset + static_cast<int32_t>(r.read_position);
}

// The end of the file was met: the line count is known.
void NoteEnd(uint16_t count) {
  SourceLineCount = count;
  LastSourceLine = count;
}

// The end of the file was met after `line_ends` line ends.
void NoteFileEnd(uint16_t line_ends) {
  SourceReader.end_known = true;
  SourceReader.lines_to_end = line_ends;
}

// Steps over the rest of the line at the file position, up to and over its line feed: false
// when the file ended first (closed as ReadSourceByte closes it at its end or its 0x1A). The
// buffered bytes are searched for the line feed and the 0x1A whole, not byte by byte.
bool SkipLine() {
  SourceReaderState& r = SourceReader;
  for (;;) {
    if (r.SourceFileHandle != 0 && !r.end_of_file && !r.buffer_empty &&
        r.read_position < r.buffered && r.buffered <= kFileIoBufferSize) {
      const uint8_t* from = FileIoBuffer + r.read_position;
      const size_t left = r.buffered - r.read_position;
      const void* lf = std::memchr(from, '\n', left);
      const size_t line = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - from) : left;
      const void* mark = std::memchr(from, kEndOfFileByte, line);
      if (mark) {
        r.read_position += static_cast<uint32_t>(static_cast<const uint8_t*>(mark) - from) + 1;
        r.end_of_file = 1;
        CloseSourceHandle();
        return false;
      }
      if (lf) {
        r.read_position += static_cast<uint32_t>(line) + 1;
        return true;
      }
      r.read_position = r.buffered;
    }
    // The buffer is used up (or there is none): the next byte refills it or ends the file.
    const uint8_t c = ReadSourceByte();
    if (c == kEndOfFileByte) return false;
    if (c == '\n') return true;
  }
}

// Brings the file position to 0-based line `e`: from the nearest seek slot below it (or from
// where the file stands when that is nearer), skipping lines and filling the seek slots met.
// False when the file ended first.
bool PositionAt(uint16_t e) {
  SourceReaderState& r = SourceReader;
  uint32_t slot_count = 0;
  uint8_t* slots = SeekSlots(&slot_count);
  uint32_t k = std::min<uint32_t>(r.line_limit, e) / kLinesPerSeekSlot;
  uint16_t line = 0;
  int32_t offset = 0;
  for (uint32_t j = std::min(k, slot_count); j-- > 0;) {
    if (SlotValue(slots, j) != 0) {
      line = static_cast<uint16_t>((j + 1) * kLinesPerSeekSlot);
      offset = static_cast<int32_t>(SlotValue(slots, j));
      break;
    }
  }
  if (!(r.current_line < e && r.current_line >= line)) {
    const bool buffered = r.SourceFileHandle != 0 && !r.buffer_empty && !r.end_of_file &&
                          offset >= r.buffer_offset &&
                          static_cast<uint32_t>(offset - r.buffer_offset) <= r.buffered;
    if (buffered) {
      // The line starts among the bytes in the buffer: the file is not read there again.
      r.read_position = static_cast<uint32_t>(offset - r.buffer_offset);
    } else {
      if (SeekFile(r.SourceFileHandle, offset, 0) < 0) {
        CloseSourceHandle();
        return false;
      }
      ResetByteInput();
      r.buffer_offset = offset;
    }
    r.current_line = line;
  }
  while (r.current_line < e) {
    if (!SkipLine()) {
      NoteFileEnd(r.current_line);
      NoteEnd(r.current_line);
      return false;
    }
    ++r.current_line;
    if (r.current_line % kLinesPerSeekSlot == 0 && r.current_line < r.line_limit) {
      uint32_t j = r.current_line / kLinesPerSeekSlot - 1;
      if (j < slot_count) SetSlotValue(slots, j, static_cast<uint32_t>(NextByteOffset()));
    }
  }
  return true;
}

// Whether the file just opened is UTF-8: well-formed UTF-8 with characters beyond ASCII (a
// CP932 text with Japanese in it practically never is). It is read once through FileIoBuffer,
// up to its end or its 0x1A, and then stands at its start again.
bool FileIsUtf8(int32_t handle) {
  vplatform::Utf8Checker checker;
  for (;;) {
    int32_t n = ReadFileBytes(handle, FileIoBuffer, kFileIoBufferSize);
    if (n <= 0) break;
    std::string_view bytes(reinterpret_cast<const char*>(FileIoBuffer), static_cast<size_t>(n));
    size_t end = bytes.find(static_cast<char>(kEndOfFileByte));
    checker.Feed(bytes.substr(0, end));
    if (end != std::string_view::npos || static_cast<uint32_t>(n) < kFileIoBufferSize) break;
  }
  return SeekFile(handle, 0, 0) >= 0 && checker.WellFormedBeyondAscii();
}

// Takes the bytes at the file position up to the next line end or 0x1A straight from the
// buffer, appending what still fits to the raw line (at `*raw_length`); `*any` is set when
// there was one. The byte that stops it (or the buffer's end) is left for ReadSourceByte.
void TakeBufferedText(size_t* raw_length, bool* any) {
  SourceReaderState& r = SourceReader;
  if (r.SourceFileHandle == 0 || r.end_of_file || r.buffer_empty || r.read_position >= r.buffered ||
      r.buffered > kFileIoBufferSize)
    return;
  const uint8_t* from = FileIoBuffer + r.read_position;
  size_t n = r.buffered - r.read_position;
  for (const uint8_t stop : {uint8_t{'\n'}, uint8_t{'\r'}, kEndOfFileByte}) {
    const void* at = std::memchr(from, stop, n);
    if (at) n = static_cast<size_t>(static_cast<const uint8_t*>(at) - from);
  }
  if (n == 0) return;
  *any = true;
  const size_t kept = std::min(n, kRawLineBytes - *raw_length);
  std::memcpy(g_raw_line + *raw_length, from, kept);
  *raw_length += kept;
  r.read_position += static_cast<uint32_t>(n);
}

// The text of the line at the file position: up to a CR or LF, converted to CP932 when the
// file is UTF-8, TABs expanded, at most 1023 characters kept. `ended` tells that 0x1A ended
// it; false when nothing at all was left.
bool ReadLineText(char* text, bool* ended) {
  size_t raw_length = 0;
  bool any = false;
  *ended = false;
  for (;;) {
    TakeBufferedText(&raw_length, &any);
    uint8_t c = ReadSourceByte();
    if (c == kEndOfFileByte) {
      *ended = true;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      // The rest up to the line feed is dropped.
      if (!SkipLine()) *ended = true;
      break;
    }
    if (raw_length < kRawLineBytes) g_raw_line[raw_length++] = static_cast<char>(c);
  }
  std::string_view raw(g_raw_line, raw_length);
  std::string converted;
  if (SourceReader.utf8_text) {
    // A character cut by the raw limit is dropped rather than marked.
    size_t whole = raw.size();
    if (whole == kRawLineBytes) {
      size_t start = whole;
      while (start > 0 && (static_cast<uint8_t>(raw[start - 1]) & 0xC0) == 0x80) --start;
      if (start > 0) {
        const uint8_t lead = static_cast<uint8_t>(raw[start - 1]);
        const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (whole - (start - 1) < need) whole = start - 1;
      }
    }
    converted = vplatform::Utf8ToCp932(raw.substr(0, whole), kNoCp932Form);
    raw = converted;
  }
  size_t length = 0;
  const uint16_t tab = std::min<uint16_t>(TabSize, 16);
  for (char c : raw) {
    if (length >= kMaxLineCharacters) break;
    if (c == '\t') {
      size_t stop = tab == 0 ? length + 1 : (length / tab + 1) * tab;
      while (length < stop && length < kMaxLineCharacters) text[length++] = ' ';
      continue;
    }
    text[length++] = c;
  }
  // A double-byte character cut by the limit is not kept half.
  if (length == kMaxLineCharacters) {
    size_t i = 0;
    while (i < length) i += IsShiftJisLeadByte(static_cast<uint8_t>(text[i])) ? 2 : 1;
    if (i > length) --length;
  }
  text[length] = '\0';
  return any;
}

void PrintPrefix(const char* file, uint32_t n) {
  if (CurrentRegion == kRegionTemporary && EngineActive) ConsolePutChar('\n');
  if (CodeViewMode == kCodeViewSource && SourceLineMode == kSourceLineKeep) {
    PrintLineNumber(n, kAttrHighlight);
    // The separator cell is written where the cursor stands, in the same attribute.
    int16_t saved = TextAttribute;
    TextAttribute = kAttrHighlight;
    ConsolePutChar('|');
    TextAttribute = saved;
    return;
  }
  if (EngineActive) ConsolePutChar(kEscapeByte);
  ConsolePutString(file);
  ConsolePutChar(':');
  PrintLineNumber(n, kAttrHighlight);
  ConsolePutChar(':');
}

}  // namespace

void ResetByteInput() {
  SourceReader.buffer_empty = true;
  SourceReader.read_position = 0;
  SourceReader.buffered = 0;
  SourceReader.end_of_file = 0;
}

void CloseReaderFiles() {
  CloseSourceHandle();
  // Another user of FileIoBuffer comes next: what it holds is no longer the file's.
  SourceReader.buffer_empty = true;
  SourceReader.buffered = 0;
}

void ForgetReaderPosition() { SourceReader.current_line = 0xFFFF; }

void PrintLineNumber(uint32_t number, uint8_t attribute) {
  int16_t saved = TextAttribute;
  TextAttribute = attribute;
  ConsolePrintf("%04d", number);
  TextAttribute = saved;
}

void BeginSourceCommandLine() { SourceLineMode = kSourceLinePrint; }

void ResetSourceFiles() {
  CloseSourceHandle();
  SourceReader = SourceReaderState{};
  g_seek = SeekIndexState{};
  ResetSourceFileCache();
  ResetSourceRing();
}

int GetSourceLine(const char* file, uint32_t n) {
  SourceReaderState& r = SourceReader;
  if (n == 0) n = 1;
  const uint16_t e = static_cast<uint16_t>(std::min<uint32_t>(n - 1, 0xFFFE));
  const uint16_t mode = SourceLineMode;
  const bool prints = mode == kSourceLinePrint || mode == kSourceLineKeep;
  // The name is mostly the very one the file was opened by: that is told first.
  const bool same_name =
      std::strcmp(file, r.open_name) == 0 || CompareTextIgnoringCase(file, r.open_name) == 0;
  bool show_empty = false;

  // 1. Open.
  if (!same_name || (r.SourceFileHandle == 0 && !r.file_not_found)) {
    if (r.SourceFileHandle == 0 && same_name && r.end_of_file && r.current_line == e) {
      if (!prints) return 0;
      show_empty = true;
    } else if (r.SourceFileHandle == 0 && same_name && !r.file_not_found && r.end_known &&
               e > r.lines_to_end) {
      // The file ended before this line when it was last read to its end: it is not opened
      // and read again to learn that (the rows after a file's end, a backward read from there).
      r.current_line = r.lines_to_end;
      r.end_of_file = 1;
      NoteEnd(r.lines_to_end);
      return 0;
    } else {
      if (!same_name) {
        r.utf8_known = false;
        r.end_known = false;
      }
      CopyText(r.open_name, sizeof r.open_name, file);
      const uint32_t saved_module = CurrentModuleIndex;
      const uint16_t saved_fallback = ModuleFallbackMatch;
      const ModuleRecord* module = FindModuleByFileName(file, 0);
      g_seek.module = module ? CurrentModuleIndex : 0xFFFFFFFF;
      r.line_limit =
          module ? static_cast<uint16_t>(module->seek_slot_count * kLinesPerSeekSlot) : 0;
      CurrentModuleIndex = saved_module;
      ModuleFallbackMatch = saved_fallback;
      SourceLineCount = kSourceLineCountUnknown;
      int32_t handle = std::strlen(file) < kSourcePathSize ? OpenSourceFile(file) : -1;
      // The ring follows the file: a missing file's empty lines never mix with another's text.
      if (!same_name && (mode == kSourceLineKeep || mode == kSourceLineLookOnly))
        ResetRingFile(file);
      if (handle < 0) {
        r.file_not_found = 1;
        r.line_limit = static_cast<uint16_t>(
            std::min<uint32_t>(r.line_limit + uint32_t{kMissingFileExtraLines}, 0xFFFF));
        if (mode == kSourceLineCopy) return 0;
      } else {
        r.SourceFileHandle = handle;
        r.file_not_found = 0;
        // The same file opened again after its end keeps its verdict instead of being read
        // through once more.
        if (!r.utf8_known) r.utf8_text = FileIsUtf8(handle) ? 1 : 0;
        r.utf8_known = true;
        ResetByteInput();
        r.buffer_offset = 0;
        r.current_line = 0;
      }
    }
  }

  // 2. Position.
  if (!show_empty) {
    if (r.file_not_found) {
      if (e >= r.line_limit) {
        r.end_of_file = 1;
        NoteEnd(r.line_limit);
        return 0;
      }
      show_empty = true;
    } else if (r.current_line != e) {
      if (!PositionAt(e)) return 0;
    }
  }

  // 3. Prefix.
  if (prints) PrintPrefix(file, n);

  // 4. Text.
  r.current_line = static_cast<uint16_t>(e + 1);
  char text[kSourceLineTextSize];
  text[0] = '\0';
  bool ended = false;
  bool delivered = true;
  if (!show_empty) {
    bool any = ReadLineText(text, &ended);
    if (ended) {
      NoteFileEnd(e);
      NoteEnd(any ? r.current_line : e);
    }
    delivered = any;
  } else {
    delivered = r.file_not_found != 0;
  }

  // 5. Delivery.
  if (mode == kSourceLineCopy || mode == kSourceLineLookOnly) {
    CopyText(CommandLineBuffer, sizeof CommandLineBuffer, text);
  } else {
    // The horizontal scroll is the code pane's source view's: listings elsewhere show lines
    // from their start.
    const bool scrolled = mode == kSourceLineKeep && CodeViewMode == kCodeViewSource;
    ConsolePutStringFrom(text, scrolled ? HorizontalScroll : 0);
    if (EngineActive) {
      if (ended) {
        ConsolePutChar(kEscapeByte);
        ConsolePutString("[EOF]");
      }
      ConsolePutChar(kResetByte);
    }
  }
  // 6. The ring.
  if (mode == kSourceLineKeep && delivered) AddRingSourceLine(n, text);
  return delivered ? 1 : 0;
}

bool SourceLineText(const char* file, uint32_t line, char* text, size_t size) {
  if (file == nullptr || text == nullptr || size == 0) return false;
  // The copy goes through CommandLineBuffer, which may hold the command being parsed (a line
  // reference looks for a function's definition line): it is given back as it was.
  char command[sizeof CommandLineBuffer];
  std::memcpy(command, CommandLineBuffer, sizeof command);
  const uint16_t saved = SourceLineMode;
  SourceLineMode = kSourceLineCopy;
  const bool delivered = GetSourceLine(file, line) != 0;
  SourceLineMode = saved;
  text[0] = '\0';
  if (delivered) CopyText(text, size, CommandLineBuffer);
  std::memcpy(CommandLineBuffer, command, sizeof command);
  return delivered;
}
