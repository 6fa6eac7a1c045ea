// The V850E line assembler: turns one line of assembly text, in the form the disassembler
// prints, into instruction halfwords. The operand text selects an operand template; the first
// row of OpcodeTable with the typed mnemonic and that template whose encoder accepts the
// operands gives the instruction.
#pragma once
#include <cstdint>

// Assembles `text` (mnemonic and operands) as the instruction at DisassemblyAddress.
// True when it assembles: InstructionWords holds the halfwords (hw1; hw2 when the
// second-halfword state is nonzero; hw3 and hw4 by the extra-halfword count). False for an
// unknown mnemonic, operand text, operand shape or register, a value that does not fit, or no
// row of that mnemonic for those operands. The commands' error words are left alone.
bool AssembleLine(const char* text);

// The length in halfwords (1 to 4) of what AssembleLine put into InstructionWords.
int AssembledLength();
