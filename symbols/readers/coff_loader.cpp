// The format choice of the object reader: the magic number through handle 3.
#include "symbols/readers/coff_loader.h"

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/storage/type_records.h"

namespace {
constexpr uint32_t kElfMagic = 0x464C457F;  // "\x7F" "ELF", read little-endian
}  // namespace

int32_t LoadCoffFile(const char* name, uint16_t flags) {
  if (!OpenObjectFile(name)) return kLoadCannotOpen;
  SeekObjectFile(kHandleMagic, 0);
  vsupport::ByteCursor magic = ReadObjectBytes(kHandleMagic, 4);
  if (magic.U32() == kElfMagic) return LoadElfFile(name, flags | kHandlesOpen);
  ObjectFormatKind = kObjectFormatCoff;
  CloseObjectFile();
  return kLoadBadFormat;
}
