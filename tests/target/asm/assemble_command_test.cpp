// The A command through the engine on the built-in board: prompts, stored lines and their
// read-back, labels, origins, data lines, comments and the errors.
#include "symbols/storage/symbol_table.h"
#include "target/asm/assemble_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/subsystem_hooks.h"
#include "engine/code_pane_services.h"
#include "engine/symbol_services.h"
#include "engine/shell/window_commands.h"
#include "tests/support/target_test_support.h"

namespace {

constexpr uint32_t kRam = 0x00100000;

struct SymbolCall {
  std::string name;
  uint32_t value;
  bool remove;
};
std::vector<SymbolCall> g_symbol_calls;
int g_symbol_result = 0;
int g_redraws = 0;

int RecordSymbol(const char* name, uint32_t value, bool remove) {
  g_symbol_calls.push_back({name, value, remove});
  return g_symbol_result;
}

class AssembleCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_symbol_calls.clear();
    g_symbol_result = 0;
    g_redraws = 0;
    AssemblyAddress = 0;
    saved_hooks_ = Hooks;
    saved_code_pane_ = CodePane;
    saved_symbols_ = Symbols;
    CodePane.RedrawCodePane = [] { ++g_redraws; };
    engine_.Poke(kRam, std::vector<uint8_t>(0x40, 0xEE));
  }
  void TearDown() override {
    Hooks = saved_hooks_;
    CodePane = saved_code_pane_;
    Symbols = saved_symbols_;
  }
  std::vector<uint8_t> Ram(uint32_t offset, size_t count) {
    return engine_.Peek(kRam + offset, count);
  }
  targettest::EngineOnBoard engine_;
  EngineHooks saved_hooks_;
  CodePaneServices saved_code_pane_;
  SymbolServices saved_symbols_;
};

