// RD and WR: the file name and format, the S-record and binary transfers between the image file
// and target memory, the percentage, ESC and the messages of the outcome.
#include "symbols/memory_images.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/host_os/host_os_services.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/symbol_services.h"
#include "symbols/download_progress.h"
#include "symbols/load_services.h"
#include "symbols/project_directory.h"
#include "symbols/readers/srecords.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "support/byte_writer.h"
#include "target/access/target_access.h"

namespace {

constexpr uint8_t kReadImageToken = 0xCF;
constexpr uint8_t kWriteImageToken = 0xCE;
constexpr const char* kSRecordExtensions[] = {"S", "MX"};
constexpr int kCancelBlanks = 25;
// The S-record reader's window over the file: refilled while less than this is left, so that
// a whole record always stands in it.
constexpr uint32_t kWindowRefillBytes = 1024;

// How a transfer ended.
enum class ImageResult {
  kDone,          // the whole file or range, or stopped by ESC (DownloadCancelled)
  kBadRecord,     // a bad type digit, record type, count, digit or checksum
  kNoEndRecord,   // the file ended before an S7, S8 or S9 record
  kOutsideMap,    // the data reached beyond the memory map
  kTargetFailed,  // the driver refused a write or a read (the access layer has reported it)
  kWriteFailed,   // the image file could not be written
};

// The image file while a transfer runs (a broken-off command leaves it for the next one to
// close), and the transfer's file buffer. The buffer is the transfer's own, not the engine's
// shared file buffer: the windows repaint while the transfer yields, and a source file read
// meanwhile must not land in the records being written.
inline constexpr uint32_t kImageBufferBytes = 4096;
struct MemoryImageState {
  int32_t file = -1;
  uint8_t buffer[kImageBufferBytes];
};
MemoryImageState g_image;
static_assert(kWindowRefillBytes > kSRecordMaxText && kImageBufferBytes > kWindowRefillBytes);

// Closes the file of a transfer that did not finish: an image being written is dropped, and the
// file of that name stays as it was.
void CloseImageFile() {
  if (g_image.file > 0) DiscardFile(g_image.file);
  g_image.file = -1;
}

bool IsSRecordName(const char* extension) {
  for (const char* e : kSRecordExtensions)
    if (std::strcmp(extension, e) == 0) return true;
  return false;
}

void ShowPercentage(uint64_t done, uint64_t total) {
  int percent = 0;
  if (TransferPercent(static_cast<int64_t>(done), static_cast<int64_t>(total), &percent))
    ShowImagePercentage(percent);
}

// The yield after a percentage and the look for ESC among the keys typed meanwhile.
bool EscapeTyped() {
  if (PeekKey() != kEsc) return false;
  DownloadCancelled = 1;
  return true;
}

// Writes `length` bytes at `address`: the part inside the memory map, then kOutsideMap when
// the rest lies outside it (or wraps past the top of the address space).
ImageResult WriteImageBytes(const uint8_t* data, uint32_t address, uint32_t length) {
  uint32_t inside = 0;
  while (inside < length && address + inside >= address && IsValidTargetAddress(address + inside))
    ++inside;
  if (inside > 0) {
    WriteTargetBlock(data, address, static_cast<uint16_t>(inside));
    if (CommandError != 0) return ImageResult::kTargetFailed;
  }
  if (inside < length) {
    TargetAccessError = 3;
    return ImageResult::kOutsideMap;
  }
  return ImageResult::kDone;
}

int64_t FileSize(int32_t file) {
  const int32_t size = SeekFile(file, 0, 2);
  SeekFile(file, 0, 0);
  return size < 0 ? 0 : size;
}

// The S-record reader's window: the buffer holds the bytes [file_position - length,
// file_position) of the file, of which `used` have been read.
struct RecordWindow {
  uint32_t length = 0;
  uint32_t used = 0;
  uint64_t file_position = 0;
  bool end_of_file = false;
};

void RefillWindow(int32_t file, RecordWindow& w) {
  if (w.end_of_file || w.length - w.used >= kWindowRefillBytes) return;
  const uint32_t left = w.length - w.used;
  std::memmove(g_image.buffer, g_image.buffer + w.used, left);
  w.length = left;
  w.used = 0;
  while (!w.end_of_file && w.length < kImageBufferBytes) {
    const int32_t n = ReadFileBytes(file, g_image.buffer + w.length, kImageBufferBytes - w.length);
    if (n <= 0) {
      w.end_of_file = true;
      break;
    }
    w.length += static_cast<uint32_t>(n);
    w.file_position += static_cast<uint32_t>(n);
  }
}

// `start` in: the offset; out: the first data byte's address. `end`: the last data byte's.
ImageResult ReadSRecords(int32_t file, uint32_t* start, uint32_t* end) {
  const uint32_t offset = *start;
  const int64_t total = FileSize(file);
  ResetImagePercentage();
  RecordWindow w;
  bool first = true;
  uint32_t last_end = 0;
  while (true) {
    // Up to the next 'S'.
    for (;;) {
      RefillWindow(file, w);
      if (w.used == w.length) return ImageResult::kNoEndRecord;
      if (g_image.buffer[w.used] == 'S') break;
      ++w.used;
    }
    RefillWindow(file, w);  // the whole record in the window
    ShowPercentage(w.file_position - (w.length - w.used), static_cast<uint64_t>(total));
    YieldToGui();
    if (EscapeTyped()) return ImageResult::kDone;
    vsupport::ByteCursor text(g_image.buffer + w.used, w.length - w.used);
    SRecord record;
    if (ReadSRecord(text, &record) != kSRecordOk) return ImageResult::kBadRecord;
    w.used += static_cast<uint32_t>(text.Offset());
    if (IsSRecordData(record.type)) {
      const uint32_t address = record.address + offset;
      if (first) *start = address;
      first = false;
      if (record.data_length > 0) {
        const ImageResult result = WriteImageBytes(record.data, address, record.data_length);
        if (result != ImageResult::kDone) return result;
      }
      last_end = record.address + record.data_length - 1;
    }
    if (IsSRecordEnd(record.type)) {
      *end = last_end + offset;
      return ImageResult::kDone;
    }
  }
}

ImageResult ReadBinaryImage(int32_t file, uint32_t address, uint32_t* end) {
  const int64_t total = FileSize(file);
  ResetImagePercentage();
  uint64_t done = 0;
  while (true) {
    if (EscapeTyped()) break;
    const int32_t n = ReadFileBytes(file, g_image.buffer, kBinaryPieceBytes);
    if (n <= 0) break;
    ShowPercentage(done, static_cast<uint64_t>(total));
    done += static_cast<uint32_t>(n);
    YieldToGui();
    const ImageResult result = WriteImageBytes(g_image.buffer, address, static_cast<uint32_t>(n));
    address += static_cast<uint32_t>(n);
    if (result != ImageResult::kDone) {
      *end = address - 1;
      return result;
    }
  }
  *end = address - 1;
  return ImageResult::kDone;
}

// Records are gathered in the buffer and written out whenever the next one does not fit. After
// a failed write nothing more is written (the buffer is emptied all the same).
struct RecordOutput {
  vsupport::ByteWriter records{g_image.buffer, kImageBufferBytes};
  bool failed = false;
};

void FlushRecords(RecordOutput& out) {
  const uint32_t length = static_cast<uint32_t>(out.records.Size());
  if (length > 0 && !out.failed &&
      WriteFileBytes(g_image.file, out.records.Data(), length) != static_cast<int32_t>(length))
    out.failed = true;
  out.records.Clear();
}

void PutRecordText(RecordOutput& out, const char* text, size_t length) {
  if (!out.records.Fits(length)) FlushRecords(out);
  if (!out.records.Append(text, length)) out.failed = true;
}

ImageResult WriteSRecords(uint32_t start, uint32_t end, uint32_t offset) {
  ConsolePutChar('\n');
  YieldToGui();
  const uint64_t total = uint64_t{end} - start + 1;
  ResetImagePercentage();
  RecordOutput out;
  uint8_t block[kImageReadBlockBytes];
  char record[kSRecordMaxText];
  uint64_t done = 0;
  while (done < total && !out.failed) {
    ShowPercentage(done, total);
    YieldToGui();
    if (EscapeTyped()) break;
    const uint32_t n =
        static_cast<uint32_t>(std::min<uint64_t>(kImageReadBlockBytes, total - done));
    const uint32_t address = start + static_cast<uint32_t>(done);
    ReadTargetBlock(block, address, static_cast<uint16_t>(n));
    // A block that could not be read has no records: what stands in the buffer is not memory.
    if (CommandError != 0) return ImageResult::kTargetFailed;
    // The last record holds only what is left of the range; its count says how much.
    for (uint32_t k = 0; k < n; k += kS3RecordDataBytes) {
      const uint32_t length = std::min(kS3RecordDataBytes, n - k);
      PutRecordText(out, record, FormatS3Record(address + k - offset, block + k, length, record));
    }
    done += n;
  }
  if (!DownloadCancelled) PutRecordText(out, kS7EndRecord, sizeof kS7EndRecord - 1);
  FlushRecords(out);
  return out.failed ? ImageResult::kWriteFailed : ImageResult::kDone;
}

ImageResult WriteBinaryImage(uint32_t start, uint32_t end) {
  ConsolePutChar('\n');
  YieldToGui();
  const uint64_t total = uint64_t{end} - start + 1;
  ResetImagePercentage();
  uint64_t done = 0;
  while (done < total) {
    if (EscapeTyped()) break;
    ShowPercentage(done, total);
    YieldToGui();
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kBinaryPieceBytes, total - done));
    ReadTargetBlock(g_image.buffer, start + static_cast<uint32_t>(done), static_cast<uint16_t>(n));
    if (CommandError != 0) return ImageResult::kTargetFailed;
    if (WriteFileBytes(g_image.file, g_image.buffer, n) != static_cast<int32_t>(n))
      return ImageResult::kWriteFailed;
    done += n;
  }
  return ImageResult::kDone;
}

