// The key maps and key indexes, and what the key functions stand for at the command line.
#include <gtest/gtest.h>

#include "engine/code_pane_services.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/shell/keys.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "tests/engine/keys/key_test_support.h"

namespace {

using keytest::ResetKeyWorld;

TEST(KeyIndexTest, EveryKeyCodeGivesItsIndex) {
  for (int code = 0; code < 0x100; ++code) {
    int expected = 0;
    if (code >= 0x36 && code <= 0x3F) expected = code - 0x35;
    if (code >= 0x62 && code <= 0x6B) expected = code - 0x62 + 11;
    if (code >= 0x82 && code <= 0x8B) expected = code - 0x82 + 11;
    if (code >= 0x92 && code <= 0x9B) expected = code - 0x92 + 11;
    if (code == 0xAE) expected = 9;
    EXPECT_EQ(KeyIndex(static_cast<uint16_t>(code)), expected) << "code " << code;
  }
  EXPECT_EQ(KeyIndex(kKeyHome), 9);
  EXPECT_EQ(KeyIndex(kKeyF10), 20);
  EXPECT_EQ(KeyIndex(0x8001), 0);  // a window command has no key index
}

// The key maps as the key layout gives them: {plain, Shift, Ctrl} per key.
TEST(KeyMapTest, EveryCellOfTheSpecialKeyMaps) {
  struct Row {
    const char* key;
    uint16_t code;
    uint8_t plain, shift, ctrl;
  };
  const Row rows[] = {
      {"PgDn", 0x36, 17, 68, 0},  {"PgUp", 0x37, 16, 69, 0}, {"Ins", 0x38, 1, 70, 71},
      {"Del", 0x39, 2, 2, 2},     {"Up", 0x3A, 18, 3, 35},   {"Left", 0x3B, 23, 7, 36},
      {"Right", 0x3C, 24, 6, 37}, {"Down", 0x3D, 25, 4, 58}, {"Home", 0x3E, 29, 30, 30},
      {"End", 0x3F, 34, 34, 34},  {"F1", 0x62, 38, 63, 59},  {"F2", 0x63, 13, 64, 21},
      {"F3", 0x64, 40, 9, 31},    {"F4", 0x65, 41, 8, 32},   {"F5", 0x66, 42, 5, 60},
      {"F6", 0x67, 11, 67, 11},   {"F7", 0x68, 43, 65, 27},  {"F8", 0x69, 44, 66, 26},
      {"F9", 0x6A, 45, 48, 22},   {"F10", 0x6B, 46, 47, 33},
  };
  for (const Row& r : rows) {
    int index = KeyIndex(r.code);
    ASSERT_GT(index, 0) << r.key;
    EXPECT_EQ(PlainKeyMap[index], r.plain) << r.key;
    EXPECT_EQ(ShiftKeyMap[index], r.shift) << r.key;
    EXPECT_EQ(CtrlKeyMap[index], r.ctrl) << r.key;
  }
  EXPECT_EQ(PlainKeyMap[0] | ShiftKeyMap[0] | CtrlKeyMap[0], 0);
}

TEST(KeyMapTest, ControlAndDigitMapsWithAndWithoutTrimo) {
  // ^@ .. ^Z; 0 means the character goes to the editor.
  const uint8_t expected[27] = {0, 10, 21, 17, 24, 18, 19, 22, 0,  11, 12, 0, 20, 0,
                                0, 13, 14, 15, 16, 23, 0,  65, 26, 27, 25, 0, 28};
  const uint8_t digits[10] = {50, 51, 52, 53, 39, 54, 55, 56, 57, 0};
  ResetEngineSettings();
  for (int c = 0; c < 27; ++c) {
    EXPECT_EQ(ControlKeyMap[c], expected[c]) << "^" << char('@' + c);
    EXPECT_EQ(ControlKeySlot(static_cast<uint8_t>(c)), expected[c]) << "^" << char('@' + c);
  }
  for (int d = 0; d < 10; ++d) EXPECT_EQ(DigitKeyMap[d], digits[d]) << d;
  TrimoKeys = 1;
  for (int c = 1; c < 27; ++c) {
    int want = c == 5 ? 62 : c == 24 ? 61 : expected[c];
    EXPECT_EQ(ControlKeySlot(static_cast<uint8_t>(c)), want) << "-TRIMO ^" << char('@' + c);
  }
  ResetEngineSettings();
}

// At the command line (cursor not in the code pane) the editing keys stand for ESC + letter.
TEST(KeyFunctionTest, SlotsThatStandForEditorCommandsAtTheConsole) {
  ResetKeyWorld();
  struct Case {
    int slot;
    bool as_character;  // the key came as a Ctrl character, not as a special key
    char letter;        // 0: the key is consumed without an editor command
    bool beep = false;
  };
  const Case cases[] = {
      {1, false, 'i'},  {2, false, 'd'},      {3, false, 'u'},  {4, false, 'n'},
      {5, false, 'f'},  {6, false, 'r'},      {7, false, 'l'},  {8, false, 'a'},
      {9, false, 'c'},  {63, false, '1'},     {64, false, 'h'}, {65, false, 'C'},
      {66, false, 'A'}, {67, false, 'H'},     {10, true, 'a'},  {19, true, 'f'},
      {22, true, 'd'},  {22, false, 0, true}, {23, true, 'l'},  {24, true, 'r'},
      {26, true, 'i'},  {26, false, 0, true}, {27, true, 'u'},  {61, true, 'n'},
      {62, true, 'u'},  {0, true, 0},         {28, true, 0},    {39, true, 0},
      {48, false, 0},   {57, true, 0},
  };
  static int beeps;
  auto saved_beep = WindowSide.Beep;
  WindowSide.Beep = [] { ++beeps; };
  for (const Case& c : cases) {
    beeps = 0;
    EngineKeyEvent = {};
    EngineKeyEvent.character = c.as_character ? 1 : 0;
    uint8_t result = RunKeyFunction(c.slot);
    if (c.letter) {
      EXPECT_EQ(result, 27) << "slot " << c.slot;
      EXPECT_EQ(EngineKeyEvent.escape_letter, c.letter) << "slot " << c.slot;
    } else {
      EXPECT_EQ(result, 0) << "slot " << c.slot;
      EXPECT_EQ(EngineKeyEvent.escape_letter, 0) << "slot " << c.slot;
    }
    // Ctrl+F9 and Ctrl+F8 have nothing to do at the console: they beep.
    EXPECT_EQ(beeps, c.beep ? 1 : 0) << "slot " << c.slot;
  }
  WindowSide.Beep = saved_beep;
  EXPECT_EQ(RunKeyFunction(99), 0);
}

TEST(KeyFunctionTest, QuotePrefixIsActiveForExactlyTheNextKey) {
  ResetKeyWorld();
  keytest::InstallRecordingHooks();
  CodeCursorMode = 1;
  CodeViewMode = 2;
  RunKeyFunction(15);  // ^Q
  EXPECT_EQ(QuotePrefix, 2);
  // The keys' own bookkeeping moves the prefix on before each function: 3 means active.
  QuotePrefix = 3;
  RunKeyFunction(16);  // page up after ^Q: to the top
  QuotePrefix = 0;
  RunKeyFunction(16);
  ASSERT_EQ(keytest::Log.code_pane_scrolls.size(), 2u);
  EXPECT_EQ(keytest::Log.code_pane_scrolls[0], kCodePaneTop);
  EXPECT_EQ(keytest::Log.code_pane_scrolls[1], kCodePanePageUp);
  CodeCursorMode = 0;
  CodeViewMode = 0;
}

}  // namespace
