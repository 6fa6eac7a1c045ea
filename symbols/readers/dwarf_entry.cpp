// The attributes of one DWARF 2 entry: the walk over its abbreviation's attribute list, the
// value of each form, what each attribute sets in the entry record, and location expressions.
#include "symbols/readers/dwarf_entry.h"

#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/load_result.h"

namespace {

using vsupport::ByteCursor;

bool Bad() { return DwarfFail(kLoadBadFormat); }

// The TypeIndex of the entry a reference names: a ref_addr value counts from the start of
// ".debug_info", the other references from the start of the unit. A reference outside its
// section or unit is bad format; one into another unit (which the type map does not hold) gives
// no type.
bool ReferencedType(uint64_t value, bool from_section, TypeIndex* type) {
  const Dwarf2ReaderState& reader = Dwarf2Reader;
  const uint64_t info_size = reader.sections->info.bytes.size();
  uint64_t offset = value;
  if (from_section) {
    if (offset >= info_size) return Bad();
    if (offset < reader.unit_start || offset >= reader.unit_end) {
      *type = kNoType;
      return true;
    }
  } else {
    if (offset >= reader.unit_end - reader.unit_start) return Bad();
    offset += reader.unit_start;
  }
  const TypeIndex t =
      EntrySlotType(reader.sections->info.file_offset + static_cast<uint32_t>(offset));
  if (t == 0) return false;
  *type = t;
  return true;
}

bool ApplyValue(uint32_t attribute, uint64_t value64, bool from_section, DwarfEntry& entry) {
  const uint32_t value = static_cast<uint32_t>(value64);
  switch (attribute) {
    case kAtByteSize:
    case kAtUpperBound: entry.size_bound = value; break;
    case kAtCount: entry.size_bound = value ? value - 1 : 0; break;
    case kAtBitOffset:
    case kAtEncoding: entry.range_field = value; break;
    case kAtBitSize:
    case kAtConstValue: entry.name_field = value; break;
    case kAtStmtList: Dwarf2Reader.unit_line_offset = value; break;
    case kAtInline: entry.inline_value = value + 1; break;
    case kAtExternal:
      if (value) entry.range_field = kExternalMarker;
      break;
    case kAtVirtuality:
      if (value) entry.range_field = value;
      break;
    case kAtAbstractOrigin:
    case kAtSpecification:
      if (!entry.has_name) {
        entry.name = kReferredName;
        entry.has_name = true;
      }
      [[fallthrough]];
    case kAtType: return ReferencedType(value64, from_section, &entry.type);
    default: break;
  }
  return true;
}

bool ApplyBlock(uint32_t attribute, std::span<const uint8_t> block, DwarfEntry& entry) {
  switch (attribute) {
    case kAtLocation:
    case kAtDataMemberLocation:
    case kAtFrameBase:
    case kAtVtableElemLocation: return EvaluateLocation(block, entry);
    default: return true;
  }
}

void ApplyString(uint32_t attribute, std::string_view text, DwarfEntry& entry) {
  if (attribute == kAtName) {
    entry.name = text;
    entry.has_name = true;
  } else if (attribute == kAtCompDir) {
    entry.comp_dir = text;
    entry.has_comp_dir = true;
  }
}

// A location list: the first entry's expression is evaluated, the rest of the list is not read;
// the addresses that entry covers (offsets from the unit's base address, or from the base a
// base-address entry before it selects) are where the location holds. An empty list gives no
// location.
bool ApplyLocationList(uint32_t offset, DwarfEntry& entry) {
  const auto& loc = Dwarf2Reader.sections->loc.bytes;
  if (offset >= loc.size()) return Bad();
  ByteCursor list(loc);
  list.Seek(offset);
  constexpr uint32_t kBaseAddressEntry = 0xFFFFFFFF;
  uint32_t base = Dwarf2Reader.unit_base;
  for (;;) {
    const uint32_t begin = list.U32();
    const uint32_t end = list.U32();
    if (!list.Ok()) return Bad();
    if (begin == 0 && end == 0) return true;
    if (begin == kBaseAddressEntry) {
      base = end;
      continue;
    }
    const uint16_t length = list.U16();
    std::span<const uint8_t> expression = list.Bytes(length);
    if (!list.Ok()) return Bad();
    if (end > begin) {
      entry.live_start = base + begin;
      entry.live_end = base + end;
    }
    return EvaluateLocation(expression, entry);
  }
}

// A ".debug_str" string (DW_FORM_strp); false when the offset lies outside the section or the
// string has no end there.
bool PooledString(uint32_t offset, std::string_view* text) {
  ByteCursor strings(Dwarf2Reader.sections->str.bytes);
  if (offset >= strings.Size()) return false;
  strings.Seek(offset);
  *text = strings.CString();
  return strings.Ok();
}

}  // namespace