// The completion line, or the cancel line after ESC; the cancel flag is cleared.
void ReportTransfer(uint32_t start, uint32_t end) {
  if (DownloadCancelled) {
    ConsolePutString("\rCancel");
    for (int i = 0; i < kCancelBlanks; ++i) ConsolePutChar(' ');
  } else {
    ConsolePrintf("\rComplete: %08lx-%08lx", start, end);
  }
  DownloadCancelled = 0;
}

// The file name with the project directory in front; `error` when there is no name.
std::string ImageFilePath(int16_t error, bool* srecords) {
  char name[kImageNameSize];
  size_t extension = 0;
  if (!ReadImageFileName(name, sizeof name, &extension)) AbortWithError(error);
  *srecords = IsSRecordName(name + extension);
  std::string path = name;
  PrefixProjectDirectory(path);
  return path;
}

}  // namespace

bool ReadImageFileName(char* buffer, size_t size, size_t* extension) {
  SkipBlanks();
  size_t n = 0;
  size_t dot = kImageNameSize;
  bool fits = true;
  while (*CommandCursor != '\0' && *CommandCursor != ',') {
    const uint8_t c = static_cast<uint8_t>(*CommandCursor++);
    const bool lead = IsShiftJisLeadByte(c) && *CommandCursor != '\0';
    if (n + (lead ? 2 : 1) >= size) {
      fits = false;
      if (lead) ++CommandCursor;
      continue;
    }
    if (c == '.') dot = n + 1;
    if (c == '/' || c == '\\') dot = kImageNameSize;
    buffer[n++] = static_cast<char>(std::toupper(c));
    if (lead) buffer[n++] = *CommandCursor++;
  }
  while (n > 0 && (buffer[n - 1] == ' ' || buffer[n - 1] == '\t')) --n;
  if (size > 0) buffer[std::min(n, size - 1)] = '\0';
  *extension = dot <= n ? dot : n;
  return fits && n > 0;
}

