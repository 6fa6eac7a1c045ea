// libFuzzer target: the S-record reader over any text, record by record to the end as RD reads
// it, and the test of a file's first lines. Traps when a record that was read does not form
// again into the same data (the writer's records are read back), or when the reader stops
// without moving on.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/byte_cursor.h"
#include "symbols/readers/srecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LooksLikeSRecords(data, size);
  vsupport::ByteCursor text(data, size);
  SRecord record;
  while (true) {
    const size_t before = text.Offset();
    const SRecordResult result = ReadSRecord(text, &record);
    if (result != kSRecordOk) break;
    if (text.Offset() <= before) __builtin_trap();
    if (record.data_length > kSRecordMaxData) __builtin_trap();
    if (IsSRecordData(record.type) && record.data_length <= 250) {
      char formed[kSRecordMaxText];
      const size_t n = FormatS3Record(record.address, record.data, record.data_length, formed);
      vsupport::ByteCursor again(reinterpret_cast<const uint8_t*>(formed), n);
      SRecord back;
      if (ReadSRecord(again, &back) != kSRecordOk || back.address != record.address ||
          back.data_length != record.data_length ||
          std::memcmp(back.data, record.data, record.data_length) != 0)
        __builtin_trap();
    }
    if (IsSRecordEnd(record.type)) break;
  }
  return 0;
}
