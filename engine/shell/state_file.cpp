// The state file: layout, load with repair of damaged parts, save through a temporary file.
#include "engine/shell/state_file.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/shell/history.h"
#include "engine/host_services.h"
#include "engine/shell/keys.h"
#include "engine/messages.h"
#include "platform/host_files.h"
#include "support/byte_cursor.h"
#include "support/byte_writer.h"
#include "symbols/storage/define_macros.h"

namespace {

constexpr size_t kFirstBlock = 706;   // three words and ring bytes 0..699
constexpr size_t kSecondBlock = 700;  // ring bytes 700..1399
constexpr size_t kHeaderBytes = kFirstBlock + kSecondBlock;
constexpr size_t kMinimumFileBytes = 1400;
static_assert(kHeaderBytes == 3 * 2 + kCommandHistorySize);

// The ring is usable when its positions lie inside it and every stored line is terminated.
bool HistoryImageSound(uint16_t write, uint16_t oldest, uint16_t filled, const uint8_t* ring) {
  if (write >= kCommandHistorySize || oldest >= kCommandHistorySize || filled > 1) return false;
  if (!filled) return true;
  return std::memchr(ring, 0, kCommandHistorySize) != nullptr;
}

}  // namespace

std::string BuildStateFileImage() {
  // The file is at most the three words, the ring and a full text section.
  std::string image(kHeaderBytes + kStateTextSectionSize, '\0');
  vsupport::ByteWriter out(image.data(), image.size());
  out.U16(CommandHistory.write_position);
  out.U16(CommandHistory.oldest_position);
  out.U16(CommandHistory.filled);
  out.Append(CommandHistoryRing(), kCommandHistorySize);
  // Every slot keeps at least its NUL, so that the section always holds all of its strings (a
  // load that meets a string running past the data read drops the function-key texts): a text
  // that does not fit beside the NULs of the slots after it is left out, its slot kept empty.
  size_t later = 10 + kDefineMacroCount;
  auto add = [&out, &later](const char* text) {
    --later;
    const size_t length = std::strlen(text);
    out.Append(text, out.Fits(length + 1 + later) ? length : 0);
    out.U8(0);
  };
  for (int i = 0; i < 10; ++i) add(FunctionKeyText(i));
  for (int i = 0; i < kDefineMacroCount; ++i)
    add(i < DefineMacroCount() ? DefineMacroText(i).c_str() : "");
  image.resize(out.Size());
  return image;
}

void ApplyStateFileImage(const std::string& image) {
  vsupport::ByteCursor file(image);
  // The three ring words and the ring come as one block: a file too short for it keeps no
  // history.
  vsupport::ByteCursor header = file.SubCursor(kHeaderBytes);
  uint16_t write = header.U16();
  uint16_t oldest = header.U16();
  uint16_t filled = header.U16();
  std::span<const uint8_t> ring = header.Bytes(kCommandHistorySize);
  if (header.Ok() && HistoryImageSound(write, oldest, filled, ring.data())) {
    std::memcpy(CommandHistoryRing(), ring.data(), kCommandHistorySize);
    CommandHistory.write_position = write;
    CommandHistory.oldest_position = oldest;
    CommandHistory.filled = filled;
    RewindHistoryBrowse();
  } else {
    ResetHistory();
  }

  ClearFunctionKeyTexts();
  ClearDefineMacros();
  if (file.AtEnd()) return;
  vsupport::ByteCursor section = file.SubCursor(std::min(file.Remaining(), kStateTextSectionSize));
  // Ten function-key texts, then 32 expression macros. A text that runs past the data read is
  // damage: that text and everything behind it are dropped.
  for (int i = 0; i < 10 + kDefineMacroCount; ++i) {
    std::string text(section.CString());
    if (!section.Ok()) {
      if (i < 10) ClearFunctionKeyTexts();
      return;
    }
    if (text.empty()) continue;
    if (i < 10)
      SetFunctionKeyText(i, text.c_str());
    else
      AddDefineMacroText(text);
  }
}

void LoadStateFile() {
  int32_t memo = OpenHostFile(kMemoFileName, 0);
  if (memo < 0) memo = CreateNewFile(kMemoFileName);
  if (memo < 0)
    MemoUnavailable = 1;
  else
    CloseFile(memo);

  // A save that was killed before its rename left its new file behind: it goes now.
  vplatform::HostRemoveStaleReplacements(kStateFileName);
  int32_t handle = OpenHostFile(kStateFileName, 0);
  if (handle < 0) return;
  int32_t size = SeekFile(handle, 0, 2);
  SeekFile(handle, 0, 0);
  if (size < static_cast<int32_t>(kMinimumFileBytes)) {
    CloseFile(handle);
    RemoveFile(kStateFileName);
    return;
  }
  std::string image(kHeaderBytes + kStateTextSectionSize, '\0');
  int32_t n = ReadFileBytes(handle, image.data(), static_cast<uint32_t>(image.size()));
  CloseFile(handle);
  image.resize(n > 0 ? static_cast<size_t>(n) : 0);
  ApplyStateFileImage(image);
}

bool SaveStateFile() {
  std::string image = BuildStateFileImage();
  // A session that changed nothing leaves the file as it is, with no flush to the disk at exit.
  if (vplatform::HostWriteChangedFileAtomically(kStateFileName, image.data(), image.size()) != 0) {
    ShowErrorBox(kErrorCannotCreateFile, nullptr);
    return false;
  }
  return true;
}
