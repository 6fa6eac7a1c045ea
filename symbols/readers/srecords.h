// Motorola S-records: the reading of one record from an image file's text, the test whether a
// file's start looks like S-records, and the forming of the records the memory-image writer
// puts out.
//
// A record is read and checked in whole before any of it is used: its type digit, its count
// against the hex digits that stand on its line, every digit, and its checksum. Only then does
// the caller get its address and data, so a bad record never reaches target memory.
#pragma once
#include <cstddef>
#include <cstdint>

#include "support/byte_cursor.h"

inline constexpr uint32_t kSRecordMaxData = 255;  // the count byte bounds a record's data
// The longest record text: "S", the type digit, the count byte and the 255 bytes it counts as
// hex digits, CR LF.
inline constexpr uint32_t kSRecordMaxText = 2 + 2 * (1 + kSRecordMaxData) + 2;
inline constexpr uint32_t kSRecordSniffBytes = 512;  // a file's start that tells its format
inline constexpr int kSRecordSniffLines = 4;

enum SRecordResult : int {
  kSRecordOk = 0,
  kSRecordBad = 1,    // a bad type digit or record type, count, hex digit or checksum
  kSRecordNoEnd = 2,  // the text ended before the next record (no end record came)
};

struct SRecord {
  uint8_t type;  // 0 to 9
  uint32_t address;
  uint32_t data_length;
  uint8_t data[kSRecordMaxData];
};

// Address bytes of a record type (S0 2, S1 2, S2 3, S3 4, S5 2, S7 4, S8 3, S9 2); 0 for the
// invalid types 4 and 6.
uint32_t SRecordAddressBytes(uint8_t type);
// Records with data for the target (S1, S2, S3), and records that end the file (S7, S8, S9).
bool IsSRecordData(uint8_t type);
bool IsSRecordEnd(uint8_t type);

// Skips the text up to the next 'S' and reads the record there; the cursor then stands behind
// it. kSRecordNoEnd when no 'S' comes before the end of the text.
SRecordResult ReadSRecord(vsupport::ByteCursor& text, SRecord* record);

// True when each of the first (up to four) lines of `bytes` is 'S' or 's' followed by hex
// digits and its line end, within the first kSRecordSniffBytes bytes.
bool LooksLikeSRecords(const uint8_t* bytes, size_t size);

// Forms an S3 record for `length` (at most 250) bytes at `address`, with upper-case hex digits
// and CR LF, into `out` (at least kSRecordMaxText bytes). Returns its length.
size_t FormatS3Record(uint32_t address, const uint8_t* data, uint32_t length, char* out);
// The end record that follows the S3 records.
inline constexpr char kS7EndRecord[] = "S70500000000FA\r\n";
