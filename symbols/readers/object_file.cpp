// The object file in memory, its four read handles and the string-table window.
#include "symbols/readers/object_file.h"

#include <algorithm>
#include <cstring>

#include "symbols/readers/transfer_progress.h"

uint16_t LoadVariant = kLoadFull;
uint16_t LoaderCompilerKind = kToolChainAssembler;
uint16_t LoaderModuleDirectories = 0;

namespace {

bool NoFile(const char*, std::vector<uint8_t>*) { return false; }
bool NoVariable(const char*, std::string*) { return false; }

struct StringWindow {
  uint32_t table_offset = 0;  // in the file
  uint32_t table_size = 0;
  uint32_t start = 0;   // table offset of the window's first byte
  uint32_t length = 0;  // bytes in the window; 0 empty
  // The window and a terminator behind its last byte.
  char bytes[kStringTableWindowBytes + 1] = {};
};

struct ObjectFileState {
  std::vector<uint8_t> image;
  bool open = false;
  uint32_t position[kObjectFileHandleCount] = {};
  StringWindow strings;
};
ObjectFileState g_file;

bool CountsAsProgress(int handle) { return handle == kHandleStrings || handle == kHandleContents; }

// Loads the window at table offset `at`: as much of the table as the window holds.
void LoadStringWindow(uint32_t at) {
  StringWindow& w = g_file.strings;
  const uint32_t n = std::min(kStringTableWindowBytes, w.table_size - at);
  SeekObjectFile(kHandleStrings, w.table_offset + at);
  vsupport::ByteCursor bytes = ReadObjectBytes(kHandleStrings, n);
  const size_t got = bytes.Size();
  if (got != 0) std::memcpy(w.bytes, bytes.Bytes(got).data(), got);
  w.start = at;
  w.length = static_cast<uint32_t>(got);
  w.bytes[w.length] = '\0';
}

}  // namespace

ObjectFileServices ObjectFiles = {NoFile, NoVariable};

void ResetObjectFileServices() { ObjectFiles = {NoFile, NoVariable}; }

bool OpenObjectFile(const char* name) {
  CloseObjectFile();
  // The file is read into the memory the last one kept, when it kept any.
  if (!ObjectFiles.read_file(name, &g_file.image) || g_file.image.size() > kMaxObjectFileBytes) {
    CloseObjectFile();
    return false;
  }
  g_file.open = true;
  Progress.total = static_cast<int32_t>(g_file.image.size());
  Progress.done = 0;
  return true;
}

void CloseObjectFile() {
  g_file.image.clear();
  // The memory of a small file stays for the next one (a program is loaded again and again);
  // a large one's goes back.
  if (g_file.image.capacity() > kKeptObjectFileBytes) g_file.image.shrink_to_fit();
  g_file.open = false;
  std::fill(std::begin(g_file.position), std::end(g_file.position), 0u);
  g_file.strings = StringWindow{};
}

bool ObjectFileIsOpen() { return g_file.open; }

uint32_t ObjectFileSize() { return static_cast<uint32_t>(g_file.image.size()); }

void SeekObjectFile(int handle, uint32_t offset, uint32_t base) {
  if (handle < 0 || handle >= kObjectFileHandleCount) return;
  // A position that wraps lies beyond every file.
  const uint64_t at = uint64_t{base} + offset;
  g_file.position[handle] = at > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(at);
}

uint32_t ObjectFilePosition(int handle) {
  return handle >= 0 && handle < kObjectFileHandleCount ? g_file.position[handle] : 0;
}

vsupport::ByteCursor ReadObjectBytes(int handle, uint32_t count) {
  if (DownloadCancelled || handle < 0 || handle >= kObjectFileHandleCount) return {};
  const uint32_t size = ObjectFileSize();
  const uint32_t at = std::min(g_file.position[handle], size);
  const uint32_t n = std::min(count, size - at);
  g_file.position[handle] = at + n;
  if (CountsAsProgress(handle)) CountTransferredBytes(n);
  return vsupport::ByteCursor(g_file.image.data() + at, n);
}

bool ObjectRangeInFile(uint32_t offset, uint32_t size) {
  return offset <= ObjectFileSize() && size <= ObjectFileSize() - offset;
}

vsupport::ByteCursor ObjectFileRange(uint32_t offset, uint32_t size) {
  vsupport::ByteCursor whole(g_file.image.data(), g_file.image.size());
  whole.Seek(offset);
  return whole.SubCursor(size);
}

void SetStringTable(uint32_t offset, uint32_t size) {
  StringWindow& w = g_file.strings;
  if (w.table_offset == offset && w.table_size == size) return;
  w = StringWindow{};
  // A table that reaches beyond the file ends with the file.
  w.table_offset = std::min(offset, ObjectFileSize());
  w.table_size = std::min(size, ObjectFileSize() - w.table_offset);
}

const char* ReadStringTableEntry(uint32_t offset) {
  StringWindow& w = g_file.strings;
  if (offset >= w.table_size) return nullptr;
  const bool inside = w.length != 0 && offset >= w.start && offset < w.start + w.length;
  if (inside) {
    const uint32_t at = offset - w.start;
    const bool terminated = std::memchr(w.bytes + at, '\0', w.length - at) != nullptr;
    const bool window_at_table_end = w.start + w.length == w.table_size;
    // A string that runs out of the window is read again from its start, unless it already
    // starts the window or the window holds the table's end: then it is cut here.
    if (terminated || window_at_table_end || at == 0) return w.bytes + at;
  }
  LoadStringWindow(offset);
  if (w.length == 0) return nullptr;  // cancelled meanwhile
  return w.bytes;
}

void ResetObjectFile() {
  CloseObjectFile();
  ResetObjectFileServices();
  LoadVariant = kLoadFull;
  LoaderCompilerKind = kToolChainAssembler;
  LoaderModuleDirectories = 0;
}
