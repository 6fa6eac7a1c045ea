// The walk of the DWARF 2 reader over the compilation units of ".debug_info", entry by entry:
// the nesting of entries with children, the skip over discarded functions, the dispatch by tag
// and the storing of each entry's record in its type-map slot.
#include "symbols/readers/dwarf2_reader.h"

#include "symbols/readers/compilation_directories.h"
#include "symbols/readers/dwarf_abbreviations.h"
#include "symbols/readers/dwarf_entry.h"
#include "symbols/readers/dwarf_scopes.h"
#include "symbols/readers/dwarf_types.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/storage/scopes.h"

namespace {

using vsupport::ByteCursor;

// A unit's header after its length: version, abbreviation offset, address size.
constexpr uint32_t kUnitHeaderRest = 7;
constexpr uint32_t kUnitLengthBytes = 4;
constexpr uint32_t kTypeMapBlockShift = 13;

bool Bad() { return DwarfFail(kLoadBadFormat); }

// Stores an entry's record bytes in its type-map slot.
bool StoreEntryRecord(uint32_t key, const TypeRecordWriter& out, TypeIndex* stored) {
  const TypeIndex type = EntrySlotType(key);
  if (type == 0) return false;
  if (StoreTypeRecord(type - kFirstSlotType, out.data, out.data + out.length, kNoPoolHandle))
    return DwarfFail(kLoadTableFull);
  *stored = type;
  return true;
}

// The end of a list of siblings (code 0).
bool EndSiblings() {
  Dwarf2ReaderState& reader = Dwarf2Reader;
  if (reader.depth == 0) return true;
  bool ok = true;
  if (reader.skip_depth) {
    // Inside a skipped entry nothing is finished; the skip ends with its entry's children.
    if (reader.depth == reader.skip_depth) reader.skip_depth = 0;
  } else {
    const uint8_t tag = reader.nesting[reader.depth - 1];
    if (tag == kTagSubprogram)
      FinishFunction(reader.function_type[reader.depth - 1],
                     reader.parameter_count[reader.depth - 1]);
    else
      ok = FinishTypeEntry(tag);
  }
  --reader.depth;
  return ok;
}

// Handles one entry by its tag; the record bytes it makes of the entry alone go to `out`.
bool HandleEntry(uint8_t tag, const DwarfEntry& entry, uint32_t key, bool has_children,
                 TypeRecordWriter& out) {
  Dwarf2ReaderState& reader = Dwarf2Reader;
  switch (tag) {
    case kTagCompileUnit: reader.depth = 0; return HandleCompileUnit(entry);
    case kTagSubprogram:
    case kTagInlinedSubroutine: return HandleFunction(entry, key, has_children, out);
    case kTagFormalParameter:
      if (DwarfParentTag() == kTagSubprogram) ++reader.parameter_count[reader.depth - 1];
      return HandleVariable(entry, out);
    case kTagVariable: return HandleVariable(entry, out);
    case kTagLexicalBlock: return HandleLexicalBlock(entry);
    case kTagLabel:
    case kTagUnspecifiedParameters:
    case kTagVendor: return true;
    case kTagSubroutineType:
    case kTagBaseType:
    case kTagPointerType:
    case kTagReferenceType:
    case kTagTypedef:
    case kTagConstType:
    case kTagVolatileType:
    case kTagArrayType:
    case kTagSubrangeType:
    case kTagStructureType:
    case kTagUnionType:
    case kTagClassType:
    case kTagMember:
    case kTagInheritance:
    case kTagEnumerationType:
    case kTagEnumerator: return HandleTypeEntry(tag, entry, key, has_children, out);
    default: reader.unknown_tag_seen = 1; return true;
  }
}

// One entry from its abbreviation code on; `entry` keeps the fields that are not reset.
bool ReadEntry(ByteCursor& unit, uint64_t code, uint32_t key, DwarfEntry& entry) {
  Dwarf2ReaderState& reader = Dwarf2Reader;
  uint8_t bytes[kEntryRecordBytes];
  TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);

  if (code == kPrebuiltTypeCode) {
    const TypeIndex prebuilt = unit.U32();
    if (!unit.Ok() || prebuilt > reader.options.prebuilt_type_limit) return Bad();
    if (reader.skip_depth) return true;
    PutTypeEntry(out, kTypeEntry, prebuilt);
    TypeIndex stored = 0;
    return StoreEntryRecord(key, out, &stored);
  }

