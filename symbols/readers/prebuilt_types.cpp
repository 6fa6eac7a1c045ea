// The prebuilt type table "__elfcom.elf": type-slot blocks and name-pool blocks saved from an
// earlier symbol database, which the debugging information of some tool chains refers to.
//
// Its header replaces the type-slot and name-pool counters, so it can only go into a database
// that holds no types and no names beyond the pool's first two blocks (those are never in the
// file). A database kept by LA that holds more is left as it is and the table is not read.
#include <cstring>
#include <string>
#include <vector>

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/page_pool.h"
#include "symbols/storage/type_records.h"

namespace {

constexpr uint32_t kTableHeaderBytes = 256;
constexpr uint32_t kFirstFileNameBlock = 2;  // name-pool blocks 0 and 1 are the pool's own
constexpr const char kTableDirectoryVariable[] = "GCC_ELF_TBL";

struct TableHeader {
  uint16_t type_blocks;
  uint16_t slots_per_block;
  uint32_t slots_used;
  uint16_t name_fill;
  uint16_t name_blocks;
};

// The directory part of a file name, with its separator.
std::string DirectoryOf(const char* name) {
  const char* end = name;
  for (const char* p = name; *p; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') end = p + 1;
  }
  return std::string(name, static_cast<size_t>(end - name));
}

std::string TablePath(const char* object_name) {
  std::string directory;
  if (ObjectFiles.environment_value(kTableDirectoryVariable, &directory)) {
    const char last = directory.empty() ? '\0' : directory.back();
    if (last != '/' && last != ':' && last != '\\') directory += '\\';
  } else {
    directory = DirectoryOf(object_name);
  }
  return directory + kPrebuiltTableName;
}

uint32_t FileNameBlocks(const TableHeader& h) {
  return h.name_blocks > kFirstFileNameBlock ? h.name_blocks - kFirstFileNameBlock : 0;
}

// The header's counts, checked against themselves, the file and the pool's capacities.
int32_t CheckHeader(const TableHeader& h, size_t file_size) {
  if (h.slots_per_block != kTypeSlotsPerBlock) return kLoadBadFormat;
  if (h.slots_used > uint32_t{h.type_blocks} * kTypeSlotsPerBlock) return kLoadBadFormat;
  if (h.name_fill > kPoolBlockBytes) return kLoadBadFormat;
  const uint64_t blocks = uint64_t{h.type_blocks} + FileNameBlocks(h);
  if (file_size < kTableHeaderBytes + blocks * kPoolBlockBytes) return kLoadBadFormat;
  if (h.type_blocks > PoolCapacity.type_slot_blocks) return kLoadTableFull;
  if (h.name_blocks > PoolCapacity.name_blocks || h.name_blocks > kMaxNamePoolBlocks)
    return kLoadTableFull;
  return kLoadSuccess;
}

// A database the table's counters can replace: no type slots, no names past block 1.
bool DatabaseTakesTable() {
  return TypeSlotCount == 0 && TypeSlotBlockCount() == 0 &&
         NamePoolBlockCount() <= kFirstFileNameBlock;
}

int32_t InstallTypeBlocks(vsupport::ByteCursor& file, const TableHeader& h) {
  for (uint16_t b = 0; b < h.type_blocks; ++b) {
    uint32_t* slots = AppendTypeSlotBlock();
    if (!slots) return kLoadTableFull;
    vsupport::ByteCursor block = file.SubCursor(kPoolBlockBytes);
    for (uint32_t i = 0; i < kTypeSlotsPerBlock; ++i) slots[i] = block.U32();
    if (!block.Ok()) return kLoadBadFormat;
  }
  TypeSlotCount = h.slots_used;
  return kLoadSuccess;
}

int32_t InstallNameBlocks(vsupport::ByteCursor& file, const TableHeader& h) {
  if (FileNameBlocks(h) == 0) return kLoadSuccess;
  while (NamePoolBlockCount() < kFirstFileNameBlock) {
    if (!AppendNamePoolBlock()) return kLoadTableFull;
  }
  for (uint32_t b = 0; b < FileNameBlocks(h); ++b) {
    uint8_t* block = AppendNamePoolBlock();
    if (!block) return kLoadTableFull;
    std::span<const uint8_t> bytes = file.Bytes(kPoolBlockBytes);
    if (!file.Ok()) return kLoadBadFormat;
    std::memcpy(block, bytes.data(), kPoolBlockBytes);
  }
  SetNamePoolFill(h.name_fill);
  return kLoadSuccess;
}

}  // namespace

int32_t ReadPrebuiltTypeTable(const char* object_name) {
  std::vector<uint8_t> bytes;
  if (!ObjectFiles.read_file(TablePath(object_name).c_str(), &bytes)) return kPrebuiltTableMissing;
  vsupport::ByteCursor file(bytes.data(), bytes.size());
  vsupport::ByteCursor header = file.SubCursor(kTableHeaderBytes);
  TableHeader h;
  header.U16();  // fill position of the last type-slot block: the slot count says as much
  h.type_blocks = header.U16();
  h.slots_per_block = header.U16();
  h.slots_used = header.U32();
  h.name_fill = header.U16();
  h.name_blocks = header.U16();
  if (!header.Ok()) return kLoadBadFormat;
  int32_t result = CheckHeader(h, bytes.size());
  if (result != kLoadSuccess) return result;
  if (!DatabaseTakesTable()) return kPrebuiltTableMissing;
  result = InstallTypeBlocks(file, h);
  if (result == kLoadSuccess) result = InstallNameBlocks(file, h);
  if (result == kLoadSuccess) PrebuiltTypeLimit = h.slots_used + kFirstSlotType;
  return result;
}
