// Checked target memory accesses of the system-call service.
#include "target/syscall/syscall_memory.h"

#include "engine/messages.h"
#include "support/byte_cursor.h"
#include "target/access/target_access.h"
#include "target/link/driver_api.h"
#include "target/syscall/system_call.h"

namespace {

constexpr uint32_t kMaxBlock = 0xFFFF;

// Runs a block access and tells whether the driver reported an error (CheckTvxResult puts the
// code into CommandError); the caller's CommandError is kept.
template <typename Access>
bool BlockWorked(Access&& access) {
  int16_t saved = CommandError;
  CommandError = 0;
  int skipped = access();
  bool worked = skipped == 0 && CommandError == 0;
  CommandError = saved;
  return worked;
}

}  // namespace

bool ReadTargetByteChecked(uint32_t address, uint8_t* value) {
  TvxAccessRecord record{1, 0, address};
  uint32_t length = 1;
  uint8_t byte = 0;
  int32_t result = TvxReadMemory(TvxHandle, &record, &length, &byte);
  if (result != 0 || length != 1) {
    if (result != 0) ReportTvxError(result);
    return false;
  }
  *value = byte;
  return true;
}

bool ReadTargetWordChecked(uint32_t address, uint32_t* value) {
  uint8_t bytes[4];
  if (!ReadTargetChecked(address, bytes, sizeof bytes)) return false;
  *value = vsupport::ByteCursor(bytes, sizeof bytes).U32();
  return true;
}

bool ReadTargetChecked(uint32_t address, uint8_t* buffer, uint32_t length) {
  if (length == 0) return true;
  if (length > kMaxBlock) return false;
  return BlockWorked([&] { return TargetReadRaw(buffer, address, static_cast<uint16_t>(length)); });
}

bool WriteTargetChecked(uint32_t address, const uint8_t* data, uint32_t length) {
  if (length == 0) return true;
  if (length > kMaxBlock) return false;
  InvalidateTargetReadCache();
  return BlockWorked([&] { return TargetWriteRaw(data, address, static_cast<uint16_t>(length)); });
}

bool ReadTargetName(uint32_t address, std::string* name) {
  name->clear();
  for (uint32_t i = 0; i < kSyscallNameSize; ++i) {
    uint8_t c = 0;
    if (!ReadTargetByteChecked(address + i, &c)) return false;
    if (c == 0) return !name->empty();
    name->push_back(static_cast<char>(c));
  }
  // No NUL within the bound: the name is refused rather than cut.
  return false;
}
