// The board configuration file reader.
#include "target/access/config_file.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/host_services.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "platform/text_encoding.h"
#include "target/access/target_access.h"
#include "target/link/driver_api.h"
#include "target/memory_map.h"

uint32_t ConfigInitPc = 0;
uint32_t ConfigInitPcPresent = 0;
uint32_t ConfigInitSp = 0;
uint32_t ConfigInitSpPresent = 0;
uint32_t ConfigBasePio = 0;
uint32_t ConfigBasePioPresent = 0;
uint16_t EnvironmentId = 0;
uint8_t EnvironmentBlock[kEnvironmentBlockSize] = {};

namespace {

constexpr uint8_t kEndMark = 0x1A;

// The keys, compared in this order as case-insensitive prefixes.
constexpr const char* kConfigKeys[] = {"MAP", "INIT_PC", "INIT_SP", "BASE_PIO", "FLASH_MEM"};
constexpr int kConfigKeyCount = sizeof kConfigKeys / sizeof kConfigKeys[0];

// The start-up messages: {Japanese, English}, UTF-8 here.
constexpr const char* kStartupMessages[2][2] = {
    {"\n環境ファイル(ZVNZ850UZO1C.CFG)のフォーマットが異常です\nZVNZ850UZO1C.CFG:",
     "\nWrong configuration file(ZVNZ850UZO1C.CFG) format\nZVNZ850UZO1C.CFG:"},
    {"\n環境ファイル(ZVNZ850UZO1C.CFG)が見つかりません",
     "\nNot found Configuration file(ZVNZ850UZO1C.CFG)"},
};

// The file through one 1024-byte buffer. The reader compacts the unread rest to the front and
// refills the space behind it; at the end of the file it appends CR, LF and the end mark, so
// that every line, the last one included, ends with a CR.
class ConfigFileReader {
 public:
  static constexpr size_t kBufferSize = 1024;
  static constexpr size_t kEndReserve = 3;
  static_assert(kConfigMaxLineLength + 1 + kEndReserve == kBufferSize);

  explicit ConfigFileReader(int32_t file) : file_(file) {}

  // Finds the next line at the read position: its length up to (not including) its CR, LF or
  // end mark. False when the line does not fit into the buffer.
  bool FindLine(size_t* length) {
    for (;;) {
      for (size_t i = pos_; i < end_; ++i) {
        uint8_t c = buffer_[i];
        if (c == '\r' || c == '\n' || c == kEndMark) {
          *length = i - pos_;
          return true;
        }
      }
      if (ended_ || (pos_ == 0 && end_ >= kBufferSize - kEndReserve)) {
        *length = end_ - pos_;
        return false;
      }
      Refill();
    }
  }

  const uint8_t* At() const { return buffer_ + pos_; }

  // Steps over the line and its end (CR, CR LF or LF). False at the end mark.
  bool NextLine(size_t length) {
    pos_ += length;
    if (pos_ >= end_ && !Refill()) return false;
    uint8_t c = buffer_[pos_];
    if (c == kEndMark) return false;
    ++pos_;
    if (c == '\r') {
      if (pos_ >= end_) Refill();
      if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
    }
    return true;
  }

  // An over-long line: drops bytes up to its end. False when the file ended.
  bool SkipLongLine() {
    for (;;) {
      for (; pos_ < end_; ++pos_) {
        uint8_t c = buffer_[pos_];
        if (c == '\r' || c == '\n' || c == kEndMark) return NextLine(0);
      }
      if (!Refill()) return false;
    }
  }

