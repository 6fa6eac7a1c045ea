// Terminal key sequences and characters to the engine's key events.
#include "frontend/terminal/terminal_keys.h"

#include "engine/window_side.h"
#include "platform/text_encoding.h"

namespace {

constexpr size_t kMaxSequenceBytes = 32;  // an escape sequence longer than this is no key

bool IsFinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParameterByte(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediateByte(uint8_t b) { return b >= 0x20 && b <= 0x2F; }

DecodedInput Nothing(size_t length) {
  DecodedInput d;
  d.length = length;
  d.kind = DecodedInput::kNothing;
  return d;
}

DecodedInput Refused(size_t length) {
  DecodedInput d;
  d.length = length;
  d.kind = DecodedInput::kRefused;
  return d;
}

DecodedInput Keys(size_t length, TerminalKey first) {
  DecodedInput d;
  d.length = length;
  d.kind = DecodedInput::kKeys;
  d.count = 1;
  d.keys[0] = first;
  return d;
}

DecodedInput Character(size_t length, uint8_t c, uint16_t shift_bits = 0) {
  return Keys(length, TerminalKey{0, shift_bits, c});
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint16_t ShiftBitsOf(unsigned modifier) {
  if (modifier < 2) return 0;
  unsigned v = modifier - 1;
  uint16_t bits = 0;
  if (v & 1) bits |= kShiftBit;
  if (v & (2 | 8)) bits |= kAltBit;
  if (v & 4) bits |= kCtrlBit;
  return bits;
}

DecodedInput SpecialKey(size_t length, uint16_t key_code, uint16_t shift_bits) {
  if (key_code == 0) return Nothing(length);
  // Alt+F10 opens the window's menu; nothing reaches the engine.
  if (key_code == kKeyF10 && shift_bits == kAltBit) return Nothing(length);
  return Keys(length, TerminalKey{key_code, shift_bits, 0});
}

// A byte below 0x80 other than ESC.
DecodedInput AsciiByte(uint8_t b, bool line_feed_is_enter, uint16_t shift_bits = 0) {
  switch (b) {
    case 0: return Nothing(1);
    case kBackspace:
    case 127: return Character(1, kBackspace, shift_bits);
    case kTab:
    case kReturn: return Character(1, b, shift_bits);
    case '\n':
      if (line_feed_is_enter) return Character(1, kReturn, shift_bits);
      break;
    default: break;
  }
  if (b < 0x20) return Character(1, b, shift_bits | kCtrlBit);
  return Character(1, b, shift_bits);
}

// One Unicode character, by its UTF-8 text, as CP932 bytes.
DecodedInput Cp932Character(size_t length, std::string_view utf8, uint16_t shift_bits) {
  std::string cp932;
  if (!vplatform::Utf8ToCp932Exact(utf8, &cp932) || cp932.empty() || cp932.size() > 2)
    return Refused(length);
  DecodedInput d = Character(length, static_cast<uint8_t>(cp932[0]), shift_bits);
  if (cp932.size() == 2) {
    d.keys[1] = TerminalKey{0, shift_bits, static_cast<uint8_t>(cp932[1])};
    d.count = 2;
  }
  return d;
}

std::string Utf8Of(unsigned code_point) {
  std::string s;
  if (code_point < 0x80) {
    s.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    s.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    s.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    s.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
  return s;
}

// A character reported with its modifiers (CSI code ; modifier u, CSI 27 ; modifier ; code ~).
DecodedInput ModifiedCharacter(size_t length, unsigned code_point, uint16_t shift_bits) {
  if (code_point == 0 || code_point > 0x10FFFF) return Nothing(length);
  if (code_point == kEsc) return Character(length, kEsc, shift_bits);
  if (code_point < 0x80) {
    uint8_t c = static_cast<uint8_t>(code_point);
    if ((shift_bits & kCtrlBit) && c >= 0x40 && c <= 0x7E) {
      // Ctrl with a letter or one of @ [ \ ] ^ _ is its control character.
      uint8_t control = static_cast<uint8_t>(c & 0x1F);
      if (control == 0) return Nothing(length);
      return Character(length, control, shift_bits);
    }
    DecodedInput d = AsciiByte(c, false, shift_bits);
    d.length = length;
    return d;
  }
  return Cp932Character(length, Utf8Of(code_point), shift_bits);
}

// Numeric parameters of a CSI sequence ("1;5" gives 1, 5); an empty one is 0.
struct Parameters {
  unsigned value[4] = {0, 0, 0, 0};
  int count = 0;
};
Parameters ParseParameters(std::string_view text) {
  Parameters p;
  p.count = 1;
  for (char c : text) {
    if (c == ';' || c == ':') {
      if (p.count == 4) break;
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      unsigned& v = p.value[p.count - 1];
      if (v < 100000) v = v * 10 + static_cast<unsigned>(c - '0');
    }
  }
  return p;
}

// The key of a final byte shared by CSI and SS3: cursor keys, Home, End, keypad 5, F1 to F4.
uint16_t LetterKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyEnd;
    case 'E': return kKeyHome;  // the keypad's middle key (Clear), as the window side has it
    case 'P': return kKeyF1;
    case 'Q': return kKeyF1 + 1;
    case 'R': return kKeyF1 + 2;
    case 'S': return kKeyF1 + 3;
    default: return 0;
  }
}

// CSI n ~ : the vt220 key numbers (Linux console, xterm and rxvt); 23 and 24 are F11 and F12.
// 25 to 34 (F13 to F20) are what the Linux console sends for Shift+F3 to Shift+F10.
uint16_t TildeKey(unsigned n, uint16_t* shift_bits) {
  switch (n) {
    case 1:
    case 7: return kKeyHome;
    case 2: return kKeyInsert;
    case 3: return kKeyDelete;
    case 4:
    case 8: return kKeyEnd;
    case 5: return kKeyPageUp;
    case 6: return kKeyPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<uint16_t>(kKeyF1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<uint16_t>(kKeyF1 + 5 + (n - 17));
    case 25:
    case 26: *shift_bits |= kShiftBit; return static_cast<uint16_t>(kKeyF1 + 2 + (n - 25));
    case 28:
    case 29: *shift_bits |= kShiftBit; return static_cast<uint16_t>(kKeyF1 + 4 + (n - 28));
    case 31:
    case 32:
    case 33:
    case 34: *shift_bits |= kShiftBit; return static_cast<uint16_t>(kKeyF1 + 6 + (n - 31));
    default: return 0;  // 23, 24 (F11, F12) and unknown numbers
  }
}

// ESC [ ... : `bytes` begins with ESC '['.
DecodedInput ControlSequence(std::string_view bytes, bool complete, uint16_t extra_bits) {
  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4) return complete ? Character(1, kEsc) : DecodedInput{};
    uint8_t f = static_cast<uint8_t>(bytes[3]);
    if (f >= 'A' && f <= 'E')
      return SpecialKey(4, static_cast<uint16_t>(kKeyF1 + (f - 'A')), extra_bits);
    return IsFinalByte(f) ? Nothing(4) : Character(1, kEsc);
  }
  size_t i = 2;
  while (i < bytes.size() && IsParameterByte(static_cast<uint8_t>(bytes[i]))) ++i;
  size_t parameters_end = i;
  while (i < bytes.size() && IsIntermediateByte(static_cast<uint8_t>(bytes[i]))) ++i;
  if (i >= bytes.size()) {
    if (!complete && i < kMaxSequenceBytes) return DecodedInput{};
    return Character(1, kEsc);
  }
  uint8_t final_byte = static_cast<uint8_t>(bytes[i]);
  if (!IsFinalByte(final_byte)) return Character(1, kEsc);
  size_t length = i + 1;
  std::string_view parameter_text = bytes.substr(2, parameters_end - 2);
  // Private parameters (mouse and other reports) and intermediates name no key.
  if (parameters_end != i) return Nothing(length);
  if (!parameter_text.empty() && parameter_text[0] >= '<' && parameter_text[0] <= '?')
    return Nothing(length);
  Parameters p = ParseParameters(parameter_text);
  uint16_t bits = extra_bits | ShiftBitsOf(p.count >= 2 ? p.value[1] : 0);
  switch (final_byte) {
    case '~': {
      if (p.value[0] == 27 && p.count >= 3)
        return ModifiedCharacter(length, p.value[2], extra_bits | ShiftBitsOf(p.value[1]));
      uint16_t key = TildeKey(p.value[0], &bits);
      return SpecialKey(length, key, bits);
    }
    case 'u': return ModifiedCharacter(length, p.value[0], bits);
    case 'Z': return Character(length, kTab, static_cast<uint16_t>(bits | kShiftBit));
    default: return SpecialKey(length, LetterKey(final_byte), bits);
  }
}

// ESC O x, or ESC O digit x with a modifier: `bytes` begins with ESC 'O'.
DecodedInput SingleShift(std::string_view bytes, bool complete, uint16_t extra_bits) {
  size_t i = 2;
  unsigned modifier = 0;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < 4) {
    modifier = modifier * 10 + static_cast<unsigned>(bytes[i] - '0');
    ++i;
  }
  if (i >= bytes.size()) return complete ? Character(1, kEsc) : DecodedInput{};
  uint8_t final_byte = static_cast<uint8_t>(bytes[i]);
  if (!IsFinalByte(final_byte)) return Character(1, kEsc);
  return SpecialKey(i + 1, LetterKey(final_byte), extra_bits | ShiftBitsOf(modifier));
}

