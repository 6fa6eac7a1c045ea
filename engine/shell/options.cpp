// The engine's command-line options.
//
// The option text is a blank-separated list of words. Option letters are matched in any case;
// values (file names, paths, extensions) keep the case they were typed in. Every malformed value
// is an error that stops the parse, and a value too long for its buffer is refused rather than
// cut into a different name.
#include "engine/shell/options.h"

#include <cctype>
#include <cstring>

#include "engine/host_services.h"
#include "engine/settings/settings.h"
#include "platform/text_encoding.h"

namespace {

constexpr size_t kMaxSourcePathFileBytes = 16383;

class OptionCursor {
 public:
  explicit OptionCursor(const std::string& text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek(size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  char PeekUpper(size_t ahead = 0) const {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(Peek(ahead))));
  }
  void Advance(size_t n = 1) { pos_ += n; }
  size_t pos() const { return pos_; }

  static bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }
  bool AtWordEnd() const { return AtEnd() || IsBlank(Peek()); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++pos_;
  }

  // Matches `word` (upper case) in any case and steps over it.
  bool Match(const char* word) {
    size_t n = std::strlen(word);
    for (size_t i = 0; i < n; ++i)
      if (PeekUpper(i) != word[i]) return false;
    pos_ += n;
    return true;
  }

