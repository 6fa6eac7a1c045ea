// Move, fill, search and compare.
#include "target/memory_commands/block_commands.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/macro_state.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "engine/gui_request.h"
#include "target/access/target_access.h"
#include "target/memory_commands/entry_command.h"
#include "target/memory_commands/memory_commands.h"

namespace {

// Runs the move, fill, search and compare commands over ranges of target memory. One parser reads
// the size letter, the inclusive start and end and then the operand of the chosen kind, and aborts
// on bad input before the operation begins. Move and compare work in blocks through local buffers,
// search reads unit by unit, and fill is handed on as a pattern. Lengths and positions are counted
// in 64 bits, because a range ending at 0xFFFFFFFF would wrap in 32.
constexpr uint32_t kBreakCheckInterval = 256;

// The map check can leave TargetAccessError set; it is cleared so that the abort's message is the
// one report of the bad address.
[[noreturn]] void OutsideMap() {
  TargetAccessError = 0;
  ConsolePutChar('\n');
  AbortWithError(kErrorBusAddressMap);
}

uint32_t RequiredValue() {
  uint32_t value = ParseNextValueArg();
  if (CommandError) AbortWithError(kErrorBadAddress);
  return value;
}

int UnitBytes(uint16_t letter) { return letter == 'D' ? 4 : letter == 'W' ? 2 : 1; }

uint32_t ReadUnit(uint32_t address, int unit) {
  if (unit == 4) return ReadTargetWord(address);
  if (unit == 2) return ReadTargetHalf(address);
  return ReadTargetByte(address);
}

void Move(uint32_t start, uint32_t end, uint32_t destination) {
  // The end is inclusive: 0x1000 to 0x10FF is 256 bytes, and 0 to 0xFFFFFFFF needs a 33rd bit.
  uint64_t length = static_cast<uint64_t>(end) - start + 1;
  uint8_t piece[kMovePieceBytes];
  // Downwards when the destination lies above the start, so an overlapping block is read
  // before it is overwritten.
  bool downwards = destination > start;
  uint64_t done = 0;
  while (done < length) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kMovePieceBytes, length - done));
    // Going down, pieces are taken from the tail: 600 bytes move at offsets 344, 88 and 0 with
    // sizes 256, 256 and 88.
    uint64_t offset = downwards ? length - done - n : done;
    uint32_t from = start + static_cast<uint32_t>(offset);
    uint32_t to = destination + static_cast<uint32_t>(offset);
    ReadTargetBlock(piece, from, static_cast<uint16_t>(n));
    WriteTargetBlock(piece, to, static_cast<uint16_t>(n));
    done += n;
    // Between pieces, as search and compare do: a break key ends the move, and the key poll
    // lets the windows paint while a large block moves.
    if (done < length && CheckBreakKey()) break;
  }
  if (MacroDepth == 0) RequestWindowRefresh();
}

void Search(uint32_t start, uint32_t end, const DataList& list, int unit) {
  uint32_t values[kMaxDataListValues];
  // Shifting a 32-bit value by 32 is undefined, so the word mask is written out; the others come
  // to 0xFF and 0xFFFF. A typed 0x1FF thus matches a byte of 0xFF.
  uint32_t cut = unit == 4 ? 0xFFFFFFFFu : (1u << (8 * unit)) - 1u;
  for (int i = 0; i < list.count; ++i) values[i] = static_cast<uint32_t>(list.value[i]) & cut;
  // Words are tried at every second address, so a search from 0x1000 also finds a word at 0x1002.
  const uint32_t step = unit == 1 ? 1 : 2;
  bool found = false;
  uint64_t position = start;
  uint32_t checks = 0;
  // The first unit must end inside the range: words in 0x1000 to 0x1005 are tried at 0x1000 and
  // 0x1002.
  while (position + static_cast<uint64_t>(unit) - 1 <= end) {
    uint32_t address = static_cast<uint32_t>(position);
    bool match = true;
    for (int i = 0; i < list.count && match; ++i)
      match = ReadUnit(address + static_cast<uint32_t>(i * unit), unit) == values[i];
    if (match) {
      if (!found) ConsolePutChar('\n');
      found = true;
      ConsolePrintf("%08lx ", address);
    }
    position += step;
    if (++checks % kBreakCheckInterval == 0 && CheckBreakKey()) break;
  }
  // Clears what failed reads left behind, so a finished search leaves no access error pending.
  TargetAccessError = 0;
  if (!found) PrintMessage(kMessageSearchDataNotFound);
}