DecodedInput Escape(std::string_view bytes, bool complete) {
  if (bytes.size() < 2) return complete ? Character(1, kEsc) : DecodedInput{};
  if (bytes[1] == '[') return ControlSequence(bytes, complete, 0);
  if (bytes[1] == 'O') return SingleShift(bytes, complete, 0);
  if (bytes[1] == '\x1b') {
    // ESC in front of a key sequence: the key with Alt.
    if (bytes.size() < 3) return complete ? Character(1, kEsc) : DecodedInput{};
    DecodedInput inner;
    if (bytes[2] == '[') {
      inner = ControlSequence(bytes.substr(1), complete, kAltBit);
    } else if (bytes[2] == 'O') {
      inner = SingleShift(bytes.substr(1), complete, kAltBit);
    } else {
      return Character(1, kEsc);
    }
    if (inner.length == 0) return inner;
    // The inner sequence was no key after all: the first ESC stands alone.
    if (inner.kind == DecodedInput::kKeys && inner.length == 1) return Character(1, kEsc);
    inner.length += 1;
    return inner;
  }
  return Character(1, kEsc);
}

DecodedInput Utf8Character(std::string_view bytes, bool complete) {
  uint8_t lead = static_cast<uint8_t>(bytes[0]);
  size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
             : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                            : 0;
  if (n == 0) return Refused(1);
  size_t i = 1;
  while (i < n && i < bytes.size() && (static_cast<uint8_t>(bytes[i]) & 0xC0) == 0x80) ++i;
  if (i < n) {
    if (i == bytes.size() && !complete) return DecodedInput{};
    return Refused(i);
  }
  return Cp932Character(n, bytes.substr(0, n), 0);
}

}  // namespace

