// Test support of the expression evaluator: a small program as a loader would leave it. Its
// globals lie in the board's memory with symbols and type records, main's frame holds locals
// (frame base kFrameBase, some in registers), and main.c has line records. The built-in board
// is connected; the symbol tables, the frame services and the registers are set up by Build()
// and put back by the destructor.
//
//   int count = 42;            uint ucount = 1;          int neg = -1;
//   int word = 0x11223344;     int table[4] = {10, 20, 30, 40};
//   int* ptr = &table[1];      int* ptr2 = &table[0];
//   struct bits { uint low : 4; uint f : 3; uint rest : 25; } flags;   (word 0xAAAAAAAA)
//   struct point { int x, y; } point = {3, 4};   struct point* pp = &point;
//   typedef uint count_u; count_u tcount = 1;    (its TypeIndex's low bits say int)
//   typedef int int_t;    int_t tint = 1;        (its TypeIndex's low bits say uint)
//   float fval = 1.5;  double dval = 2.25;  long long big;  unsigned long long ubig;
//   big_dwarf and ubig_dwarf: big and ubig typed as the DWARF reader types them (0 and 4);
//   short short_v = -2;  char char_v = 'A';  uchar uchar_v = 0xF0;  bool bool_v (byte 2);
//   enum color color = 5;   static int file_static = 99;   int main();  void helper();
//   main's locals: int sum = 7 (frame -8), int wide = 0x12345678 (frame -12, its scope record
//   with a nonzero size field), int reg in r20 = 123, double rd in r30/r31, double bad in r31.
#pragma once
#include <cstdint>
#include <string>

#include "symbols/value_record.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/target_test_support.h"

namespace evaltest {

constexpr uint32_t kMain = 0x00100000;    // lines 10, 11, 12 at +0, +4, +8
constexpr uint32_t kHelper = 0x00100040;  // no line starts here; line 20 at +4
constexpr uint32_t kCodeSize = 0x100;
constexpr uint32_t kCount = 0x00100100;
constexpr uint32_t kUcount = 0x00100104;
constexpr uint32_t kNeg = 0x00100108;
constexpr uint32_t kWord = 0x0010010C;
constexpr uint32_t kTable = 0x00100110;
constexpr uint32_t kPtr = 0x00100120;
constexpr uint32_t kPtr2 = 0x00100124;
constexpr uint32_t kFlags = 0x00100130;
constexpr uint32_t kPoint = 0x00100140;
constexpr uint32_t kPointPtr = 0x00100148;
constexpr uint32_t kTcount = 0x0010014C;
constexpr uint32_t kTint = 0x00100150;
constexpr uint32_t kFval = 0x00100154;
constexpr uint32_t kDval = 0x00100158;
constexpr uint32_t kBig = 0x00100160;
constexpr uint32_t kUbig = 0x00100168;
constexpr uint32_t kShort = 0x00100170;
constexpr uint32_t kChar = 0x00100172;
constexpr uint32_t kUchar = 0x00100173;
constexpr uint32_t kBool = 0x00100174;
constexpr uint32_t kColor = 0x00100178;
constexpr uint32_t kFileStatic = 0x0010017C;
constexpr uint32_t kFrameBase = 0x00100200;
constexpr uint32_t kSum = kFrameBase - 8;
constexpr uint32_t kWide = kFrameBase - 12;
constexpr uint32_t kSp = 0x001001F0;
constexpr uint32_t kPc = kMain + 4;
constexpr uint32_t kFlagsWord = 0xAAAAAAAA;

// Type indexes the program's records get (in the order the loader made them).
constexpr uint32_t kIntArray4 = 512;
constexpr uint32_t kCountU = 514;  // typedef of uint
constexpr uint32_t kBits = 515;
constexpr uint32_t kPointType = 516;
constexpr uint32_t kPointPointer = 517;
constexpr uint32_t kIntT = 518;  // typedef of int
constexpr uint32_t kMainType = 519;
constexpr uint32_t kColorType = 520;
constexpr uint32_t kIntPointer = 521;

// The pieces: the frame services (frame base, main's frame words), the tables (symbol storage
// already set up), the memory and the registers.
// The evaluator's tests name their frame themselves instead of asking the unwinder (whose
// tests are its own): the scope at the PC and the live registers.
void InstallFrameOfThePc();
void InstallProgramFrame();
void BuildProgramTables();
void WriteProgramData(vboard::Board& board);

// The whole program on a board of its own.
class EvaluatorProgram {
 public:
  EvaluatorProgram();
  ~EvaluatorProgram();
  EvaluatorProgram(const EvaluatorProgram&) = delete;
  EvaluatorProgram& operator=(const EvaluatorProgram&) = delete;

  // Symbols, types, scopes, lines, memory and registers.
  void Build();
  // Memory and registers back to their first values (after a case that wrote them).
  void ResetData();

  uint32_t Word(uint32_t address);
  void SetWord(uint32_t address, uint32_t value);
  vboard::Board& board() { return connection_.board(); }

 private:
  // The link writes its logs into the working directory.
  vtest::ScratchDirectory directory_{vtest::ScratchDirectory::kEnter, "vantrel_evaluator"};
  targettest::BoardConnection connection_;
};

// C mode at the PC: CommandError afterwards (cleared), the value in *value.
int EvaluateC(const std::string& text, ValueRecord* value, bool assign = false);
// Command-argument mode: CommandError (cleared); the whole text must be taken.
int EvaluateArgument(const std::string& text, uint32_t* value);

}  // namespace evaltest