void ReadImageCommand() {
  CloseImageFile();
  CloseReaderFiles();
  CommandError = 0;
  bool srecords = false;
  const std::string path = ImageFilePath(kErrorNoSuchFile, &srecords);
  g_image.file = OpenHostFile(path.c_str(), 0);
  if (g_image.file < 0) {
    g_image.file = -1;
    AbortWithError(kErrorNoSuchFile);
  }
  if (!srecords) {
    const int32_t n = ReadFileBytes(g_image.file, g_image.buffer, kSRecordSniffBytes);
    srecords = n > 0 && LooksLikeSRecords(g_image.buffer, static_cast<size_t>(n));
    SeekFile(g_image.file, 0, 0);
  }
  uint32_t start = 0;
  SkipBlanks();
  if (srecords) {
    if (*CommandCursor == ',') {
      ++CommandCursor;
      start = ParseValueArg();  // the offset
    }
  } else if (*CommandCursor == ',') {
    ++CommandCursor;
    start = ParseAddressArg();
  } else {
    CommandError = 1;
  }
  if (CommandError) {
    CloseImageFile();
    CommandError = 0;
    AbortWithError(kErrorBadCommandFormat);
  }
  ConsolePutString("\nRead ");
  ConsolePutString(path.c_str());
  ConsolePutChar('\n');
  YieldToGui();

  uint32_t end = 0;
  const ImageResult result = srecords ? ReadSRecords(g_image.file, &start, &end)
                                      : ReadBinaryImage(g_image.file, start, &end);
  CloseImageFile();
  CommandError = 0;
  switch (result) {
    case ImageResult::kDone: ReportTransfer(start, end); return;
    case ImageResult::kNoEndRecord: DownloadCancelled = 0; AbortWithError(kErrorBadFileFormat);
    case ImageResult::kBadRecord: DownloadCancelled = 0; AbortWithError(kErrorChecksum);
    case ImageResult::kOutsideMap:
      TargetAccessError = 0;
      DownloadCancelled = 0;
      ConsolePutChar('\n');
      AbortWithError(kErrorBusAddressMap);
    default: DownloadCancelled = 0; return;  // the access layer has shown the driver's error
  }
}