 private:
  // Moves the unread rest to the front and reads behind it; false when nothing is left.
  bool Refill() {
    if (pos_ > 0) {
      std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    if (!ended_) {
      size_t room = kBufferSize - kEndReserve - end_;
      int32_t n = room > 0 ? ReadFileBytes(file_, buffer_ + end_, static_cast<uint32_t>(room)) : 0;
      if (n < 0) n = 0;
      end_ += static_cast<size_t>(n);
      if (static_cast<size_t>(n) < room) {
        buffer_[end_++] = '\r';
        buffer_[end_++] = '\n';
        buffer_[end_++] = kEndMark;
        ended_ = true;
      }
    }
    return pos_ < end_;
  }

  int32_t file_;
  uint8_t buffer_[kBufferSize] = {};
  size_t pos_ = 0;
  size_t end_ = 0;
  bool ended_ = false;
};

// Space, tab and the full-width space 0x81 0x40.
size_t SkipConfigBlanks(const uint8_t* line, size_t length, size_t i) {
  while (i < length) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
    } else if (line[i] == 0x81 && i + 1 < length && line[i + 1] == 0x40) {
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

int MatchConfigKey(const uint8_t* text, size_t length, size_t* key_length) {
  for (int k = 0; k < kConfigKeyCount; ++k) {
    size_t n = std::strlen(kConfigKeys[k]);
    if (n > length) continue;
    size_t i = 0;
    while (i < n && std::toupper(text[i]) == kConfigKeys[k][i]) ++i;
    if (i == n) {
      *key_length = n;
      return k;
    }
  }
  return -1;
}

void ResetConfiguration() {
  ResetMemoryMap();
  ConfigInitPc = ConfigInitPcPresent = 0;
  ConfigInitSp = ConfigInitSpPresent = 0;
  ConfigBasePio = ConfigBasePioPresent = 0;
}

// Evaluates the next value as a command argument; false (CommandError set) when it fails.
bool EvaluateConfigValue(uint32_t* value) {
  *value = ParseValueArg();
  return CommandError == 0;
}

void ReportBadLine(const uint8_t* line, size_t length) {
  size_t n = length < kCommandLineBufferSize - 1 ? length : kCommandLineBufferSize - 1;
  std::memcpy(CommandLineBuffer, line, n);
  CommandLineBuffer[n] = '\0';
  ShowStartupMessage(0);
}

}  // namespace

void ShowStartupMessage(int n) {
  std::string text = vplatform::Utf8ToCp932(kStartupMessages[n][JapaneseMessages ? 0 : 1]);
  ExitRequest = 1;
  if (n == 0) text += CommandLineBuffer;
  ShowErrorBox(kErrorBoxText, text.c_str());
}

void ApplyConfigKey(int index, const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  char value_text[kConfigMaxLineLength + 1];
  size_t n = 0;
  while (p[n] && static_cast<unsigned char>(p[n]) > ' ' && p[n] != ';' &&
         n < kConfigMaxLineLength) {
    value_text[n] = p[n];
    ++n;
  }
  value_text[n] = '\0';

  const char* saved_cursor = CommandCursor;
  CommandCursor = value_text;
  uint32_t value = 0;
  switch (index) {
    case 0: {
      uint32_t start = 0;
      uint32_t end = 0;
      if (!EvaluateConfigValue(&start) || *CommandCursor != ',') {
        CommandError = 1;
        break;
      }
      ++CommandCursor;
      if (!EvaluateConfigValue(&end) || *CommandCursor != '\0' || end < start ||
          MemoryMapCount >= kMemoryMapWords) {
        CommandError = 1;
        break;
      }
      MemoryMapTable[MemoryMapCount] = start;
      MemoryMapTable[MemoryMapCount + 1] = end;
      MemoryMapCount = static_cast<uint16_t>(MemoryMapCount + 2);
      if (MemoryMapCount < kMemoryMapWords - 1) {
        MemoryMapTable[MemoryMapCount] = 0;
        MemoryMapTable[MemoryMapCount + 1] = 0;
      }
      break;
    }
    case 1:
    case 2:
    case 3: {
      if (!EvaluateConfigValue(&value) || *CommandCursor != '\0') {
        CommandError = 1;
        break;
      }
      uint32_t* slots[3][2] = {{&ConfigInitPc, &ConfigInitPcPresent},
                               {&ConfigInitSp, &ConfigInitSpPresent},
                               {&ConfigBasePio, &ConfigBasePioPresent}};
      *slots[index - 1][0] = value;
      *slots[index - 1][1] = 1;
      break;
    }
    default:
      CommandError = 1;  // FLASH_MEM and anything else: not supported on this board
      break;
  }
  CommandCursor = saved_cursor;
}

int ReadConfigFile(int reinit) {
  TvxEnvHeader header{};
  ReportTvxError(TvxGetEnv(TvxHandle, &header, EnvironmentBlock));
  int32_t file = OpenHostFile(kConfigFileName, 0);
  if (file < 0) {
    ShowStartupMessage(1);
    return 0;
  }
  EnvironmentId = header.word[2];
  ResetConfiguration();

  ConfigFileReader reader(file);
  bool stopped = false;
  for (;;) {
    size_t length = 0;
    if (!reader.FindLine(&length) || length > kConfigMaxLineLength) {
      // Longer than the buffer: a format error, shown with the part that was read.
      ReportBadLine(reader.At(), length);
      if (!reinit) {
        stopped = true;
        break;
      }
      CommandError = 0;
      if (!reader.SkipLongLine()) break;
      continue;
    }
    const uint8_t* line = reader.At();
    size_t i = SkipConfigBlanks(line, length, 0);
    if (i == length && line[length] == kEndMark) break;
    bool bad = false;
    if (i < length && line[i] != ';') {
      size_t key_length = 0;
      int key = MatchConfigKey(line + i, length - i, &key_length);
      if (key < 0) {
        bad = true;
      } else {
        char rest[kConfigMaxLineLength + 1];
        size_t n = length - i - key_length;
        std::memcpy(rest, line + i + key_length, n);
        rest[n] = '\0';
        CommandError = 0;
        ApplyConfigKey(key, rest);
        bad = CommandError != 0;
      }
    }
    if (bad) {
      ReportBadLine(line, length);
      CommandError = 0;
      if (!reinit) {
        stopped = true;
        break;
      }
    }
    if (!reader.NextLine(length)) break;
  }
  CloseFile(file);
  if (!stopped) ReportTvxError(TvxSetEnv(TvxHandle, EnvironmentBlock));
  return 0;
}
