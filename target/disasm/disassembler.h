// The V850E disassembler: turns the instruction at a target address into one line of text and
// tells its length in halfwords. The first matching row of OpcodeTable names a format decoder
// that fills the operand values; the row's operand template lays them out as text.
//
// The decoding state below is module-level and shared with the line assembler.
#pragma once
#include <cstddef>
#include <cstdint>

#include "target/disasm/opcode_table.h"

struct InstructionWordsType {
  uint16_t hw1, hw2, hw3, hw4;  // halfwords at address, +2, +4, +6
  uint16_t second_state;        // 0: one halfword long; nonzero: at least two
  uint16_t extra_count;         // halfwords beyond the second (0, 1 or 2)
};
extern InstructionWordsType InstructionWords;

extern uint32_t DisassemblyAddress;  // the instruction being decoded; branch targets are relative

constexpr int kOperandValueCount = 8;  // the disassembler fills op0-op2, the assembler more
extern int32_t OperandValues[kOperandValueCount];
extern uint16_t AddressOperandFlag;  // op0 is an address: printed unsigned and annotated
extern uint16_t CalltFlag;           // set by the CALLT decoder

constexpr int kMnemonicBufferSize = 12;
extern char MnemonicBuffer[kMnemonicBufferSize];  // a name the decoder builds (SETFGT, LD.W)
extern const char* CurrentMnemonic;
extern uint16_t CurrentTemplateNumber;
extern const OpcodeRow* CurrentOpcodeRow;

// A text of one console line always fits in a buffer of this size.
constexpr size_t kDisassemblyTextSize = 201;

// What a disassembly found. The disassembler reports only through its results: it leaves the
// commands' error words alone, and the commands that show its text decide what a result means
// to them.
enum class DisasmStatus : uint8_t {
  kDecoded,     // a row matched
  kNoRow,       // no row matches the halfwords: "????"
  kUnreadable,  // the memory could not be read: "???"
};
struct DisasmResult {
  int halfwords;       // the instruction's length, 1 to 4 (1 for "???" and "????")
  size_t text_length;  // what strlen would say of the text written
  DisasmStatus status;
};

// Reads hw1 to hw4 at address, +2, +4 and +6 through the disassembler's services (after a
// failed driver read of hw1 no more: hw2 is then 0). False when one of them cannot be read.
bool FetchInstructionWords(uint32_t address);
// Fetches and disassembles; "???" (kUnreadable) when the memory cannot be read.
DisasmResult DisassembleAt(uint32_t address, char* text, size_t size);
// DisassembleAt's length in halfwords.
int DisassembleInstructionText(uint32_t address, char* text, size_t size);
// The same, and the length of the text written (what strlen would say).
int DisassembleInstructionText(uint32_t address, char* text, size_t size, size_t* text_length);
// Disassembles the halfwords already in InstructionWords as the instruction at `address`;
// "????" (kNoRow) when no row matches.
DisasmResult DisassembleWords(uint32_t address, char* text, size_t size);
// DisassembleWords' length in halfwords (1 to 4).
int DisassembleInstruction(uint32_t address, char* text, size_t size);

// The row search and format decoder of DisassembleWords without the text: matches the
// halfwords in InstructionWords as the instruction at `address` and fills the operand values,
// mnemonic and template. Returns the matched row, or null when none matches.
// Reads nothing from the target; the line assembler uses it to check what it encoded.
const OpcodeRow* DecodeInstructionWords(uint32_t address);
// The length in halfwords (1 to 4) of the instruction DecodeInstructionWords matched.
int DecodedInstructionLength();

struct TextCursor;
// Appends, through AppendLabelText, the label of the symbol or static variable nearest at or
// below `address` (the static and local variables are searched for the instruction at
// DisassemblyAddress), when `always` is set or the address is the symbol's own.
void AnnotateAddress(TextCursor& output, uint32_t address, bool always);

// Copies the current mnemonic into MnemonicBuffer, appends the disassembler's name of the
// condition `code` and makes the copy the current mnemonic.
void AppendConditionName(uint16_t code);