  ByteCursor spec;
  if (!FindAbbreviation(code, &spec)) return Bad();
  uint8_t tag = spec.U8();
  if (tag > kTagLastOneByte) {
    spec.Seek(spec.Offset() - 1);
    spec.Uleb128();
    tag = kTagVendor;
  }
  const bool has_children = spec.U8() != 0;
  if (!spec.Ok()) return Bad();
  ResetDwarfEntry(entry);
  if (!WalkAttributes(spec, unit, entry)) return false;

  if (reader.skip_depth && tag == kTagCompileUnit) reader.skip_depth = 0;
  TypeIndex function = 0;
  if (!reader.skip_depth) {
    if (!HandleEntry(tag, entry, key, has_children, out)) return false;
    if (out.length) {
      TypeIndex stored = 0;
      if (!StoreEntryRecord(key, out, &stored)) return false;
      if (tag == kTagSubprogram) function = stored;
    }
  }
  if (has_children) {
    if (reader.depth >= kMaxNestingDepth) return Bad();
    reader.function_type[reader.depth] = function;
    reader.parameter_count[reader.depth] = 0;
    reader.nesting[reader.depth++] = tag;
  }
  return true;
}

// One compilation unit: `unit` covers it from its length field to its end.
bool ReadUnit(ByteCursor unit, DwarfEntry& entry) {
  Dwarf2ReaderState& reader = Dwarf2Reader;
  unit.Skip(kUnitLengthBytes);
  unit.U16();  // the version, not checked
  const uint32_t abbreviations = unit.U32();
  unit.U8();  // the address size, not checked
  if (!unit.Ok()) return Bad();

  reader.depth = 0;
  reader.skip_depth = 0;
  reader.unit_line_offset = kNoLineOffset;
  reader.unit_scope = kNoScope;
  reader.unit_base = 0;
  reader.scope_chain_open = false;
  ResetTypeBuilder();
  TypeMapUnitOffset = reader.sections->info.file_offset + reader.unit_start;

  const int abbreviation_result = LoadAbbreviations(abbreviations);
  if (abbreviation_result) return DwarfFail(static_cast<uint16_t>(abbreviation_result));
  const uint32_t size = reader.unit_end - reader.unit_start;
  const uint32_t blocks = (size >> kTypeMapBlockShift) + 1;
  if (PrepareTypeMap(blocks * kTypeMapEntriesPerBlock)) return DwarfFail(kLoadTableFull);

  while (!unit.AtEnd()) {
    if (DwarfCancelled()) return true;
    const uint32_t key = TypeMapUnitOffset + static_cast<uint32_t>(unit.Offset());
    const uint64_t code = unit.Uleb128();
    if (!unit.Ok()) return Bad();
    if (code == 0) {
      if (!EndSiblings()) return false;
      continue;
    }
    if (!ReadEntry(unit, code, key, entry)) return false;
  }
  return true;
}

}  // namespace

int ReadDwarf2Info(const DwarfSections& sections, const DwarfReadOptions& options) {
  Dwarf2ReaderState& reader = Dwarf2Reader;
  reader = {};
  reader.sections = &sections;
  reader.options = options;
  reader.unit_scope = kNoScope;
  reader.unit_base = 0;
  ClearCompilationDirectories();
  if (!sections.info.present()) return kLoadSuccess;
  ReleaseAbbreviations();
  ResetTypeMap();

  DwarfEntry entry = {};
  ResetDwarfEntry(entry);
  entry.high_pc = 0;
  ByteCursor info(sections.info.bytes);
  while (!info.AtEnd() && !reader.error && !DwarfCancelled()) {
    reader.unit_start = static_cast<uint32_t>(info.Offset());
    const uint32_t length = info.U32();
    // A unit that cannot hold its header, or runs past the section (a 64-bit unit among them).
    if (!info.Ok() || length < kUnitHeaderRest || length > info.Remaining()) {
      Bad();
      break;
    }
    reader.unit_end = reader.unit_start + kUnitLengthBytes + length;
    info.Seek(reader.unit_start);
    if (!ReadUnit(info.SubCursor(kUnitLengthBytes + length), entry)) break;
  }

  ReleaseAbbreviations();
  ResetTypeMap();
  return reader.error;
}

void ResetDwarfReaders() {
  Dwarf2Reader = {};
  Dwarf2Reader.unit_scope = kNoScope;
  Dwarf2Reader.unit_base = 0;
  ReleaseAbbreviations();
  ReleaseTypeBuilder();
  ClearCompilationDirectories();
  ResetTypeMap();
}
