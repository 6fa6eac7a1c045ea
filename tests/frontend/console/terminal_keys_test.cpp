// The terminal's key sequences and characters as the engine's key events.
#include "frontend/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/coroutine.h"

namespace {

constexpr uint16_t kS = kShiftBit;
constexpr uint16_t kA = kAltBit;
constexpr uint16_t kC = kCtrlBit;

TerminalKey Special(uint16_t code, uint16_t bits = 0) { return TerminalKey{code, bits, 0}; }
TerminalKey Char(uint8_t c, uint16_t bits = 0) { return TerminalKey{0, bits, c}; }
uint16_t F(int n) { return static_cast<uint16_t>(kKeyF1 + n - 1); }

struct SequenceCase {
  const char* name;
  std::string bytes;
  TerminalKey key;
};

// Every sequence is complete: it is taken whole, as one key, whether more bytes follow or not.
TEST(TerminalKeysTest, SequencesOfXtermAndTheLinuxConsoleAreTheEngineKeys) {
  const SequenceCase cases[] = {
      // Cursor keys: normal and application mode, and with xterm's modifiers.
      {"Up", "\x1b[A", Special(kKeyUp)},
      {"Down", "\x1b[B", Special(kKeyDown)},
      {"Right", "\x1b[C", Special(kKeyRight)},
      {"Left", "\x1b[D", Special(kKeyLeft)},
      {"Up, application mode", "\x1bOA", Special(kKeyUp)},
      {"Left, application mode", "\x1bOD", Special(kKeyLeft)},
      {"Shift+Up", "\x1b[1;2A", Special(kKeyUp, kS)},
      {"Alt+Down", "\x1b[1;3B", Special(kKeyDown, kA)},
      {"Ctrl+Right", "\x1b[1;5C", Special(kKeyRight, kC)},
      {"Ctrl+Shift+Left", "\x1b[1;6D", Special(kKeyLeft, kC | kS)},
      {"Meta+Up counts as Alt", "\x1b[1;9A", Special(kKeyUp, kA)},
      {"ESC before a sequence: Alt", "\x1b\x1b[A", Special(kKeyUp, kA)},
      // Home and End in their four forms, and the keypad's middle key.
      {"Home", "\x1b[H", Special(kKeyHome)},
      {"End", "\x1b[F", Special(kKeyEnd)},
      {"Home, application mode", "\x1bOH", Special(kKeyHome)},
      {"End, application mode", "\x1bOF", Special(kKeyEnd)},
      {"Home, Linux console", "\x1b[1~", Special(kKeyHome)},
      {"End, Linux console", "\x1b[4~", Special(kKeyEnd)},
      {"Home, rxvt", "\x1b[7~", Special(kKeyHome)},
      {"End, rxvt", "\x1b[8~", Special(kKeyEnd)},
      {"Shift+Home", "\x1b[1;2H", Special(kKeyHome, kS)},
      {"Ctrl+End", "\x1b[1;5F", Special(kKeyEnd, kC)},
      {"keypad 5", "\x1b[E", Special(kKeyHome)},
      // The editing keys.
      {"Insert", "\x1b[2~", Special(kKeyInsert)},
      {"Delete", "\x1b[3~", Special(kKeyDelete)},
      {"Page Up", "\x1b[5~", Special(kKeyPageUp)},
      {"Page Down", "\x1b[6~", Special(kKeyPageDown)},
      {"Shift+Insert", "\x1b[2;2~", Special(kKeyInsert, kS)},
      {"Ctrl+Insert", "\x1b[2;5~", Special(kKeyInsert, kC)},
      {"Shift+Page Down", "\x1b[6;2~", Special(kKeyPageDown, kS)},
      // F1 to F10: xterm, vt220/rxvt and the Linux console.
      {"F1", "\x1bOP", Special(F(1))},
      {"F2", "\x1bOQ", Special(F(2))},
      {"F3", "\x1bOR", Special(F(3))},
      {"F4", "\x1bOS", Special(F(4))},
      {"F1, vt220", "\x1b[11~", Special(F(1))},
      {"F4, vt220", "\x1b[14~", Special(F(4))},
      {"F5", "\x1b[15~", Special(F(5))},
      {"F6", "\x1b[17~", Special(F(6))},
      {"F7", "\x1b[18~", Special(F(7))},
      {"F8", "\x1b[19~", Special(F(8))},
      {"F9", "\x1b[20~", Special(F(9))},
      {"F10", "\x1b[21~", Special(F(10))},
      {"F1, Linux console", "\x1b[[A", Special(F(1))},
      {"F5, Linux console", "\x1b[[E", Special(F(5))},
      {"Shift+F1", "\x1b[1;2P", Special(F(1), kS)},
      {"Ctrl+F3", "\x1b[1;5R", Special(F(3), kC)},
      {"Shift+F1, SS3 with modifier", "\x1bO2P", Special(F(1), kS)},
      {"Shift+F5", "\x1b[15;2~", Special(F(5), kS)},
      {"Ctrl+F5", "\x1b[15;5~", Special(F(5), kC)},
      {"Ctrl+Shift+F3", "\x1b[13;6~", Special(F(3), kC | kS)},
      {"Ctrl+F10", "\x1b[21;5~", Special(F(10), kC)},
      {"Shift+F3, Linux console", "\x1b[25~", Special(F(3), kS)},
      {"Shift+F4, Linux console", "\x1b[26~", Special(F(4), kS)},
      {"Shift+F5, Linux console", "\x1b[28~", Special(F(5), kS)},
      {"Shift+F6, Linux console", "\x1b[29~", Special(F(6), kS)},
      {"Shift+F7, Linux console", "\x1b[31~", Special(F(7), kS)},
      {"Shift+F10, Linux console", "\x1b[34~", Special(F(10), kS)},
      {"Alt+F5", "\x1b[15;3~", Special(F(5), kA)},
      // Characters with modifiers reported whole.
      {"Shift+Tab", "\x1b[Z", Char(kTab, kS)},
      {"Ctrl+digit, CSI u", "\x1b[49;5u", Char('1', kC)},
      {"Ctrl+digit, CSI 27", "\x1b[27;5;48~", Char('0', kC)},
      {"Ctrl+letter, CSI u", "\x1b[97;5u", Char(1, kC)},
      {"ESC, CSI u", "\x1b[27u", Char(kEsc)},
  };
  for (const SequenceCase& c : cases) {
    for (const char* after : {"", "x"}) {
      std::string bytes = c.bytes + after;
      DecodedInput d = DecodeTerminalInput(bytes, false, false);
      ASSERT_EQ(d.kind, DecodedInput::kKeys) << c.name;
      EXPECT_EQ(d.length, c.bytes.size()) << c.name;
      ASSERT_EQ(d.count, 1) << c.name;
      EXPECT_EQ(d.keys[0], c.key) << c.name << ": code " << d.keys[0].key_code << " bits "
                                  << d.keys[0].shift_bits << " char " << +d.keys[0].character;
    }
  }
}

// Keys the engine has no code for, and sequences of no key, are taken whole and type nothing.
TEST(TerminalKeysTest, KeysWithoutAnEngineCodeAreTakenAndGiveNothing) {
  const std::pair<const char*, std::string> cases[] = {
      {"F11", "\x1b[23~"},
      {"F12", "\x1b[24~"},
      {"Ctrl+F12", "\x1b[24;5~"},
      {"Alt+F10, the window's menu key", "\x1b[21;3~"},
      {"unknown key number", "\x1b[99~"},
      {"focus report", "\x1b[I"},
      {"mouse report", "\x1b[<0;12;5M"},
      {"intermediate byte", "\x1b[1 q"},
      {"keypad Enter, application mode", "\x1bOM"},
      {"NUL", std::string(1, '\0')},
  };
  for (const auto& [name, bytes] : cases) {
    DecodedInput d = DecodeTerminalInput(bytes + "z", false, false);
    EXPECT_EQ(d.kind, DecodedInput::kNothing) << name;
    EXPECT_EQ(d.length, bytes.size()) << name;
  }
}

struct ByteCase {
  const char* name;
  std::string bytes;
  bool line_feed_is_enter;
  TerminalKey key;
};

TEST(TerminalKeysTest, ControlCharactersComeWithCtrlExceptTheEditingKeys) {
  const ByteCase cases[] = {
      {"^A", "\x01", false, Char(1, kC)},
      {"^C", "\x03", false, Char(kCtrlC, kC)},
      {"^Q", "\x11", false, Char(0x11, kC)},
      {"^S", "\x13", false, Char(kCtrlS, kC)},
      {"^Z", "\x1a", false, Char(0x1A, kC)},
      {"^\\", "\x1c", false, Char(0x1C, kC)},
      {"Backspace", "\x08", false, Char(kBackspace)},
      {"DEL is Backspace", "\x7f", false, Char(kBackspace)},
      {"Tab", "\t", false, Char(kTab)},
      {"Enter", "\r", false, Char(kReturn)},
      {"line feed at a terminal: ^J", "\n", false, Char('\n', kC)},
      {"line feed on a pipe: Enter", "\n", true, Char(kReturn)},
      {"a letter", "a", false, Char('a')},
      {"a blank", " ", true, Char(' ')},
      {"ESC then a letter: ESC first",
       "\x1b"
       "f",
       false, Char(kEsc)},
  };
  for (const ByteCase& c : cases) {
    DecodedInput d = DecodeTerminalInput(c.bytes, false, c.line_feed_is_enter);
    ASSERT_EQ(d.kind, DecodedInput::kKeys) << c.name;
    EXPECT_EQ(d.length, 1u) << c.name;
    ASSERT_EQ(d.count, 1) << c.name;
    EXPECT_EQ(d.keys[0], c.key) << c.name;
  }
}

// Bytes that may begin a sequence wait for more; when the wait is over they stand as typed.
TEST(TerminalKeysTest, AnEscapeWithNothingAfterItStaysEscape) {
  for (std::string start : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\x1b\x1b", "\x1b[["}) {
    EXPECT_EQ(DecodeTerminalInput(start, false, false).length, 0u) << start.substr(1);
    DecodedInput d = DecodeTerminalInput(start, true, false);
    ASSERT_EQ(d.kind, DecodedInput::kKeys) << start.substr(1);
    EXPECT_EQ(d.length, 1u) << start.substr(1);
    EXPECT_EQ(d.keys[0], Char(kEsc)) << start.substr(1);
  }

  // The reader keeps an unfinished sequence, finishes it when the rest comes, and gives ESC
  // and the bytes behind it when the wait ends.
  TerminalKeyReader reader(false);
  std::vector<TerminalInputEvent> events;
  reader.Feed("a\x1b[1", &events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(reader.Waiting());
  reader.Feed(";2A", &events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].key, Special(kKeyUp, kS));
  EXPECT_FALSE(reader.Waiting());
  reader.Feed("\x1b[", &events);
  EXPECT_EQ(events.size(), 2u);
  reader.Flush(&events);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].key, Char(kEsc));
  EXPECT_EQ(events[3].key, Char('['));
  EXPECT_FALSE(reader.Waiting());
}

TEST(TerminalKeysTest, Utf8BecomesCp932BytesAndWhatHasNoCp932FormIsRefused) {
  TerminalKeyReader reader(true);
  std::vector<TerminalInputEvent> events;
  // "日" (CP932 93 FA) split across two reads, half-width "ｱ" (B1), then an ESC: nothing is lost.
  reader.Feed("\xe6\x97", &events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(reader.Waiting());
  reader.Feed("\xa5\xef\xbd\xb1\x1b", &events);
  reader.Flush(&events);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].key, Char(0x93));
  EXPECT_EQ(events[1].key, Char(0xFA));
  EXPECT_EQ(events[2].key, Char(0xB1));
  EXPECT_EQ(events[3].key, Char(kEsc));
  for (const TerminalInputEvent& e : events) EXPECT_FALSE(e.refused);

  // An emoji and Hangul have no CP932 form; a stray continuation byte and a truncated
  // character are not UTF-8. Each is refused once, and the text around it goes on.
  events.clear();
  reader.Feed(
      "a\xf0\x9f\x98\x80"
      "b\xed\x95\x9c"
      "c\x80"
      "d\xe6\x97"
      "e",
      &events);
  reader.Flush(&events);
  std::string typed;
  int refused = 0;
  for (const TerminalInputEvent& e : events) {
    if (e.refused)
      ++refused;
    else
      typed.push_back(static_cast<char>(e.key.character));
  }
  EXPECT_EQ(typed, "abcde");
  EXPECT_EQ(refused, 4);
}

}  // namespace
