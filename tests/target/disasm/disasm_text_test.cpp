// Text operations and symbol annotations of the disassembler.
#include <gtest/gtest.h>

#include <string>

#include "engine/symbol_services.h"
#include "target/disasm/disasm_text.h"
#include "target/disasm/disassembler.h"
#include "target/state/target_state.h"
#include "tests/target/disasm/disasm_fake_target.h"

namespace {

// Runs one formatter on a fresh buffer and returns what it wrote up to the first terminator. The
// 0x7F fill makes a missing terminator visible: the filler would then follow the text in the
// result and the comparison would fail.
template <typename F>
std::string Build(F&& f, size_t size = 256) {
  std::string buffer(size, '\x7F');
  TextCursor out = MakeTextCursor(buffer.data(), buffer.size());
  f(out);
  return buffer.c_str();
}

TEST(DisasmTextTest, HexadecimalAndRegisterFormats) {
  struct {
    uint32_t value;
    const char* hex;
  } const cases[] = {{0, "0"},
                     {0xA, "A"},
                     {0x10, "10"},
                     {0xABCDE, "ABCDE"},
                     {0x80000000, "80000000"},
                     {0xFFFFFFFF, "FFFFFFFF"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Build([&](TextCursor& o) { FormatHexValue(c.value, o); }), c.hex);
  }
  EXPECT_EQ(Build([](TextCursor& o) { FormatHex16(o, 0x00A0); }), "00A0");
  EXPECT_EQ(Build([](TextCursor& o) { FormatHex16(o, 0xFFFF); }), "FFFF");
  // Only the low four bits pick the digit, so 0x1C gives the digit for 0xC.
  EXPECT_EQ(HexDigit(0x1C), 'C');
  for (const auto& c : {std::pair{0u, "r0"}, {9u, "r9"}, {10u, "r10"}, {31u, "r31"}}) {
    EXPECT_EQ(Build([&](TextCursor& o) { FormatRegisterNumber(o, c.first); }), c.second);
  }
}

TEST(DisasmTextTest, SmallHelpers) {
  EXPECT_EQ(SignExtend5(0x0F), 15);
  // Bit 4 is the sign: 0x10 is 16 - 32 = -16.
  EXPECT_EQ(SignExtend5(0x10), -16);
  EXPECT_EQ(SignExtend5(0x1F), -1);
  EXPECT_EQ(SignExtend5(0x3F), -1);  // only five bits count
  for (char c : std::string("09azAZ_'")) EXPECT_TRUE(IsSymbolChar(c)) << c;
  for (char c : std::string(" .$@[+-")) EXPECT_FALSE(IsSymbolChar(c)) << c;
  // 0xFE is the mark that ends a cut label, so it must not count as part of a name.
  EXPECT_FALSE(IsSymbolChar(0xFE));
}

TEST(DisasmTextTest, LabelTextIsCutAfter28Characters) {
  const std::string name28(28, 'a');
  EXPECT_EQ(Build([](TextCursor& o) { AppendLabelText(o, "_main"); }), " _main ");
  EXPECT_EQ(Build([&](TextCursor& o) { AppendLabelText(o, name28.c_str()); }), " " + name28 + " ");
  // 28 + 12 = 40 characters: the first 28 stay, 0xFE stands for the rest, and the closing space
  // still follows.
  const std::string name40 = name28 + "bcdefghijklm";
  EXPECT_EQ(Build([&](TextCursor& o) { AppendLabelText(o, name40.c_str()); }),
            " " + name28 + "\xFE ");
}

TEST(DisasmTextTest, AppendsStopAtTheBufferEnd) {
  char buffer[8];
  TextCursor out = MakeTextCursor(buffer, sizeof buffer);
  CursorAppend(out, "0123456789");
  EXPECT_STREQ(buffer, "0123456");
  // Seven characters and the terminator fill the eight bytes; the length counts what was kept, not
  // the ten characters offered.
  EXPECT_EQ(out.length, 7u);
  CursorAppendChar(out, 'x');
  EXPECT_STREQ(buffer, "0123456");
  TextCursor none = MakeTextCursor(buffer, 0);  // a zero-sized buffer is never written
  CursorAppend(none, "abc");
  EXPECT_STREQ(buffer, "0123456");
}

class AnnotateAddressTest : public ::testing::Test {
 protected:
  void SetUp() override { target.Install(); }
  // The installed slots reach the target through a static pointer, so they are cleared before the
  // fixture and its target are destroyed.
  void TearDown() override {
    DisasmServices = {};
    Symbols = kNoSymbols;
  }
  std::string Annotate(uint32_t address, bool always) {
    return Build([&](TextCursor& o) { AnnotateAddress(o, address, always); });
  }
  FakeTarget target;
};

TEST_F(AnnotateAddressTest, NearestCandidateWinsAndTiesKeepTheEarlierKind) {
  target.globals = {{"_code", 0x1000}};
  target.statics = {{"_table", 0x1010}};
  target.static_locals = {{"_counter", 0x1018}};
  EXPECT_EQ(Annotate(0x1008, true), " _code+8 ");
  // _code lies 0x14 below and _table only 4, so the smaller distance wins, whatever the kind.
  EXPECT_EQ(Annotate(0x1014, true), " _table+4 ");
  EXPECT_EQ(Annotate(0x101C, true), " _counter+4 ");
  EXPECT_EQ(Annotate(0x0FFF, true), "");  // nothing at or below
  // All three kinds now share 0x1000. Clearing the winner each time shows the order on a tie:
  // global, static, static local.
  target.statics = {{"_table", 0x1000}};
  target.static_locals = {{"_counter", 0x1000}};
  EXPECT_EQ(Annotate(0x1000, false), " _code ");
  target.globals.clear();
  EXPECT_EQ(Annotate(0x1000, false), " _table ");
  target.statics.clear();
  EXPECT_EQ(Annotate(0x1000, false), " _counter ");
}

TEST_F(AnnotateAddressTest, WithoutAlwaysOnlyAnExactAddressIsNamed) {
  target.globals = {{"_main", 0x1200}};
  EXPECT_EQ(Annotate(0x1200, false), " _main ");
  EXPECT_EQ(Annotate(0x1204, false), "");
  // 0x11234 - 0x1200 = 0x10034: the offset is not cut to 16 bits.
  EXPECT_EQ(Annotate(0x11234, true), " _main+10034 ");
}

TEST_F(AnnotateAddressTest, SymbolTablesFormatTheLabelWhenTheyAreThere) {
  target.globals = {{"_main", 0x1200}};
  // Install leaves this slot as kNoSymbols has it, so it is set here after SetUp. The formatter
  // writes no spaces; the ones around the expected label come from AnnotateAddress.
  Symbols.FormatAddressLabel = [](const DisasmSymbol& symbol, uint32_t offset, char* label,
                                  size_t size) {
    std::snprintf(label, size, "\xFF%s\xFE+%X", symbol.name, offset);
  };
  EXPECT_EQ(Annotate(0x1204, true), " \xFF_main\xFE+4 ");
}

TEST_F(AnnotateAddressTest, NoServicesNoAnnotation) {
  // Undoes the Install from SetUp; even with `always` set, the result must be empty.
  DisasmServices = {};
  Symbols = kNoSymbols;
  EXPECT_EQ(Annotate(0x1200, true), "");
}

}  // namespace