TEST_F(AssembleCommandTest, StoredLinesAreReadBackAndTheAddressAdvances) {
  EXPECT_EQ(engine_.Run("A 100000"), "A 100000\n00100000\t\t\t");
  EXPECT_EQ(engine_.Run("MOV 5,r1"), "MOV 5,r1\r00100000 0A05\n00100002\t\t\t");
  EXPECT_EQ(engine_.Run("MOV 12345,r5"), "MOV 12345,r5\r00100002 062523450001\n00100008\t\t\t");
  EXPECT_EQ(engine_.Run("PREPARE 4,2,12345678"),
            "PREPARE 4,2,12345678\r00100008 0784009B56781234\n00100010\t\t\t");
  EXPECT_EQ(engine_.Run("."), ".\n>");
  EXPECT_EQ(Ram(0, 16), (std::vector<uint8_t>{0x05, 0x0A, 0x25, 0x06, 0x45, 0x23, 0x01, 0x00, 0x84,
                                              0x07, 0x9B, 0x00, 0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(Ram(16, 2), (std::vector<uint8_t>{0xEE, 0xEE}));
  // The address is kept for the next A without an argument.
  EXPECT_EQ(AssemblyAddress, kRam + 0x10);
  EXPECT_EQ(engine_.Run("A"), "A\n00100010\t\t\t");
  EXPECT_EQ(engine_.Run(""), "\n>");
}

TEST_F(AssembleCommandTest, ALineThatDoesNotAssembleAsksAgainAtTheSameAddress) {
  engine_.Run("A 100000");
  EXPECT_EQ(engine_.Run("LD.H 3[r1],r2"), "LD.H 3[r1],r2\n?\n00100000\t\t\t");
  EXPECT_EQ(engine_.Run("FOO"), "FOO\n?\n00100000\t\t\t");
  EXPECT_EQ(Ram(0, 2), (std::vector<uint8_t>{0xEE, 0xEE}));
  EXPECT_EQ(engine_.Run("LD.H 2[r1],r2"), "LD.H 2[r1],r2\r00100000 17210002\n00100004\t\t\t");
  engine_.Run(".");
}

// DW and DD store every value that follows; the next line goes behind all of them.
TEST_F(AssembleCommandTest, DataLinesAdvancePastEverythingTheyStore) {
  engine_.Run("A 100000");
  EXPECT_EQ(engine_.Run("DW 1234,5678,9ABC"),
            "DW 1234,5678,9ABC\r00100000 123456789ABC\n00100006\t\t\t");
  EXPECT_EQ(engine_.Run("dd 12345678,1"),
            "dd 12345678,1\r00100006 5678123400010000\n0010000E\t\t\t");
  EXPECT_EQ(engine_.Run("NOP"), "NOP\r0010000E 0000\n00100010\t\t\t");
  engine_.Run(".");
  EXPECT_EQ(Ram(0, 16), (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0x78, 0x56, 0x34,
                                              0x12, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
  // A data line without a value is a bad value and ends the command.
  engine_.Run("A 100000");
  std::string out = engine_.Run("DW");
  EXPECT_NE(out.find("データ指定が誤りです"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '>');
}

TEST_F(AssembleCommandTest, OrgAndSlashMoveTheAddress) {
  engine_.Run("A 100000");
  EXPECT_EQ(engine_.Run("ORG 100020"), "ORG 100020\n00100020\t\t\t");
  EXPECT_EQ(engine_.Run("/100030"), "/100030\n00100030\t\t\t");
  engine_.Run("NOP");
  EXPECT_EQ(Ram(0x30, 2), (std::vector<uint8_t>{0x00, 0x00}));
  EXPECT_EQ(Ram(0x20, 2), (std::vector<uint8_t>{0xEE, 0xEE}));
  // An odd origin is a bad address, one outside the memory map a map error; both end A.
  std::string out = engine_.Run("org 100021");
  EXPECT_NE(out.find("アドレス指定が誤りです"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '>');
  engine_.Run("A 100000");
  out = engine_.Run("/300000");
  EXPECT_NE(out.find("\nバス／アドレス／マップエラー"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '>');
}

TEST_F(AssembleCommandTest, TheStartAddressMustBeEvenAndMapped) {
  std::string out = engine_.Run("A 100001");
  EXPECT_NE(out.find("アドレス指定が誤りです"), std::string::npos) << out;
  out = engine_.Run("A 300000");
  EXPECT_NE(out.find("\nバス／アドレス／マップエラー"), std::string::npos) << out;
  out = engine_.Run("A 1G");
  EXPECT_NE(out.find("アドレス指定が誤りです"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '>');
}

// The monitor ROM takes no writes: the read-back differs.
TEST_F(AssembleCommandTest, AWriteThatDoesNotReadBackIsAVerifyError) {
  engine_.Run("A 1000");
  std::string out = engine_.Run("MOV 5,r1");
  EXPECT_NE(out.find("Ｖｅｒｉｆｙエラー"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '>');
}

TEST_F(AssembleCommandTest, CommentsAreCutAndEmptyRemaindersAskAgain) {
  engine_.Run("A 100000");
  EXPECT_EQ(engine_.Run("-- a comment line"), "-- a comment line\n00100000\t\t\t");
  EXPECT_EQ(engine_.Run("  ; another"), "  ; another\n00100000\t\t\t");
  EXPECT_EQ(engine_.Run("MOV 1,r1 # one"), "MOV 1,r1 # one\r00100000 0A01\n00100002\t\t\t");
  EXPECT_EQ(engine_.Run("MOV 2,r2\t* two"), "MOV 2,r2\t* two\r00100002 1202\n00100004\t\t\t");
  EXPECT_EQ(engine_.Run("MOV 3,r3 // three"), "MOV 3,r3 // three\r00100004 1A03\n00100006\t\t\t");
  EXPECT_EQ(engine_.Run("MOV 4,r4 -- four"), "MOV 4,r4 -- four\r00100006 2204\n00100008\t\t\t");
  // Only after a blank: "--" inside the operands is not a comment, and the line fails.
  EXPECT_EQ(engine_.Run("MOV 5,r5--five"), "MOV 5,r5--five\n?\n00100008\t\t\t");
  engine_.Run(".");
}

TEST_F(AssembleCommandTest, LabelsAndDefinitionsGoToTheSymbolTables) {
  Symbols.SetUserSymbol = RecordSymbol;
  engine_.Run("A 100000");
  engine_.Run("NOP");
  EXPECT_EQ(engine_.Run("loop:"), "loop:\n00100002\t\t\t");
  EXPECT_EQ(engine_.Run("count = 10 ; the counter"), "count = 10 ; the counter\n00100002\t\t\t");
  engine_.Run(".");
  ASSERT_EQ(g_symbol_calls.size(), 4u);
  // Any symbol of the name goes first, then the name is defined.
  EXPECT_EQ(g_symbol_calls[0].name, "loop");
  EXPECT_TRUE(g_symbol_calls[0].remove);
  EXPECT_EQ(g_symbol_calls[1].name, "loop");
  EXPECT_FALSE(g_symbol_calls[1].remove);
  EXPECT_EQ(g_symbol_calls[1].value, kRam + 2);
  EXPECT_EQ(g_symbol_calls[3].name, "count");
  EXPECT_EQ(g_symbol_calls[3].value, 0x10u);

  // A full table is error 45; a bad value error 1.
  g_symbol_result = 3;
  engine_.Run("A 100000");
  std::string out = engine_.Run("loop:");
  EXPECT_NE(out.find("デバッグ情報領域がいっぱいです"), std::string::npos) << out;
  g_symbol_result = 0;
  engine_.Run("A 100000");
  out = engine_.Run("count = 1G");
  EXPECT_NE(out.find("データ指定が誤りです"), std::string::npos) << out;
}

TEST_F(AssembleCommandTest, ALabelDefinesASymbolAtTheLineAddress) {
  engine_.Run("A 100000");
  engine_.Run("NOP");
  uint32_t address = 0;
  ASSERT_EQ(LookupSymbolAddress("loop", &address), 0);  // not there before the label
  std::string out = engine_.Run("loop:");
  ASSERT_EQ(LookupSymbolAddress("loop", &address), 1) << out;
  EXPECT_EQ(address, 0x100002u);
  EXPECT_EQ(out.find("コマンド エラー"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '\t');  // A goes on at the same address
  EXPECT_EQ(engine_.Run(".").back(), '>');
}

// The code pane is redrawn before every prompt and once at the end; not while a macro runs.
TEST_F(AssembleCommandTest, TheCodePaneIsRedrawnExceptInMacros) {
  engine_.Run("A 100000");
  EXPECT_EQ(g_redraws, 1);
  engine_.Run("NOP");
  engine_.Run("NOP");
  EXPECT_EQ(g_redraws, 3);
  engine_.Run(".");
  EXPECT_EQ(g_redraws, 4);

  // A macro's lines feed the A inside it.
  g_redraws = 0;
  engine_.Run("{ASMLOOP");
  engine_.Run("A 100010");
  engine_.Run("MOV 7,r7");
  engine_.Run("DW ABCD");
  engine_.Run(".");
  engine_.Run("}");
  std::string out = engine_.Run("ASMLOOP");
  EXPECT_EQ(Ram(0x10, 4), (std::vector<uint8_t>{0x07, 0x3A, 0xCD, 0xAB})) << out;
  EXPECT_EQ(g_redraws, 1);  // the last redraw: no input file is being read
  EXPECT_EQ(out.back(), '>');
}

}  // namespace