void ResetDwarfEntry(DwarfEntry& entry) {
  entry.kind = kEntryFrame;
  entry.location = 0;
  entry.type = kNoType;
  entry.range_field = kUnset;
  entry.base_register = 0;
  entry.name = {};
  entry.has_name = false;
  entry.comp_dir = {};
  entry.has_comp_dir = false;
  entry.low_pc = kUnset;
  entry.size_bound = kUnset;
  entry.inline_value = 0;
  entry.location_seen = false;
  entry.live_start = 0;
  entry.live_end = 0;
  entry.second_register = 0;
  entry.pieces_apart = false;
}

uint32_t ReadUleb128(ByteCursor& cursor) { return static_cast<uint32_t>(cursor.Uleb128()); }
int32_t ReadSleb128(ByteCursor& cursor) { return static_cast<int32_t>(cursor.Sleb128()); }

bool WalkAttributes(ByteCursor& spec, ByteCursor& info, DwarfEntry& entry) {
  for (;;) {
    const uint8_t first = spec.U8();
    if (!spec.Ok()) return Bad();
    if (first == 0) return true;
    uint32_t attribute = first;
    bool long_number = false;
    if (first > kAtLastOneByte) {
      if (first < 0x80) return Bad();
      spec.Seek(spec.Offset() - 1);
      attribute = ReadUleb128(spec);
      const bool vendor = attribute >= kAtVendorFirst && attribute <= kAtVendorLast;
      const bool own = Dwarf2Reader.options.compiler_kind == kToolChainC &&
                       attribute >= kAtToolChainCFirst && attribute <= kAtToolChainCLast;
      if (!spec.Ok() || !(vendor || own)) return Bad();
      long_number = true;
    }
    const uint8_t form = spec.U8();
    if (!spec.Ok() || (long_number && form == 0)) return Bad();
    if (!ReadAttributeValue(info, attribute, form, entry)) return false;
  }
}

bool ReadAttributeValue(ByteCursor& info, uint32_t attribute, uint32_t form, DwarfEntry& entry) {
  // Every indirection reads at least one byte, so the loop ends with the unit.
  while (form == kFormIndirect && info.Ok()) form = ReadUleb128(info);
  bool applied = true;
  switch (form) {
    case kFormAddr: {
      const uint32_t address = info.U32();
      if (attribute == kAtLowPc) entry.low_pc = address;
      if (attribute == kAtHighPc) entry.high_pc = address;
      break;
    }
    case kFormBlock1: applied = ApplyBlock(attribute, info.Bytes(info.U8()), entry); break;
    case kFormBlock2: applied = ApplyBlock(attribute, info.Bytes(info.U16()), entry); break;
    case kFormBlock4: applied = ApplyBlock(attribute, info.Bytes(info.U32()), entry); break;
    case kFormBlock: {
      const uint64_t length = info.Uleb128();
      if (length > info.Remaining()) return Bad();
      applied = ApplyBlock(attribute, info.Bytes(static_cast<size_t>(length)), entry);
      break;
    }
    case kFormData1:
    case kFormFlag:
    case kFormRef1: applied = ApplyValue(attribute, info.U8(), false, entry); break;
    case kFormData2:
    case kFormRef2: applied = ApplyValue(attribute, info.U16(), false, entry); break;
    case kFormData4:
    case kFormRef4: {
      const uint32_t value = info.U32();
      if (!info.Ok()) return Bad();
      applied = attribute == kAtLocation ? ApplyLocationList(value, entry)
                                         : ApplyValue(attribute, value, false, entry);
      break;
    }
    case kFormData8:
    case kFormRef8: info.Skip(8); break;
    case kFormString: ApplyString(attribute, info.CString(), entry); break;
    case kFormStrp: {
      const uint32_t offset = info.U32();
      // Without ".debug_str" the name is not there to be had, and the entry goes without.
      if (!info.Ok() || !Dwarf2Reader.sections->str.present()) break;
      std::string_view text;
      if (!PooledString(offset, &text)) return Bad();
      ApplyString(attribute, text, entry);
      break;
    }
    case kFormSdata:
      applied = ApplyValue(attribute, static_cast<uint64_t>(info.Sleb128()), false, entry);
      break;
    case kFormUdata:
    case kFormRefUdata: applied = ApplyValue(attribute, info.Uleb128(), false, entry); break;
    case kFormRefAddr: applied = ApplyValue(attribute, info.U32(), true, entry); break;
    default: return Bad();
  }
  if (!info.Ok()) return Bad();
  return applied;
}

