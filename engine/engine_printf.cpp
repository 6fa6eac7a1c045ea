// The engine's formatter (see engine_printf.h for the conversions it knows).
//
// Each conversion is built into a small text first (numbers by division from the right), then
// cut to the precision and padded to the width. Widths and precisions are cut to 32767, and an
// argument list that runs out reads as 0 or no text, so no format text can make the formatter
// read or write out of bounds.
#include "engine/engine_printf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

uint16_t PrintfMode = 0;
bool (*PrintfReadTargetByte)(uint32_t address, uint8_t* value) = nullptr;

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
constexpr char kNullText[] = "(null)";
constexpr size_t kNumberTextSize = 16;  // 11 octal digits of 32 bits and a sign fit

class ArgumentList {
 public:
  ArgumentList(const PrintfArg* args, size_t count) : args_(args), count_(args ? count : 0) {}
  PrintfArg Take() { return next_ < count_ ? args_[next_++] : PrintfArg(); }

 private:
  const PrintfArg* args_;
  size_t count_;
  size_t next_ = 0;
};

class Output {
 public:
  Output(PrintfSink sink, void* context) : sink_(sink), context_(context) {}
  void Put(uint8_t c) {
    sink_(c, context_);
    ++sent_;
  }
  void Repeat(uint8_t c, int times) {
    for (int i = 0; i < times; ++i) Put(c);
  }
  int sent() const { return sent_; }

 private:
  PrintfSink sink_;
  void* context_;
  int sent_ = 0;
};

// Decimal digits at p, stopping at the bound instead of overflowing.
int ReadCount(const char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    value = std::min(value * 10 + (*p - '0'), kPrintfMaxWidth);
    ++p;
  }
  return value;
}

// Digits of an unsigned value in the base, from the right; returns the text's start.
char* ConvertUnsigned(uint32_t value, uint32_t base, char* end) {
  char* p = end;
  do {
    *--p = kDigits[value % base];
    value /= base;
  } while (value != 0);
  return p;
}

// The bytes at a target address up to the first zero byte, at most `limit` of them.
std::string ReadTargetText(uint32_t address, int limit) {
  std::string text;
  if (PrintfReadTargetByte == nullptr) return text;
  for (int i = 0; i < limit; ++i) {
    uint8_t byte = 0;
    if (!PrintfReadTargetByte(address + static_cast<uint32_t>(i), &byte) || byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

void PutPadded(Output& out, const char* text, size_t length, int width, bool left, char pad) {
  int fill = width > static_cast<int>(length) ? width - static_cast<int>(length) : 0;
  if (!left) out.Repeat(static_cast<uint8_t>(pad), fill);
  for (size_t i = 0; i < length; ++i) out.Put(static_cast<uint8_t>(text[i]));
  if (left) out.Repeat(' ', fill);
}

struct BufferSink {
  char* buffer;
  size_t capacity;  // characters, without the NUL
  size_t stored;
};

void PutIntoBuffer(uint8_t c, void* context) {
  auto* sink = static_cast<BufferSink*>(context);
  if (sink->stored < sink->capacity) sink->buffer[sink->stored++] = static_cast<char>(c);
}

}  // namespace

int EngineFormat(PrintfSink sink, void* context, const char* format, const PrintfArg* args,
                 size_t count) {
  Output out(sink, context);
  if (format == nullptr) return 0;
  ArgumentList arguments(args, count);
  const char escape = PrintfMode != 0 ? '&' : '%';

  const char* p = format;
  while (*p != '\0') {
    if (*p != escape) {
      out.Put(static_cast<uint8_t>(*p++));
      continue;
    }
    ++p;

    bool left = false;
    char pad = ' ';
    if (*p == '-') {
      left = true;
      ++p;
    } else if (*p == '0') {
      pad = '0';  // and read again as the first width digit
    }

    int width = 0;
    bool width_from_argument = false;
    if (*p == '*') {
      auto value = static_cast<int32_t>(arguments.Take().word);
      width = std::clamp<int32_t>(value, 0, kPrintfMaxWidth);
      width_from_argument = true;
      ++p;
    } else {
      width = ReadCount(p);
    }

    // After a '*' width the conversion follows directly.
    int precision = kPrintfDefaultPrecision;
    if (!width_from_argument && *p == '.') {
      ++p;
      if (*p == '*') {
        auto value = static_cast<int32_t>(arguments.Take().word);
        precision = value < 0 ? kPrintfDefaultPrecision : std::min<int32_t>(value, kPrintfMaxWidth);
        ++p;
      } else {
        precision = ReadCount(p);
      }
    }
    if (*p == 'l') ++p;

    char conversion = *p;
    if (conversion == '\0') break;
    ++p;

    char number[kNumberTextSize];
    char* number_end = number + sizeof number;
    const char* text = nullptr;
    size_t length = 0;
    std::string target_text;

    switch (conversion) {
      case 'd': {
        uint32_t word = arguments.Take().word;
        bool negative = static_cast<int32_t>(word) < 0;
        char* start = ConvertUnsigned(negative ? 0u - word : word, 10, number_end);
        if (negative) *--start = '-';
        text = start;
        length = static_cast<size_t>(number_end - start);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint32_t base = conversion == 'u' ? 10 : conversion == 'o' ? 8 : 16;
        char* start = ConvertUnsigned(arguments.Take().word, base, number_end);
        text = start;
        length = static_cast<size_t>(number_end - start);
        break;
      }
      case 'c':
        number[0] = static_cast<char>(arguments.Take().word & 0xFF);
        text = number;
        length = 1;
        break;
      case 's': {
        PrintfArg argument = arguments.Take();
        if (PrintfMode != 0) {
          target_text = ReadTargetText(argument.word, precision);
          text = target_text.data();
          length = target_text.size();
        } else {
          text = argument.text != nullptr ? argument.text : kNullText;
          length = strnlen(text, static_cast<size_t>(precision));
        }
        break;
      }
      default: out.Put(static_cast<uint8_t>(conversion)); continue;
    }
    length = std::min(length, static_cast<size_t>(precision));
    PutPadded(out, text, length, width, left, pad);
  }
  return out.sent();
}

int EngineVsprintf(char* buffer, size_t size, const char* format, const PrintfArg* args,
                   size_t count) {
  if (buffer == nullptr || size == 0) return 0;
  BufferSink sink{buffer, size - 1, 0};
  EngineFormat(PutIntoBuffer, &sink, format, args, count);
  buffer[sink.stored] = '\0';
  return static_cast<int>(sink.stored);
}

int FormatPrintfCommand(PrintfSink sink, void* context, const char* format, const uint32_t* words,
                        size_t count) {
  std::vector<PrintfArg> args;
  args.reserve(count);
  for (size_t i = 0; i < count && words != nullptr; ++i) args.emplace_back(words[i]);
  // The mode is restored however the formatting ends (a failing target read may abort).
  struct ModeScope {
    uint16_t saved = PrintfMode;
    ModeScope() { PrintfMode = 1; }
    ~ModeScope() { PrintfMode = saved; }
  } mode;
  return EngineFormat(sink, context, format, args.data(), args.size());
}
