// Printing of type names.
#include "symbols/type_printing.h"

#include "engine/console_output.h"
#include "engine/command_table.h"
#include "symbols/storage/type_records.h"

namespace {

// Prints a type as C text by following its chain of type records. TextOf calls itself on the inner
// type first and adds its own part on the way back, returning a byte size that an enclosing array
// needs. Array dimensions and the function mark cannot be printed at that point, so they collect
// in g_name. PrintTypeName clears g_name, runs TextOf and then prints what was collected behind
// the text. Bad records end the command through AbortOnTypeRecordError.
constexpr int kMaxDimensions = 8;

struct Dimension {
  uint32_t total;
  uint32_t element;
};

struct TypeNameState {
  Dimension dimensions[kMaxDimensions];
  int dimension_count;
  bool function;
};
TypeNameState g_name;

void PutName(const uint8_t* name, uint8_t length) {
  for (uint8_t i = 0; i < length; ++i) ConsolePutChar(name[i]);
}

uint32_t TextOf(TypeIndex t, int depth) {
  // Stops a chain that leads back to itself, which would otherwise recurse without end.
  if (depth > kMaxTypeDepth) AbortInternalError();
  t = ResolveTypeIndex(t);
  AbortOnTypeRecordError();
  // Indexes below 256 describe a base type by their own bits and have no record to read.
  if (t < 256) {
    ConsolePrintf("%s ", BaseTypeName(t));
    if (t & kPointerBits) {
      ConsolePutChar('*');
      return 4;
    }
    return BaseTypeSize(t);
  }
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(t, &length);
  if (!record) return 0;  // an empty slot has no text
  switch (record[0]) {
    case kTagBitField: ConsolePutString("uint "); return 0;
    case kTagFunction: {
      uint8_t returns = 0;
      TypeIndex result = kNoType;
      ReadFunctionRecord(t, &returns, &result);
      if (returns == kReturnsVoid) ConsolePutString("void ");
      if (returns == kTypeEntry) TextOf(result, depth + 1);
      ConsolePutChar('(');
      // The bracket opened here is closed by PrintTypeName. A pointer to the function adds its
      // star in between, on the way back: "int (", "*", ")()".
      g_name.function = true;
      return 0;
    }
    case kTagArray: {
      uint32_t size_field = 0;
      TypeIndex element = kNoType;
      ReadArrayRecord(t, &size_field, &element);
      uint32_t element_size = TextOf(element == kNoType ? 0 : element, depth + 1);
      // ELF records hold the element count, others the size in bytes. For int [3][4] in ELF the
      // inner array gives 4 * 4 = 16 and the outer one 3 * 16 = 48.
      uint32_t total =
          ObjectFormatKind == kObjectFormatElf ? size_field * element_size : size_field;
      if (g_name.dimension_count < kMaxDimensions)
        g_name.dimensions[g_name.dimension_count++] = {total, element_size};
      return total;
    }
    case kTagStruct:
    case kTagClass: {
      AggregateHeader header;
      if (!ReadAggregateHeader(t, &header)) return 0;
      ConsolePutString(header.tag == kTagClass       ? "class "
                       : RecordPrintsAsUnion(header) ? "union "
                                                     : "struct ");
      if (header.tag_name_length) {
        PutName(header.tag_name, header.tag_name_length);
        ConsolePutChar(' ');
      }
      return header.size;
    }
    case kTagPointer: {
      uint8_t kind = 0;
      TypeIndex target = kNoType;
      ReadPointerRecord(t, &kind, &target);
      uint32_t target_size = TextOf(target == kNoType ? 0 : target, depth + 1);
      // A reference prints no mark of its own and counts with its target's size.
      if (kind == kPointerKindReference) return target_size;
      // A pointer to an array prints as the array's text.
      if (g_name.dimension_count == 0) ConsolePutChar('*');
      return kind > kPointerKindLong ? 2 : 4;
    }
    case kTagEnum: {
      TypeIndex underlying = kNoType;
      const uint8_t* tag = nullptr;
      uint8_t tag_length = 0;
      ReadEnumRecord(t, &underlying, &tag, &tag_length);
      ConsolePutString("enum ");
      PutName(tag, tag_length);
      return underlying == kNoType ? 4 : TypeSize(underlying);
    }
    default: AbortInternalError();
  }
}

}  // namespace

void AbortOnTypeRecordError() {
  if (TypeRecordError == kTypeRecordOk) return;
  // Cleared before the abort, which does not come back here; otherwise the next type query would
  // meet the old error.
  TypeRecordError = kTypeRecordOk;
  AbortInternalError();
}

uint32_t PrintTypeText(uint32_t type) { return TextOf(type, 0); }

void PrintTypeName(const ValueRecord& value) {
  // Has to come before TextOf, whose pointer case tests the count to decide about the star.
  g_name.dimension_count = 0;
  g_name.function = false;
  ConsolePutChar('(');
  TextOf(value.type, 0);
  // Inner dimensions were stored first, so the outermost is printed first: {16, 4} and {48, 16}
  // give 48 / 16 and 16 / 4, "[3][4]".
  for (int i = g_name.dimension_count; i-- > 0;) {
    const Dimension& d = g_name.dimensions[i];
    // A dimension of elements without size cannot be counted: it prints as unknown.
    if (d.total == 0 || d.element == 0)
      ConsolePutString("[]");
    else
      ConsolePrintf("[%lu]", d.total / d.element);
  }
  if (g_name.function) ConsolePutString(")()");
  ConsolePutChar(')');
  AbortOnTypeRecordError();
}
