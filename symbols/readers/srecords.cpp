// Reading, recognising and forming S-records.
#include "symbols/readers/srecords.h"

#include <cstring>

namespace {

// Turns S-record text into checked records, tells from a file's start whether it holds such text,
// and forms S3 records from raw bytes. Reading works on a cursor that moves forward, so repeated
// calls walk through a file. The reader and the former pass their bytes through hex helpers that
// add each byte to a running sum, and that sum yields the checksum.
constexpr uint8_t kNoAddress = 0;
// Address bytes by type digit; 0 marks the invalid types.
constexpr uint8_t kAddressBytes[10] = {2, 2, 3, 4, kNoAddress, 2, kNoAddress, 4, 3, 2};
constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// Two hex digits; false (cursor unchanged past them) on a non-hex digit or the text's end.
bool ReadHexByte(vsupport::ByteCursor& text, uint8_t* value, uint32_t* sum) {
  std::span<const uint8_t> digits = text.Bytes(2);
  if (!text.Ok()) return false;
  const int high = HexValue(digits[0]);
  const int low = HexValue(digits[1]);
  if (high < 0 || low < 0) return false;
  *value = static_cast<uint8_t>(high << 4 | low);
  *sum += *value;
  return true;
}

void PutHexByte(char*& out, uint8_t value, uint32_t* sum) {
  *out++ = kHexDigits[value >> 4];
  *out++ = kHexDigits[value & 0xF];
  *sum += value;
}

}  // namespace

uint32_t SRecordAddressBytes(uint8_t type) { return type < 10 ? kAddressBytes[type] : 0; }

bool IsSRecordData(uint8_t type) { return type >= 1 && type <= 3; }

bool IsSRecordEnd(uint8_t type) { return type >= 7 && type <= 9; }

SRecordResult ReadSRecord(vsupport::ByteCursor& text, SRecord* record) {
  while (true) {
    if (text.AtEnd()) return kSRecordNoEnd;
    if (text.U8() == 'S') break;
  }
  const uint8_t type_digit = text.U8();
  if (!text.Ok() || type_digit < '0' || type_digit > '9') return kSRecordBad;
  record->type = static_cast<uint8_t>(type_digit - '0');
  const uint32_t address_bytes = SRecordAddressBytes(record->type);
  if (address_bytes == 0) return kSRecordBad;
  uint32_t sum = 0;
  uint8_t count = 0;
  // The count byte enters the sum as well, since the checksum covers it.
  if (!ReadHexByte(text, &count, &sum)) return kSRecordBad;
  // The count holds the address, the data and the checksum.
  if (count < address_bytes + 1) return kSRecordBad;
  record->address = 0;
  for (uint32_t i = 0; i < address_bytes; ++i) {
    uint8_t byte = 0;
    if (!ReadHexByte(text, &byte, &sum)) return kSRecordBad;
    record->address = record->address << 8 | byte;
  }
  // Cannot wrap, as the count was tested above; at most 255 - 2 - 1 = 252 bytes, which fits the
  // data array.
  record->data_length = count - address_bytes - 1;
  for (uint32_t i = 0; i < record->data_length; ++i) {
    if (!ReadHexByte(text, &record->data[i], &sum)) return kSRecordBad;
  }
  uint8_t checksum = 0;
  if (!ReadHexByte(text, &checksum, &sum)) return kSRecordBad;
  // The checksum is the complement of the sum's low byte, so adding it gives 0xFF: for
  // S70500000000FA, 05 + FA = FF.
  if ((sum & 0xFF) != 0xFF) return kSRecordBad;
  // The record fills its line: only blanks may stand between it and the line's end.
  while (!text.AtEnd()) {
    // A copy is read so that the line end stays in the text for the next call to skip.
    vsupport::ByteCursor peek = text;
    const uint8_t c = peek.U8();
    if (IsLineEnd(c)) break;
    if (c != ' ' && c != '\t') return kSRecordBad;
    text.Skip(1);
  }
  return kSRecordOk;
}

bool LooksLikeSRecords(const uint8_t* bytes, size_t size) {
  if (size > kSRecordSniffBytes) size = kSRecordSniffBytes;
  size_t at = 0;
  int lines = 0;
  while (lines < kSRecordSniffLines && at < size) {
    if (bytes[at] != 'S' && bytes[at] != 's') return false;
    ++at;
    size_t digits = 0;
    while (at < size && HexValue(bytes[at]) >= 0) {
      ++at;
      ++digits;
    }
    if (digits == 0) return false;
    // A line cut off by the size limit passes, because its digits then run up to the end.
    if (at < size && !IsLineEnd(bytes[at])) return false;
    while (at < size && IsLineEnd(bytes[at])) ++at;
    ++lines;
  }
  return lines > 0;
}

size_t FormatS3Record(uint32_t address, const uint8_t* data, uint32_t length, char* out) {
  char* p = out;
  uint32_t sum = 0;
  *p++ = 'S';
  *p++ = '3';
  // Address, data and checksum count together: 250 data bytes give 255, the largest value the byte
  // can hold.
  PutHexByte(p, static_cast<uint8_t>(4 + length + 1), &sum);
  for (int shift = 24; shift >= 0; shift -= 8)
    PutHexByte(p, static_cast<uint8_t>(address >> shift), &sum);
  for (uint32_t i = 0; i < length; ++i) PutHexByte(p, data[i], &sum);
  uint32_t ignored = 0;
  // One byte 12 at address 0x1000 sums to 06 + 10 + 12 = 28, so D7 ends the record.
  PutHexByte(p, static_cast<uint8_t>(~sum & 0xFF), &ignored);
  *p++ = '\r';
  *p++ = '\n';
  return static_cast<size_t>(p - out);
}
