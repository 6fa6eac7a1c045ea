// Register reads and writes of the I/O register database, checked: a running target, a refused
// or failed driver access and an engine abort each make the access fail instead of handing on
// bytes that were not read.
#include "iowin/io_register_access.h"

#include "iowin/io_guard.h"
#include "target/access/target_access.h"
#include "target/state/target_state.h"

namespace {

bool TargetRuns() { return (TargetRunState & kRunStateRunning) != 0; }
bool ValidSize(uint16_t size) { return size == 1 || size == 2 || size == 4; }

// The access reached the target in full.
bool AccessDone(uint16_t size) {
  return LastIoResult == 0 && LastIoLength >= size && CommandError == 0;
}

int Read(uint32_t address, uint16_t size, uint32_t* value) {
  if (!ValidSize(size)) return kIoAccessNoSize;
  if (TargetRuns()) return kIoAccessTargetRuns;
  int result = kIoAccessFailed;
  RunIoGuarded(
      [&] {
        LastIoResult = 0;
        LastIoLength = 0;
        uint32_t read = 0;
        if (size == 1)
          read = ReadIoByte(address) & 0xFFu;
        else if (size == 2)
          read = ReadIoHalf(address);
        else
          read = ReadIoWord(address);
        if (AccessDone(size)) {
          *value = read;
          result = kIoAccessDone;
        }
      },
      true);
  return result;
}

int Write(uint32_t address, uint32_t value, uint16_t size) {
  if (!ValidSize(size)) return kIoAccessNoSize;
  if (TargetRuns()) return kIoAccessTargetRuns;
  int result = kIoAccessFailed;
  RunIoGuarded(
      [&] {
        LastIoResult = 0;
        LastIoLength = 0;
        if (size == 1)
          WriteIoByte(address, static_cast<uint8_t>(value));
        else if (size == 2)
          WriteIoHalf(address, static_cast<uint16_t>(value));
        else
          WriteIoWord(address, value);
        if (AccessDone(size)) result = kIoAccessDone;
      },
      true);
  return result;
}

}  // namespace

int ReadIoRegister(uint32_t address, uint16_t size, uint32_t* value) {
  return Read(address, size, value);
}

int ReadIoSecondAddress(uint32_t address, uint16_t size, uint32_t* value) {
  return Read(address, size, value);
}

int WriteIoRegister(uint32_t address, uint32_t value, uint16_t size) {
  return Write(address, value, size);
}

int WriteIoSecondAddress(uint32_t address, uint32_t value, uint16_t size) {
  return Write(address, value, size);
}

int ReadIoItemValue(IoItemNode* node, bool now) {
  if ((node->flags & (kIoItemGroup | kIoItemLayout)) != 0) return kIoAccessDone;
  if ((node->flags & kIoItemNoAutoRead) != 0 && !now) return kIoAccessDone;
  uint32_t value = 0;
  const int result = (node->flags & kIoItemSecondAddress) != 0
                         ? ReadIoSecondAddress(node->second_address, node->size, &value)
                         : ReadIoRegister(node->address, node->size, &value);
  if (result == kIoAccessDone) {
    node->value = value;
    node->flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
  } else {
    node->flags |= kIoItemValueUnknown;
  }
  return result;
}

int WriteIoItemValue(IoItemNode* node) {
  if ((node->flags & (kIoItemGroup | kIoItemLayout)) != 0) return kIoAccessNoSize;
  const uint32_t value = node->value;
  int result = WriteIoRegister(node->address, value, node->size);
  if ((node->flags & kIoItemSecondAddress) != 0) {
    const int second = WriteIoSecondAddress(node->second_address, value, node->size);
    if (result == kIoAccessDone) result = second;
    return result;
  }
  if (result != kIoAccessDone) return result;
  // A register marked N changes when it is read: reading it back would be the destructive read
  // the marker keeps from happening, so what it holds is unknown until the user reads it.
  if ((node->flags & kIoItemNoAutoRead) != 0) {
    node->flags |= kIoItemValueUnknown;
    return kIoAccessDone;
  }
  uint32_t back = 0;
  const int read = ReadIoRegister(node->address, node->size, &back);
  if (read == kIoAccessDone) {
    node->value = back;
    node->flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
  } else {
    node->flags |= kIoItemValueUnknown;  // written, but what the register holds is not known
  }
  return kIoAccessDone;
}