  // Reads a decimal number; false when there are no digits or it overflows `limit`.
  bool ReadDecimal(unsigned long& value, unsigned long limit = 0xFFFFFFFFul) {
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) return false;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) {
      value = value * 10 + static_cast<unsigned long>(Peek() - '0');
      if (value > limit) return false;
      ++pos_;
    }
    return true;
  }

  // Reads the characters up to the next blank.
  std::string ReadWord() {
    size_t start = pos_;
    while (!AtWordEnd()) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Reads a text directly at the cursor: a quoted text (blanks allowed, quotes removed) or a
  // word. False for an unclosed quote.
  bool ReadTextOrQuoted(std::string& out) {
    if (Peek() == '"') {
      size_t close = text_.find('"', pos_ + 1);
      if (close == std::string::npos) return false;
      out = text_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      return true;
    }
    out = ReadWord();
    return true;
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

bool ReadLineSpeed(OptionCursor& c) {
  unsigned long speed = 0;
  if (!c.ReadDecimal(speed)) return false;
  int baud = LineSpeedToLinkBaud(speed);
  if (baud < 0) return false;
  LinkBaud = static_cast<uint16_t>(baud);
  return true;
}

// -B n[,m[,...]] and -G n[,m]: symbol area n*64 bytes, macro area m*64 (x 16 bytes).
bool ReadAreaSizes(OptionCursor& c) {
  c.SkipBlanks();
  int index = 0;
  for (;;) {
    char ch = c.Peek();
    if (ch == '\0' || OptionCursor::IsBlank(ch) || ch == '-') return true;
    unsigned long value = 0;
    bool present = false;
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      if (!c.ReadDecimal(value, 0xFFFFFFFFul / 64)) return false;
      present = true;
    }
    if (present && index == 0)
      SymbolAreaSize = value == 0 ? 2048 : static_cast<uint32_t>(value * 64);
    if (present && index == 1) {
      MacroAreaSize = static_cast<uint32_t>(value * 64);
      if (MacroAreaSize < 192) MacroAreaSize = 192;
    }
    ch = c.Peek();
    if (ch == ',' || ch == ';') {
      c.Advance();
      ++index;
      continue;
    }
    return c.AtWordEnd();
  }
}

bool ReadComOption(OptionCursor& c) {
  c.SkipBlanks();
  if (c.PeekUpper() == 'D') c.Advance();
  char digit = c.Peek();
  if (digit < '1' || digit > '8') return false;
  LinkPort = static_cast<uint16_t>(digit - '0');
  c.Advance();
  // Without a line speed the port digit must end the word: "-COM2X" is no port option.
  bool word_ended = c.AtWordEnd();
  c.SkipBlanks();
  if (c.Peek() != ':') return word_ended;
  c.Advance();
  c.SkipBlanks();
  return ReadLineSpeed(c) && c.AtWordEnd();
}

bool ReadIsaOption(OptionCursor& c) {
  c.SkipBlanks();
  if (c.Peek() != ':') return false;
  c.Advance();
  c.SkipBlanks();
  unsigned value = 0;
  for (int i = 0; i < 3; ++i) {
    char d = c.Peek();
    if (d < '0' || d > '9') return false;
    value = value * 16 + static_cast<unsigned>(d - '0');
    c.Advance();
  }
  LinkPort = 9;
  LinkBaud = static_cast<uint16_t>(value);
  return c.AtWordEnd();
}

// -KEY [file] and -LOG [file]: the two share one file name; the later option wins.
bool ReadKeyFileOption(OptionCursor& c, bool record) {
  KeyRecordOption = record ? 1 : 0;
  KeyReplayOption = record ? 0 : 1;
  c.SkipBlanks();
  if (c.AtEnd() || c.Peek() == '-') return true;
  std::string name = c.ReadWord();
  if (name.size() >= kKeyFileNameSize) return false;
  std::strcpy(KeyFileName, name.c_str());
  return true;
}

bool ReadSourcePathOption(OptionCursor& c, std::string& source_path) {
  if (c.PeekUpper() != 'D') return false;
  c.Advance();
  if (c.Peek() == '$') {
    c.Advance();
    std::string name;
    if (!c.ReadTextOrQuoted(name) || name.empty()) return false;
    int32_t handle = OpenHostFile(name.c_str(), 0);
    if (handle < 0) return false;
    std::string text(kMaxSourcePathFileBytes, '\0');
    int32_t n = ReadFileBytes(handle, text.data(), kMaxSourcePathFileBytes);
    CloseFile(handle);
    if (n <= 0) return false;
    text.resize(static_cast<size_t>(n));
    source_path = text;
    return c.AtWordEnd();
  }
  std::string text;
  if (!c.ReadTextOrQuoted(text)) return false;
  if (text.size() >= kSourcePathTextSize) return false;
  source_path = text;
  return c.AtWordEnd();
}

bool ReadToolChainOption(OptionCursor& c) {
  if (c.AtWordEnd()) {
    CompilerKind = 16;
    return true;
  }
  char letter = c.PeekUpper();
  c.Advance();
  switch (letter) {
    case 'C':
      if (c.PeekUpper() == 'W') {
        c.Advance();
        CompilerKind = 5;
      } else {
        CompilerKind = 1;
      }
      FrameConvention = 3;
      break;
    case 'G':
      if (c.PeekUpper() == 'X') {
        c.Advance();
        StripModulePaths = 1;
      }
      CompilerKind = 4;
      FrameConvention = 3;
      break;
    case 'N':
      CompilerKind = 3;
      FrameConvention = 3;
      break;
    default: break;  // another tool-chain letter keeps the kind and the frame register
  }
  if (c.PeekUpper() == 'R') {
    c.Advance();
    unsigned long reg = 0;
    if (!c.ReadDecimal(reg, 31)) return false;
    FrameConvention = static_cast<uint16_t>(reg);
  }
  unsigned r = FrameConvention == 3 ? 29u : FrameConvention;
  FrameRegisterCode[0] = static_cast<uint16_t>(r * 2048 + 0x603);
  FrameRegisterCode[1] = static_cast<uint16_t>(r * 2048 + 3);
  return c.AtWordEnd();
}

// Parses one option; the cursor stands behind the '-'.
bool ParseOneOption(OptionCursor& c, std::string& source_path) {
  char letter = c.PeekUpper();
  c.Advance();
  switch (letter) {
    case 'B':
    case 'G':
      if (c.PeekUpper() == 'P' && c.PeekUpper(1) == 'S') {
        c.Advance(2);
        c.SkipBlanks();
        return ReadLineSpeed(c) && c.AtWordEnd();
      }
      return ReadAreaSizes(c);
    case 'C': return c.Match("OM") && ReadComOption(c);
    case 'E': {
      if (c.AtWordEnd()) return true;
      // Up to 8 characters of the word are kept, the rest is dropped; a double-byte character
      // is never split.
      std::string ext = c.ReadWord();
      constexpr size_t kMaxExtensionBytes = kSourceExtensionSize - 2;  // "." and the NUL
      size_t keep = 0;
      while (keep < ext.size() && keep < kMaxExtensionBytes) {
        bool pair = vplatform::IsCp932LeadByte(static_cast<unsigned char>(ext[keep])) &&
                    keep + 1 < ext.size();
        size_t length = pair ? 2 : 1;
        if (keep + length > kMaxExtensionBytes) break;
        keep += length;
      }
      DefaultSourceExtension[0] = '.';
      std::memcpy(DefaultSourceExtension + 1, ext.data(), keep);
      DefaultSourceExtension[keep + 1] = '\0';
      return true;
    }
    case 'I': return c.Match("SA") && ReadIsaOption(c);
    case 'J': JapaneseMessages = 1; return c.AtWordEnd();
    case 'K': return c.Match("EY") && ReadKeyFileOption(c, false);
    case 'L':
      if (c.Match("OG")) return ReadKeyFileOption(c, true);
      if (c.Match("PT")) {
        c.SkipBlanks();
        char d = c.Peek();
        if (d < '1' || d > '3') return false;
        c.Advance();
        LinkPort = 11;
        LinkBaud = static_cast<uint16_t>(d - '0');
        return c.AtWordEnd();
      }
      return false;
    case 'N': return c.AtWordEnd();
    case 'P':
      if (!c.Match("CI")) return false;
      LinkPort = 10;
      LinkBaud = 0;
      return c.AtWordEnd();
    case 'Q': SetupOnExitOption = 1; return c.AtWordEnd();
    case 'S': return ReadSourcePathOption(c, source_path);
    case 'T':
      if (c.Match("AB")) {
        c.SkipBlanks();
        unsigned long n = 0;
        if (!c.ReadDecimal(n)) return false;
        TabSize = static_cast<uint16_t>(n > 16 ? 16 : n);
        return c.AtWordEnd();
      }
      if (c.Match("SR")) return c.AtWordEnd();
      if (c.Match("RIMO")) {
        TrimoKeys = 1;
        return c.AtWordEnd();
      }
      return false;
    case 'X': return ReadToolChainOption(c);
    default: return false;
  }
}

}  // namespace