void WriteImageCommand() {
  CloseImageFile();
  CommandError = 0;
  bool srecords = false;
  const std::string path = ImageFilePath(kErrorBadCommandFormatAlt, &srecords);
  SkipBlanks();
  if (*CommandCursor != ',') AbortWithError(kErrorBadCommandFormatAlt);
  ++CommandCursor;
  const uint32_t start = ParseAddressArg();
  const uint32_t end = ParseNextDataArg();
  uint32_t offset = 0;
  SkipBlanks();
  if (*CommandCursor == ',') {
    ++CommandCursor;
    offset = ParseValueArg();
  }
  SkipBlanks();
  if (CommandError || end <= start || *CommandCursor != '\0') {
    CommandError = 0;
    AbortWithError(kErrorBadCommandFormatAlt);
  }
  ConsolePutString("\nWrite ");
  ConsolePutString(path.c_str());
  YieldToGui();
  // The image is written to a new file that takes the name only once it is complete: a
  // transfer that fails or is killed leaves the earlier file of that name as it was.
  g_image.file = CreateReplacementFile(path.c_str());
  if (g_image.file < 0) {
    g_image.file = -1;
    AbortWithError(kErrorBadCommandFormatAlt);
  }
  ImageResult result = srecords ? WriteSRecords(start, end, offset) : WriteBinaryImage(start, end);
  if (result == ImageResult::kTargetFailed) {
    // Memory that was never read is no image: the access layer has shown the driver's error.
    CloseImageFile();
    CommandError = 0;
    DownloadCancelled = 0;
    return;
  }
  if (CloseFile(g_image.file) != 0) result = ImageResult::kWriteFailed;
  g_image.file = -1;
  CommandError = 0;
  if (result == ImageResult::kWriteFailed) {
    DownloadCancelled = 0;
    AbortWithError(kErrorDiskFull);
  }
  ReportTransfer(start, end);
}

void InstallMemoryImageCommands() {
  SetCommandHandler(kReadImageToken, ReadImageCommand);
  SetCommandHandler(kWriteImageToken, WriteImageCommand);
}

void ResetMemoryImages() { CloseImageFile(); }
