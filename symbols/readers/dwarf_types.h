// The type records of the DWARF 2 reader: base types, pointers, typedefs and qualifiers,
// function types, arrays with their dimension stack, and the record builder that collects
// structures, unions, classes and enumerations member by member, with its stack of saved
// builders for definitions nested inside one another.
#pragma once
#include <cstdint>

#include "symbols/readers/dwarf_entry.h"
#include "symbols/storage/type_records.h"

inline constexpr uint8_t kTagArrayType = 0x01;
inline constexpr uint8_t kTagClassType = 0x02;
inline constexpr uint8_t kTagEnumerationType = 0x04;
inline constexpr uint8_t kTagFormalParameter = 0x05;
inline constexpr uint8_t kTagLabel = 0x0A;
inline constexpr uint8_t kTagLexicalBlock = 0x0B;
inline constexpr uint8_t kTagMember = 0x0D;
inline constexpr uint8_t kTagPointerType = 0x0F;
inline constexpr uint8_t kTagReferenceType = 0x10;
inline constexpr uint8_t kTagCompileUnit = 0x11;
inline constexpr uint8_t kTagStructureType = 0x13;
inline constexpr uint8_t kTagSubroutineType = 0x15;
inline constexpr uint8_t kTagTypedef = 0x16;
inline constexpr uint8_t kTagUnionType = 0x17;
inline constexpr uint8_t kTagUnspecifiedParameters = 0x18;
inline constexpr uint8_t kTagInheritance = 0x1C;
inline constexpr uint8_t kTagInlinedSubroutine = 0x1D;
inline constexpr uint8_t kTagSubrangeType = 0x21;
inline constexpr uint8_t kTagBaseType = 0x24;
inline constexpr uint8_t kTagConstType = 0x26;
inline constexpr uint8_t kTagEnumerator = 0x28;
inline constexpr uint8_t kTagSubprogram = 0x2E;
inline constexpr uint8_t kTagVariable = 0x34;
inline constexpr uint8_t kTagVolatileType = 0x35;
// The last tag read as one byte; larger ones are LEB128 numbers, all taken as this one.
inline constexpr uint8_t kTagLastOneByte = 0x35;
inline constexpr uint8_t kTagVendor = 255;

// The record builder's capacities.
inline constexpr uint32_t kBuildAreaBytes = 0x8000;
inline constexpr uint32_t kMemberCutOff = 32641;  // members are added while the record is below
inline constexpr int kMaxSavedBuilders = 32;
inline constexpr int kMaxDimensions = 16;

// Records of one entry (aliases, pointers, functions) are at most this long.
inline constexpr uint32_t kEntryRecordBytes = 32;

// The TypeIndex of a base type by its encoding and byte size; false for an unknown encoding.
bool BaseTypeIndex(uint32_t encoding, uint32_t byte_size, TypeIndex* type);

// The tag handlers of the type entries. Those that make a record of the entry alone write it to
// `out` (stored in the entry's slot by the walk); the others keep their state until their
// children end (FinishTypeEntry). False on an error (the reader's error word set).
bool HandleTypeEntry(uint8_t tag, const DwarfEntry& entry, uint32_t key, bool has_children,
                     TypeRecordWriter& out);
// The end of the children of an entry of `tag` (array, structure, union, class, enumeration).
bool FinishTypeEntry(uint8_t tag);

// For readers whose enumeration entry carries its enumerators (DWARF 1): the enumeration head
// (HandleTypeEntry with children) begins the record, each enumerator is added to it (one leading
// '_' of its name dropped) and EndBuiltRecord stores it, an outer builder resuming. False from
// AddEnumeratorToRecord once the record is full (later enumerators are dropped) or when no
// enumeration is being built.
bool AddEnumeratorToRecord(std::string_view name, uint32_t value);
bool EndBuiltRecord();
// A structure, union, class or enumeration record is being collected.
bool DwarfBuilderActive();

// Empties the builder, its stack and the dimension stack (each unit starts so); the build areas
// stay.
void ResetTypeBuilder();
// Gives the build areas back as well.
void ReleaseTypeBuilder();
