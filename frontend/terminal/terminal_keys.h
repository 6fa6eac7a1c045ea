// The keys of a terminal or a pipe as the engine's key maps expect them.
//
// vantrel-console reads bytes; the engine reads key events (shift bits, key code, character), as
// the window side's key bridge stores them in KeyEventRecord. This component turns the one into
// the other, as a pure function of the bytes:
// - Characters: UTF-8 becomes CP932, one event per CP932 byte (a double-byte character gives
//   its lead and its trail byte); a character with no CP932 form, or malformed UTF-8, is
//   refused (the caller beeps) and never passed on as bytes.
// - Control characters 1 to 26 and 28 to 31 come as typed with Ctrl, so that the Ctrl-character
//   map applies; Backspace (8, and DEL 127), Tab (9) and Enter (13) come without it. On a pipe a
//   line feed is Enter; at a terminal it is Ctrl+J. NUL gives nothing.
// - ESC followed by nothing within a short time is ESC. The caller waits for that time: bytes
//   that may begin a longer sequence are left in the buffer until more come or the wait ends.
// - Special keys, in the forms of xterm and of the Linux console: CSI and SS3 sequences for the
//   cursor keys, Home, End, Insert, Delete, Page Up/Down and F1 to F12, with xterm's modifier
//   parameter (Shift, Alt, Ctrl; Meta counts as Alt), an ESC in front for Alt, the keypad's
//   middle key as Home, and CSI u / CSI 27 forms for characters with modifiers. F11 and F12 have
//   no engine key code, and Alt+F10 is the window's menu key: they and every sequence of no
//   known key are taken and give nothing, instead of typing their bytes into the line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One key event for KeyEventRecord.
struct TerminalKey {
  uint16_t key_code = 0;    // EngineKeyCode; 0 for a character
  uint16_t shift_bits = 0;  // kShiftBit, kAltBit, kCtrlBit
  uint8_t character = 0;    // a CP932 byte; 0 for a special key
  bool operator==(const TerminalKey&) const = default;
};

// What the front of a byte string stands for.
struct DecodedInput {
  enum Kind : uint8_t {
    kKeys,     // keys[0..count) (a double-byte character gives two)
    kRefused,  // a character with no CP932 form, or malformed UTF-8: the caller beeps
    kNothing,  // a sequence of no engine key, or NUL
  };
  size_t length = 0;  // bytes taken; 0 when they may begin a longer sequence (see `complete`)
  Kind kind = kNothing;
  uint8_t count = 0;
  TerminalKey keys[2];
};

// Decodes the front of `bytes` (not empty). With `complete` false, bytes that may be the start
// of a longer sequence (an ESC, an unfinished escape sequence or UTF-8 character) give length 0:
// the caller waits for more. With it set (the wait has ended, or the input has) they are taken
// as they stand: a lone ESC, or an unfinished escape sequence, is ESC and its bytes follow as
// characters. `line_feed_is_enter` is set for piped input.
DecodedInput DecodeTerminalInput(std::string_view bytes, bool complete, bool line_feed_is_enter);

// One event of TerminalKeyReader: a key, or a refused character.
struct TerminalInputEvent {
  TerminalKey key;
  bool refused = false;
};

// Collects the bytes as they are read and hands out their events.
class TerminalKeyReader {
 public:
  explicit TerminalKeyReader(bool line_feed_is_enter) : line_feed_is_enter_(line_feed_is_enter) {}
  // Appends the events of `bytes`; bytes that may begin a longer sequence are kept.
  void Feed(std::string_view bytes, std::vector<TerminalInputEvent>* events);
  // The wait for more has ended (or the input): the kept bytes are taken as they stand.
  void Flush(std::vector<TerminalInputEvent>* events);
  // True while bytes are kept: the caller waits at most the escape time for more.
  bool Waiting() const { return !buffer_.empty(); }

 private:
  void Decode(bool complete, std::vector<TerminalInputEvent>* events);

  bool line_feed_is_enter_;
  std::string buffer_;
};

// How long a lone ESC waits for the rest of a sequence.
inline constexpr int kEscapeWaitMs = 50;