DecodedInput DecodeTerminalInput(std::string_view bytes, bool complete, bool line_feed_is_enter) {
  if (bytes.empty()) return DecodedInput{};
  uint8_t b = static_cast<uint8_t>(bytes[0]);
  if (b == kEsc) return Escape(bytes, complete);
  if (b < 0x80) return AsciiByte(b, line_feed_is_enter);
  return Utf8Character(bytes, complete);
}

void TerminalKeyReader::Decode(bool complete, std::vector<TerminalInputEvent>* events) {
  size_t at = 0;
  while (at < buffer_.size()) {
    DecodedInput d =
        DecodeTerminalInput(std::string_view(buffer_).substr(at), complete, line_feed_is_enter_);
    if (d.length == 0) break;
    at += d.length;
    if (d.kind == DecodedInput::kRefused) {
      events->push_back({TerminalKey{}, true});
    } else {
      for (uint8_t k = 0; k < d.count; ++k) events->push_back({d.keys[k], false});
    }
  }
  buffer_.erase(0, at);
}

void TerminalKeyReader::Feed(std::string_view bytes, std::vector<TerminalInputEvent>* events) {
  buffer_.append(bytes);
  Decode(false, events);
}

void TerminalKeyReader::Flush(std::vector<TerminalInputEvent>* events) { Decode(true, events); }
