// Memory and string routines of the engine and the cell-row helpers of the screen.
#include "engine/text_routines.h"

#include <cstring>

#include "engine/screen.h"

namespace {

// Copies, fills and compares bytes and NUL-terminated text, and moves characters in and out of
// screen cells without touching their attributes. The routines share no state, and the caller
// supplies the sizes. Comparisons work on unsigned bytes, so codes from 0x80 up sort after ASCII.
uint8_t UpperAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

void CopyBytes(const void* source, void* destination, size_t count) {
  // With a zero count memmove is not reached, so the pointers may then be null.
  if (count != 0) std::memmove(destination, source, count);
}

void CopyBytes16(const void* source, void* destination, uint16_t count) {
  CopyBytes(source, destination, count);
}

void FillBytes(void* destination, uint8_t value, size_t count) {
  if (count != 0) std::memset(destination, value, count);
}

void FillAlternateBytes(void* destination, uint8_t value, size_t count) {
  auto* bytes = static_cast<uint8_t*>(destination);
  // The count is in cells, not bytes: 3 writes offsets 0, 2 and 4. Starting one byte later reaches
  // the other half of the cells.
  for (size_t i = 0; i < count; ++i) bytes[i * 2] = value;
}

void CopyToCellCharacters(ConsoleCell* cells, const char* text, size_t count) {
  for (size_t i = 0; i < count; ++i) cells[i].character = static_cast<uint8_t>(text[i]);
}

size_t CopyFromCellCharacters(char* text, size_t size, const ConsoleCell* cells, size_t count) {
  if (size == 0) return 0;
  // Size 0 has already returned, so size - 1 cannot wrap. Size 8 with count 10 copies 7
  // characters.
  size_t n = count < size - 1 ? count : size - 1;
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(cells[i].character);
  text[n] = '\0';
  return n;
}

size_t TextLength(const char* text) { return std::strlen(text); }

bool AppendText(char* destination, size_t size, const char* source) {
  if (size == 0) return *source == '\0';
  size_t used = strnlen(destination, size);
  if (used >= size) {
    // No terminator inside the buffer: end it at its last byte before appending nothing.
    destination[size - 1] = '\0';
    return *source == '\0';
  }
  // Here used is below size, so this cannot wrap. Size 8 holding "abc" leaves room for 4:
  // appending "defgh" gives "abcdefg" and false.
  size_t room = size - 1 - used;
  size_t length = std::strlen(source);
  size_t n = length < room ? length : room;
  std::memcpy(destination + used, source, n);
  destination[used + n] = '\0';
  return n == length;
}

int CompareText(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const uint8_t*>(a);
  const auto* y = reinterpret_cast<const uint8_t*>(b);
  // Testing x alone is enough: if y ends first, its NUL differs from *x and stops the loop.
  while (*x != 0 && *x == *y) {
    ++x;
    ++y;
  }
  return int{*x} - int{*y};
}

int CompareTextIgnoringCase(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const uint8_t*>(a);
  const auto* y = reinterpret_cast<const uint8_t*>(b);
  while (*x != 0 && UpperAscii(*x) == UpperAscii(*y)) {
    ++x;
    ++y;
  }
  return int{UpperAscii(*x)} - int{UpperAscii(*y)};
}

void EnterColourMode() {}
void LeaveColourMode() {}
