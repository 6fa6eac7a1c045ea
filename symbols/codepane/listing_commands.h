// The commands that point the code pane at code or list code on the console: U (disassembly in
// the pane) and UX (a console listing of labels, source lines and instructions), V (a source
// file in the pane), and UPUSH, UPOP and UEND (a small stack of disassembly positions). The A
// command that assembles into memory is target/asm's.
#pragma once
#include <cstdint>

constexpr int kListingStackEntries = 8;

// The listing commands' words: the stack of disassembly positions and the line V works on.
struct ListingCommandState {
  uint32_t ListingPositionStack[kListingStackEntries] = {};
  uint16_t count = 0;         // 0 to 8
  uint16_t CodeJumpLine = 0;  // the line of the last V reference
};
extern ListingCommandState ListingCommands;
inline uint16_t& CodeJumpLine = ListingCommands.CodeJumpLine;

void DisassembleCommand();  // U, UX (token 0xAA)
void ViewSourceCommand();   // V (0xD3)
void PushListingCommand();  // UPUSH (0xC8)
void PopListingCommand();   // UPOP (0xC9)
void ListingEndCommand();   // UEND (0xCA)
// Shows a file at a line in the source view, making a module for a file that has none.
void ShowSourceReference(const char* file, uint32_t line);
void InstallListingCommands();
void ResetListingCommands();