void Compare(uint32_t start, uint32_t end, uint32_t second) {
  PrintMessage(kMessageCompareStart);
  uint64_t length = static_cast<uint64_t>(end) - start + 1;
  uint8_t first_piece[kComparePieceBytes];
  uint8_t second_piece[kComparePieceBytes];
  bool differs = false;
  uint64_t done = 0;
  while (done < length) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kComparePieceBytes, length - done));
    uint32_t a = start + static_cast<uint32_t>(done);
    uint32_t b = second + static_cast<uint32_t>(done);
    ReadTargetBlock(first_piece, a, static_cast<uint16_t>(n));
    ReadTargetBlock(second_piece, b, static_cast<uint16_t>(n));
    for (uint32_t i = 0; i < n; ++i) {
      if (first_piece[i] == second_piece[i]) continue;
      if (!differs) ConsolePutChar('\n');
      differs = true;
      ConsolePrintf("%08lx ", a + i);
      ConsolePrintf(" %02x  %02x  ", first_piece[i], second_piece[i]);
      ConsolePrintf("%08lx ", b + i);
    }
    done += n;
    if (CheckBreakKey()) break;
  }
  PrintMessage(differs ? kMessageCompareEnd : kMessageCompareOk);
}

}  // namespace

void MemoryBlockCommand(int kind) {
  uint16_t letter = ReadByteWordDoubleSize(1);
  uint32_t start = ParseValueArg();
  if (CommandError) AbortWithError(kErrorBadAddress);
  uint32_t end = RequiredValue();
  if (end < start) AbortWithError(kErrorBadAddress);
  if (!IsValidTargetAddress(start) || !IsValidTargetAddress(end)) OutsideMap();
  SkipBlanks();
  if (*CommandCursor == ',') ++CommandCursor;

  switch (kind) {
    case kBlockMove: {
      uint32_t destination = RequiredValue();
      Move(start, end, destination);
      break;
    }
    case kBlockCompare: {
      uint32_t second = RequiredValue();
      Compare(start, end, second);
      break;
    }
    default: {
      DataList list;
      ParseDataList(&list);
      if (CommandError || list.count == 0) AbortWithError(kErrorBadAddress);
      if (kind == kBlockFill) {
        uint32_t values[kMaxDataListValues];
        for (int i = 0; i < list.count; ++i) values[i] = static_cast<uint32_t>(list.value[i]);
        int unit_code = letter == 'D' ? 2 : letter == 'W' ? 1 : 0;
        uint64_t length = static_cast<uint64_t>(end) - start + 1;
        // The whole address space does not fit the fill's 32-bit length: two halves.
        if (length > 0xFFFFFFFFull) {
          // Reached only for 0 to 0xFFFFFFFF, whose length is 0x100000000. The upper half is
          // filled only when the lower one returned 0.
          if (TargetFillPattern(start, 0x80000000u, list.count, values, unit_code) == 0)
            TargetFillPattern(start + 0x80000000u, 0x80000000u, list.count, values, unit_code);
        } else {
          TargetFillPattern(start, static_cast<uint32_t>(length), list.count, values, unit_code);
        }
        RequestWindowRefresh();
      } else {
        Search(start, end, list, UnitBytes(letter));
      }
      break;
    }
  }
}

void MoveCommand() { MemoryBlockCommand(kBlockMove); }
void FillCommand() { MemoryBlockCommand(kBlockFill); }
void SearchCommand() { MemoryBlockCommand(kBlockSearch); }
void CompareCommand() { MemoryBlockCommand(kBlockCompare); }