bool EvaluateLocation(std::span<const uint8_t> expression, DwarfEntry& entry) {
  ByteCursor ops(expression);
  // The pieces: the first one's place is the entry's; the ones after it are checked against it.
  uint32_t pieces = 0;
  uint32_t words = 0;  // the words of the pieces in registers so far
  uint16_t first_kind = 0;
  uint32_t first_location = 0;
  bool piece_located = false;  // the current piece has a location of its own
  while (!ops.AtEnd()) {
    const uint8_t op = ops.U8();
    bool sets_location = true;
    if (op == kOpAddr) {
      entry.kind = kEntryStatic;
      entry.location = ops.U32();
    } else if (op == kOpConstu || op == kOpPlusUconst) {
      entry.location = ReadUleb128(ops);
    } else if (op == kOpConsts || op == kOpFbreg) {
      entry.location = static_cast<uint32_t>(ReadSleb128(ops));
    } else if (op >= kOpReg0 && op <= kOpReg31) {
      entry.kind = kEntryRegister;
      entry.location = op - kOpReg0;
    } else if (op == kOpRegx) {
      entry.kind = kEntryRegister;
      entry.location = ReadUleb128(ops);
    } else if (op >= kOpBreg0 && op <= kOpBreg31) {
      entry.base_register = op - kOpBreg0 + 1u;
      entry.location = static_cast<uint32_t>(ReadSleb128(ops));
    } else if (op == kOpPiece) {
      const uint64_t size = ReadUleb128(ops);
      if (!ops.Ok()) return Bad();
      sets_location = false;
      if (pieces == 0) {
        first_kind = entry.kind;
        first_location = entry.location;
        if (!piece_located) entry.pieces_apart = true;  // a first piece without a place
      } else if (!piece_located || first_kind != kEntryRegister || entry.kind != kEntryRegister) {
        // A piece without a place, or pieces in memory: no one record names them.
        entry.pieces_apart = true;
      } else if (entry.location != first_location + words) {
        // Only a value of two words may have its second word in any register.
        if (words == 1 && entry.second_register == 0 && size <= 4)
          entry.second_register = entry.location + 1;
        else
          entry.pieces_apart = true;
      } else if (entry.second_register != 0) {
        entry.pieces_apart = true;  // a third word after a second one that did not follow
      }
      if (piece_located && first_kind == kEntryRegister)
        words += static_cast<uint32_t>((size + 3) / 4);
      ++pieces;
      piece_located = false;
      if (pieces > 1) {
        entry.kind = first_kind;
        entry.location = first_location;
      }
    } else if (op == 0x06 || (op >= 0x08 && op <= 0x0F) || (op >= 0x12 && op <= 0x22) ||
               (op >= 0x24 && op <= 0x4F) || op == 0x92 || op == 0x94 || op == 0x95) {
      // Stack arithmetic, constants pushed for it, dereferences: a location the reader cannot
      // keep in one record.
      return Bad();
    } else {
      sets_location = false;
    }
    if (!ops.Ok()) return Bad();
    if (sets_location) {
      entry.location_seen = true;
      piece_located = true;
    }
  }
  if (pieces > 0) {
    if (piece_located) entry.pieces_apart = true;  // a place after the last piece
    entry.kind = first_kind;
    entry.location = first_location;
  }
  return true;
}
