// The ELF reader's symbol pass: the global and weak symbols of ".symtab" into the symbol table.
#include <cstring>

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/symbol_table.h"

namespace {

constexpr uint8_t kBindGlobal = 1;
constexpr uint8_t kBindWeak = 2;

bool Cancelled() { return DownloadCancelled != 0; }

// True when a symbol added from index `from` on has exactly this name and address: the DWARF 2
// reader of -XC defined it already.
bool DefinedSince(uint32_t from, const char* name, uint32_t address) {
  const uint32_t* bucket = HashBucket(SymbolNameHash(name));
  if (from == kNoDwarfSymbols || !bucket) return false;
  for (uint32_t n = *bucket; n != 0;) {
    const SymbolRecord* symbol = SymbolByIndex(n - 1);
    if (!symbol) break;
    if (n - 1 >= from && symbol->address == address && !std::strcmp(SymbolNameText(*symbol), name))
      return true;
    n = symbol->next;
  }
  return false;
}

}  // namespace

int32_t ElfSymbolPass(uint32_t dwarf_symbols_from) {
  const ElfSectionRange table = ElfSections.symbols;
  const ElfSectionRange strings = ElfSections.symbol_strings;
  // Without a table there is nothing to add, but what the DWARF 2 reader of -XC added is sorted
  // all the same.
  if (table.size == 0 || strings.size == 0)
    return SortSymbolsByAddress() == 0 ? kLoadSuccess : kLoadTableFull;
  if (!ObjectRangeInFile(table.offset, table.size)) return kLoadBadFormat;
  SetStringTable(strings.offset, strings.size);
  const bool dwarf = ElfSections.dwarf_flags & kDwarf2Sections;
  const uint32_t count = table.size / kElfSymbolBytes;
  SeekObjectFile(kHandleHeaders, table.offset);
  for (uint32_t first = 0; first < count; first += kElfSymbolBatch) {
    const uint32_t batch = count - first < kElfSymbolBatch ? count - first : kElfSymbolBatch;
    vsupport::ByteCursor c = ReadObjectBytes(kHandleHeaders, batch * kElfSymbolBytes);
    if (Cancelled()) return kLoadSuccess;
    for (uint32_t i = 0; i < batch; ++i) {
      const uint32_t name_offset = c.U32();
      const uint32_t value = c.U32();
      c.Skip(4);  // size
      const uint8_t binding = c.U8() >> 4;
      c.Skip(1 + 2);  // other, section index
      if (!c.Ok()) return kLoadBadFormat;
      if (binding != kBindGlobal && binding != kBindWeak) continue;
      const char* name = ReadStringTableEntry(name_offset);
      if (Cancelled()) return kLoadSuccess;
      if (!name) return kLoadBadFormat;
      if (LoaderCompilerKind == kToolChainC) {
        if (name[0] == '.' && name[1] == '.') continue;
        if (dwarf) {
          if (name[0] == '_') ++name;
          if (DefinedSince(dwarf_symbols_from, name, value)) continue;
        }
      }
      if (AddSymbol(name, value, 0) != 0) return kLoadTableFull;
    }
  }
  return SortSymbolsByAddress() == 0 ? kLoadSuccess : kLoadTableFull;
}