int LineSpeedToLinkBaud(unsigned long speed) {
  switch (speed) {
    case 0: return 96;
    case 1: return 192;
    case 2: return 384;
    case 3: return 1152;
    case 96:
    case 192:
    case 384:
    case 576:
    case 768:
    case 1152: return static_cast<int>(speed);
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 76800:
    case 115200: return static_cast<int>(speed / 100);
    default: return -1;
  }
}

EngineOptionResult ParseEngineOptions(const std::string& text, std::string& source_path) {
  OptionCursor c(text);
  for (;;) {
    c.SkipBlanks();
    if (c.AtEnd()) return {};
    size_t start = c.pos();
    if (c.Peek() != '-') {
      // The program to load: this word and everything after it.
      std::string rest = text.substr(start);
      while (!rest.empty() && OptionCursor::IsBlank(rest.back())) rest.pop_back();
      if (rest.size() >= kLoadNameBufferSize) return {false, start};
      std::strcpy(LoadNameBuffer, rest.c_str());
      AutoLoadProgram = 1;
      return {};
    }
    c.Advance();
    if (!ParseOneOption(c, source_path)) return {false, start};
  }
}

std::string IllegalOptionText(const std::string& text, size_t error_offset) {
  std::string rest = error_offset < text.size() ? text.substr(error_offset) : std::string();
  while (!rest.empty() && OptionCursor::IsBlank(rest.back())) rest.pop_back();
  std::string prefix = JapaneseMessages ? vplatform::Utf8ToCp932("不正なオプション指定 : ")
                                        : std::string("Illegal Option : ");
  return prefix + rest;
}
