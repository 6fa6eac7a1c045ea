// The COFF reader's symbol pass: every entry of the symbol table with its auxiliary entries, by
// storage class, into global symbols, scope records (modules, functions and blocks with their
// variables), type records and, through the functions' line numbers, source lines.
//
// A module's scope record is made only when something is recorded in it, so a file entry that
// is followed directly by the next one leaves no empty module behind.
#include <algorithm>
#include <cstring>

#include "support/byte_cursor.h"
#include "symbols/readers/coff_loader.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"

namespace {

constexpr uint32_t kMaxBlockDepth = 10;
constexpr uint16_t kSectionOfFunctionStatics = 3;  // -XG: statics inside functions

struct FunctionState {
  bool valid;
  uint32_t start;
  uint32_t line_pointer;  // 0: the function has no line numbers
  TypeIndex type;
  uint32_t parameters;
};

struct ModuleState {
  bool named;  // a file entry named the module
  char name[kCoffNameSize];
  bool recorded;    // its scope record exists
  uint32_t record;  // 0-based
  bool has_address;
  bool lines_begun;  // BeginModule ran for it
  bool chain_open;   // a chain of kind-2 records is open
};

struct SymbolPassState {
  FunctionState function;
  ModuleState module;
  uint32_t depth;
  uint32_t blocks[kMaxBlockDepth];
};
SymbolPassState g;

bool Cancelled() { return DownloadCancelled != 0; }

// Entry `index` with its first auxiliary entry; false when it or its auxiliary entries run
// past the symbol table.
bool ReadSymbolEntry(uint32_t index, CoffSymbol* symbol) {
  SeekObjectFile(kHandleHeaders, index * kCoffSymbolBytes, CoffFile.symbol_table);
  vsupport::ByteCursor c = ReadObjectBytes(kHandleHeaders, kCoffSymbolBytes);
  *symbol = {};
  symbol->index = index;
  std::span<const uint8_t> name = c.Bytes(kCoffInlineNameBytes);
  if (c.Ok()) std::memcpy(symbol->name, name.data(), kCoffInlineNameBytes);
  symbol->value = c.U32();
  symbol->section = static_cast<int16_t>(c.U16());
  symbol->type = c.U16();
  symbol->storage_class = c.U8();
  symbol->aux_count = c.U8();
  if (!c.Ok()) return false;
  if (uint64_t{index} + 1 + symbol->aux_count > CoffFile.symbol_count) return false;
  if (symbol->aux_count > 0) {
    vsupport::ByteCursor aux = ReadObjectBytes(kHandleHeaders, kCoffSymbolBytes);
    std::span<const uint8_t> bytes = aux.Bytes(kCoffSymbolBytes);
    if (!aux.Ok()) return false;
    std::memcpy(symbol->aux, bytes.data(), kCoffSymbolBytes);
  }
  return true;
}

bool IsFunction(const CoffSymbol& s) {
  return ((s.type >> kCoffDerivationShift) & 3) == kDerivedFunction;
}

bool FunctionHasLines() { return g.function.valid && g.function.line_pointer != 0; }

// The module's scope record, made when the first thing is recorded in it.
int32_t RecordModule() {
  if (!g.module.named) return kLoadSuccess;
  if (g.module.recorded) return kLoadSuccess;
  const NameHandle name = MakeNameHandle(g.module.name);
  if (g.module.name[0] != '\0' && name == kNoPoolHandle) return kLoadTableFull;
  const ScopeRecord record = {kScopeModule, 0, 0, 0, 0, name, 0};
  if (AddScopeRecord(record)) return kLoadTableFull;
  g.module.recorded = true;
  g.module.record = ScopeCount - 1;
  return kLoadSuccess;
}

ScopeRecord* ModuleRecord() {
  return g.module.recorded ? ScopeRecordByIndex(g.module.record) : nullptr;
}

int32_t AddVariable(uint16_t kind, TypeIndex type, uint32_t location, const char* name) {
  if (!g.module.named) return kLoadSuccess;  // a variable belongs to a module
  int32_t result = RecordModule();
  if (result != kLoadSuccess) return result;
  return AddScopeEntry(kind, type, location, name) ? kLoadTableFull : kLoadSuccess;
}

void CloseModule() {
  if (g.module.lines_begun) EndModule();
  g.module = {};
  g.depth = 0;
}

int32_t FileEntry(const CoffSymbol& s) {
  CloseModule();
  g.module.named = true;
  if (s.aux_count == 0) return kLoadSuccess;
  char* name = g.module.name;
  vsupport::ByteCursor aux(s.aux, sizeof s.aux);
  if (aux.U32() == 0) {
    const char* text = ReadStringTableEntry(CoffAuxU32(s, kAuxFileNameOffset));
    if (!text) return kLoadBadFormat;
    const size_t n = strnlen(text, kCoffNameSize - 1);
    std::memcpy(name, text, n);
    name[n] = '\0';
  } else {
    const size_t n = strnlen(reinterpret_cast<const char*>(s.aux), kCoffFileNameBytes);
    std::memcpy(name, s.aux, n);
    name[n] = '\0';
  }
  return kLoadSuccess;
}

// The module's record covers [start, end) too: its address is lowered and its range widened.
void WidenModule(uint32_t start, uint32_t end) {
  ScopeRecord* module = ModuleRecord();
  if (!module || end <= start) return;
  // The record is packed: its fields are copied, never bound to references.
  const uint32_t location = module->location;
  const uint32_t size = module->size;
  const uint32_t low = g.module.has_address ? std::min(location, start) : start;
  const uint32_t high = g.module.has_address ? std::max(location + size, end) : end;
  module->location = low;
  module->size = high - low;
  g.module.has_address = true;
}

// A function with a size becomes the current function, and its code belongs to its module
// (also without line numbers, so that the module's statics are found at its addresses).
int32_t TakeFunction(const CoffSymbol& s, TypeIndex type) {
  if (!IsFunction(s) || s.aux_count == 0 || CoffAuxU32(s, kAuxFunctionSize) == 0)
    return kLoadSuccess;
  g.function = {true, s.value, CoffAuxU32(s, kAuxLinePointer), type, 0};
  if (!g.module.named) return kLoadSuccess;
  const int32_t result = RecordModule();
  if (result != kLoadSuccess) return result;
  const uint32_t size = CoffAuxU32(s, kAuxFunctionSize);
  WidenModule(s.value, s.value + size >= s.value ? s.value + size : 0xFFFFFFFF);
  return kLoadSuccess;
}

int32_t ExternalEntry(const CoffSymbol& s) {
  TypeIndex type = 0;
  int32_t result = CoffTypeIndex(s.type, s, &type);
  if (result != kLoadSuccess) return result;
  result = TakeFunction(s, type);
  if (result != kLoadSuccess) return result;
  char name[kCoffNameSize];
  if (!CoffSymbolName(s, true, name, sizeof name)) return kLoadBadFormat;
  if (name[0] == '\0') return kLoadSuccess;
  return AddSymbol(name, s.value, type) ? kLoadTableFull : kLoadSuccess;
}

int32_t StaticEntry(const CoffSymbol& s) {
  if ((s.type & kCoffBaseMask) == 0) return kLoadSuccess;  // section names and labels
  TypeIndex type = 0;
  int32_t result = CoffTypeIndex(s.type, s, &type);
  if (result != kLoadSuccess) return result;
  result = TakeFunction(s, type);
  if (result != kLoadSuccess) return result;
  if (IsFunction(s)) {
    // A static function is a global symbol as an external one is: it can be named anywhere.
    char symbol[kCoffNameSize];
    if (!CoffSymbolName(s, true, symbol, sizeof symbol)) return kLoadBadFormat;
    if (symbol[0] != '\0' && AddSymbol(symbol, s.value, type)) return kLoadTableFull;
  }
  if (g.depth == 0 ||
      (LoaderCompilerKind == kToolChainGnu && s.section == kSectionOfFunctionStatics)) {
    if (g.module.chain_open) {
      if (IsFunction(s)) {
        CloseScopeChain(0);
      } else {
        const uint32_t end = ScopeCount;
        const ScopeRecord record = {kScopeChainEnd, 0, 0, 0, 0, 0, 0};
        if (AddScopeRecord(record)) return kLoadTableFull;
        CloseScopeChain(end);
      }
      g.module.chain_open = false;
    }
  }
  char name[kCoffNameSize];
  if (!CoffSymbolName(s, false, name, sizeof name)) return kLoadBadFormat;
  return AddVariable(kScopeStatic, type, s.value, name);
}

int32_t LocalEntry(const CoffSymbol& s) {
  if (g.depth == 0) return kLoadSuccess;
  TypeIndex type = 0;
  int32_t result = CoffTypeIndex(s.type, s, &type);
  if (result != kLoadSuccess || type == 0) return result;
  const bool in_register =
      s.storage_class == kClassRegister || s.storage_class == kClassRegisterParameter;
  if (s.storage_class == kClassArgument || s.storage_class == kClassRegisterParameter)
    ++g.function.parameters;
  char name[kCoffNameSize];
  if (!CoffSymbolName(s, true, name, sizeof name)) return kLoadBadFormat;
  return AddVariable(in_register ? kScopeRegister : kScopeFrame, type, s.value, name);
}

// The function's parameter count goes into the last byte of its function record.
void NoteParameterCount() {
  if (g.function.parameters == 0) return;
  uint32_t length = 0;
  const uint32_t* slot = TypeSlotByIndex(g.function.type);
  uint8_t* record = slot ? PoolItemData(*slot, &length) : nullptr;
  if (!record || length != kCoffFunctionRecordBytes || record[0] != kTagFunction ||
      record[kCoffFunctionRecordBytes - 2] != kCoffParameterMark)
    return;
  record[kCoffFunctionRecordBytes - 1] =
      static_cast<uint8_t>(std::min<uint32_t>(g.function.parameters, 255));
}

// ".bb" and ".bf" begin, ".eb" and ".ef" end; `next` moves past the block when it is not read.
int32_t BlockEntry(const CoffSymbol& s, uint32_t* next) {
  const bool function = s.storage_class == kClassFunction;
  const bool begins = s.name[1] == 'b';
  if (begins) {
    if (!FunctionHasLines()) {
      // Passed over up to the entry after its end (an index of this table, further on).
      if (s.aux_count == 0) return kLoadSuccess;
      const uint32_t end = CoffAuxU32(s, kAuxEndIndex);
      if (end <= s.index || end > CoffFile.symbol_count) return kLoadBadFormat;
      *next = end;
      return kLoadSuccess;
    }
    int32_t result = RecordModule();
    if (result != kLoadSuccess) return result;
    const uint32_t start = function ? std::min(s.value, g.function.start) : s.value;
    if (g.depth < kMaxBlockDepth) {
      const ScopeRecord record = {kScopeBlock, start, 0, 0, 0, kBlockScopeName, 0};
      if (g.module.recorded) {
        if (AddScopeRecord(record)) return kLoadTableFull;
        g.module.chain_open = true;
        g.blocks[g.depth] = ScopeCount - 1;
      } else {
        g.blocks[g.depth] = kNoScope;
      }
    }
    if (function) {
      if (ScopeRecord* module = ModuleRecord()) {
        if (!g.module.has_address || start < module->location) {
          if (g.module.has_address && module->size != 0) module->size += module->location - start;
          module->location = start;
          g.module.has_address = true;
        }
      }
      WidenCodeRange(start, start);
      // Lines belong to the source file a file entry named.
      if (g.module.named) {
        const uint16_t base_line = static_cast<uint16_t>(CoffAuxU16(s, kAuxLine) - 1);
        result = ReadFunctionLines(g.function.line_pointer, g.function.start, base_line,
                                   g.module.name, &g.module.lines_begun);
        if (result != kLoadSuccess) return result;
      }
    }
    ++g.depth;
    return kLoadSuccess;
  }
  if (g.depth == 0) return kLoadSuccess;  // an end without its begin
  --g.depth;
  const uint32_t end = s.value + 1;
  if (g.depth < kMaxBlockDepth && g.blocks[g.depth] != kNoScope) {
    ScopeRecord* block = ScopeRecordByIndex(g.blocks[g.depth]);
    if (block) block->size = end >= block->location ? end - block->location : 0;
  }
  if (function) {
    if (ScopeRecord* module = ModuleRecord()) {
      // The record is packed: its fields are copied, never bound to references.
      const uint32_t location = module->location;
      const uint32_t size = module->size;
      if (g.module.has_address && end >= location) module->size = std::max(size, end - location);
    }
    WidenCodeRange(g.function.start, end);
    NoteParameterCount();
  }
  return kLoadSuccess;
}

// One entry; `next` is the index read after it.
int32_t SymbolEntry(const CoffSymbol& s, uint32_t* next) {
  char name[kCoffNameSize];
  switch (s.storage_class) {
    case kClassExternal: return ExternalEntry(s);
    case kClassStatic: return StaticEntry(s);
    case kClassAuto:
    case kClassArgument:
    case kClassRegister:
    case kClassRegisterParameter: return LocalEntry(s);
    case kClassStructTag:
    case kClassUnionTag:
      if (s.type != kCoffBaseStruct && s.type != kCoffBaseUnion) return kLoadSuccess;
      [[fallthrough]];
    case kClassEnumTag:
      if (!CoffSymbolName(s, true, name, sizeof name)) return kLoadBadFormat;
      return OpenCoffTag(s, name, *next);
    case kClassTypedef: {
      TypeIndex type = 0;
      int32_t result = CoffTypeIndex(s.type, s, &type);
      if (result != kLoadSuccess) return result;
      uint8_t bytes[5];
      TypeRecordWriter w = MakeTypeRecordWriter(bytes, sizeof bytes);
      PutTypeEntry(w, kTypeEntry, type);
      TypeIndex alias = 0;
      result = StoreNewCoffRecord(bytes, w.length, &alias);
      if (result != kLoadSuccess) return result;
      uint32_t* entry = CoffTypeMapEntry(s.index);
      if (entry) *entry = alias;
      return kLoadSuccess;
    }
    case kClassMemberOfStruct:
    case kClassMemberOfUnion:
    case kClassBitField:
    case kClassMemberOfEnum:
      if (!CoffSymbolName(s, true, name, sizeof name)) return kLoadBadFormat;
      return AddCoffMember(s, name);
    case kClassEndOfStruct: return EndCoffTag(next);
    case kClassBlock:
    case kClassFunction: return BlockEntry(s, next);
    case kClassFile: return FileEntry(s);
    default: return kLoadSuccess;
  }
}

}  // namespace

int32_t CoffSymbolPass() {
  g = {};
  if (CoffFile.symbol_count == 0) return kLoadSuccess;
  int32_t result = PrepareTypeMap(CoffFile.symbol_count);
  if (result != kLoadSuccess) return result;
  uint32_t index = 0;
  while (index < CoffFile.symbol_count) {
    CoffSymbol s;
    if (!ReadSymbolEntry(index, &s)) return Cancelled() ? kLoadSuccess : kLoadBadFormat;
    uint32_t next = index + 1 + s.aux_count;
    result = SymbolEntry(s, &next);
    if (result != kLoadSuccess || Cancelled()) return result;
    index = next;
  }
  CloseModule();
  return kLoadSuccess;
}
