// The connection options (-BPS, -COM, -ISA, -LOG, -LPT, -PCI).
#include "target/access/port_options.h"

#include <cctype>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "target/link/driver_api.h"

namespace {

constexpr uint16_t kIsaPort = 9;
constexpr uint16_t kPciPort = 10;
constexpr uint16_t kLptPort = 11;

void SkipSpaces() {
  while (*CommandCursor == ' ' || *CommandCursor == '\t') ++CommandCursor;
}

bool ReadLineSpeed() {
  uint32_t value = ParseDecimalArg();
  uint16_t code = 0;
  if (CommandError || !LineSpeedCode(value, &code)) return false;
  LinkBaud = code;
  return true;
}

bool ParseComOption() {
  SkipSpaces();
  if (*CommandCursor == 'D') ++CommandCursor;
  char digit = *CommandCursor;
  if (digit < '1' || digit > '8') return false;
  LinkPort = static_cast<uint16_t>(digit - '0');
  ++CommandCursor;
  SkipSpaces();
  if (*CommandCursor != ':') return false;
  ++CommandCursor;
  return ReadLineSpeed();
}

// -ISA:xyz: the card's I/O base 0xXYZ, one decimal digit per nibble. Any other character (the
// end of the text among them) would make a base no card has, so it is refused like a missing
// colon.
bool ParseIsaOption() {
  SkipSpaces();
  if (*CommandCursor != ':') return false;
  ++CommandCursor;
  SkipSpaces();
  uint16_t base = 0;
  for (int i = 0; i < 3; ++i) {
    char c = CommandCursor[i];
    if (c < '0' || c > '9') return false;  // also stops at the end of the text
    base = static_cast<uint16_t>(base * 16 + (c - '0'));
  }
  CommandCursor += 3;
  LinkBaud = base;
  LinkPort = kIsaPort;
  return true;
}

bool ParseLptOption() {
  SkipSpaces();
  char digit = *CommandCursor;
  if (digit < '1' || digit > '3') return false;
  ++CommandCursor;
  LinkPort = kLptPort;
  LinkBaud = static_cast<uint16_t>(digit - '0');
  return true;
}

}  // namespace

bool LineSpeedCode(uint32_t value, uint16_t* code) {
  static constexpr uint16_t kShort[] = {96, 192, 384, 1152};
  static constexpr uint16_t kCodes[] = {96, 192, 384, 576, 768, 1152};
  if (value < 4) {
    *code = kShort[value];
    return true;
  }
  for (uint16_t c : kCodes) {
    if (value == c || value == c * 100u) {
      *code = c;
      return true;
    }
  }
  return false;
}

int ParsePortOptions() { return ParsePortOptionText(TextExchangeBuffer); }

int ParsePortOptionText(const char* text) {
  char* copy = reinterpret_cast<char*>(FileIoBuffer);
  size_t i = 0;
  for (; text[i] && i + 1 < kFileIoBufferSize; ++i)
    copy[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  copy[i] = '\0';
  CommandCursor = copy;
  for (;;) {
    SkipBlanks();
    if (*CommandCursor == '\0') return 0;
    if (*CommandCursor != '-') return -1;
    ++CommandCursor;
    bool ok = true;
    char first = *CommandCursor;
    if (MatchKeyword("BPS") == 0) {
      ok = ReadLineSpeed();
    } else if (MatchKeyword("COM") == 0) {
      ok = ParseComOption();
    } else if (MatchKeyword("ISA") == 0) {
      ok = ParseIsaOption();
    } else if (MatchKeyword("LOG") == 0) {
      SetLinkLogOn(true);
    } else if (MatchKeyword("LPT") == 0) {
      ok = ParseLptOption();
    } else if (MatchKeyword("PCI") == 0) {
      LinkPort = kPciPort;
      LinkBaud = 0;
    } else if (first == 'C' || first == 'I' || first == 'L' || first == 'P') {
      ok = false;
    } else {
      // An option of the engine (-B, -TAB, ...): skipped with its values.
      while (*CommandCursor && *CommandCursor != '-') ++CommandCursor;
    }
    if (!ok) {
      CommandError = 1;
      return 1;
    }
  }
}
