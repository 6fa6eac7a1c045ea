// Commands over whole ranges of target memory: move M, fill F, search S and compare C.
#pragma once
#include <cstdint>

enum MemoryBlockKind : int { kBlockMove = 0, kBlockFill = 1, kBlockSearch = 2, kBlockCompare = 3 };

constexpr uint32_t kMovePieceBytes = 256;
constexpr uint32_t kComparePieceBytes = 1024;

// M start,end,destination; F start,end,values; S start,end,values; C start,end,second start.
void MemoryBlockCommand(int kind);
void MoveCommand();
void FillCommand();
void SearchCommand();
void CompareCommand();
