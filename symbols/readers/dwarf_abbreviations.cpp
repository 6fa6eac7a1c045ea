// The abbreviation window and index of the DWARF 2 reader.
#include "symbols/readers/dwarf_abbreviations.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/load_result.h"

AbbreviationWindow AbbreviationView = {0, 0};

namespace {

using vsupport::ByteCursor;

// Entry n: 1 + the window offset of the byte after code n; 0 when the set has no code n.
std::vector<uint32_t> g_index;
// One past the highest code entered since the index was last emptied: the next set empties only
// the entries below it.
size_t g_index_end = 0;

uint32_t SectionSize() { return static_cast<uint32_t>(Dwarf2Reader.sections->abbrev.bytes.size()); }

void CountRead(uint32_t bytes) {
  if (bytes && Dwarf2Reader.options.count_bytes) Dwarf2Reader.options.count_bytes(bytes);
}

// Puts the window at `start` with `size` bytes (cut at the section's end), counting what is read
// anew.
void PlaceWindow(uint32_t start, uint32_t size) {
  const uint32_t section = SectionSize();
  start = std::min(start, section);
  size = std::min(size, section - start);
  const uint32_t old_end = AbbreviationView.start + AbbreviationView.size;
  const bool overlaps = AbbreviationView.size && start >= AbbreviationView.start && start < old_end;
  CountRead(overlaps ? start + size - std::min(start + size, old_end) : size);
  AbbreviationView = {start, size};
}

ByteCursor WindowCursor() {
  return ByteCursor(
      Dwarf2Reader.sections->abbrev.bytes.subspan(AbbreviationView.start, AbbreviationView.size));
}

// Grows the window when `position` (a section offset) has come within the look-ahead of its end.
void GrowNear(uint32_t position) {
  const uint32_t end = AbbreviationView.start + AbbreviationView.size;
  if (end - std::min(position, end) > kAbbreviationLookAhead || end >= SectionSize()) return;
  PlaceWindow(AbbreviationView.start, AbbreviationView.size + kAbbreviationWindowStep);
}

}  // namespace

int LoadAbbreviations(uint32_t offset) {
  const uint32_t section = SectionSize();
  if (offset > section) return kLoadBadFormat;
  if (AbbreviationView.size == 0) PlaceWindow(0, kAbbreviationWindowStep);
  // A set outside the window: the window moves to the 64 KB step that holds it (forwards, or
  // back for a set that an earlier unit used).
  if (offset < AbbreviationView.start ||
      offset - AbbreviationView.start >= kAbbreviationWindowStep) {
    PlaceWindow(offset - offset % kAbbreviationWindowStep,
                std::max(AbbreviationView.size, kAbbreviationWindowStep));
  }
  std::fill(g_index.begin(), g_index.begin() + static_cast<std::ptrdiff_t>(g_index_end), 0);
  g_index_end = 0;

  uint32_t position = offset;
  uint64_t previous = 0;
  const bool increasing = Dwarf2Reader.options.compiler_kind != kToolChainC;
  while (position < section) {
    GrowNear(position);
    ByteCursor scan = WindowCursor();
    scan.Seek(position - AbbreviationView.start);
    const uint64_t code = scan.Uleb128();
    if (!scan.Ok()) return kLoadBadFormat;
    if (code == 0 || (increasing && code <= previous)) break;
    if (code > kMaxAbbreviationCode) return kLoadBadFormat;
    if (code >= g_index.size()) {
      const uint64_t size = (code / kAbbreviationIndexStep + 1) * kAbbreviationIndexStep;
      g_index.resize(static_cast<size_t>(size), 0);
    }
    g_index[static_cast<size_t>(code)] = static_cast<uint32_t>(scan.Offset()) + 1;
    g_index_end = std::max(g_index_end, static_cast<size_t>(code) + 1);
    // The tag and the children byte, then (attribute, form) pairs up to the pair of zeros.
    scan.Uleb128();
    scan.U8();
    for (;;) {
      GrowNear(AbbreviationView.start + static_cast<uint32_t>(scan.Offset()));
      if (scan.Size() != AbbreviationView.size) {
        const size_t at = scan.Offset();
        scan = WindowCursor();
        scan.Seek(at);
      }
      const uint64_t attribute = scan.Uleb128();
      const uint64_t form = scan.Uleb128();
      if (!scan.Ok() || (attribute == 0 && form == 0)) break;
    }
    // A set cut off by the section's end ends there; its last abbreviation fails when used.
    if (!scan.Ok()) break;
    position = AbbreviationView.start + static_cast<uint32_t>(scan.Offset());
    previous = code;
  }
  return kLoadSuccess;
}

bool FindAbbreviation(uint64_t code, ByteCursor* at) {
  if (code >= g_index.size() || g_index[static_cast<size_t>(code)] == 0) return false;
  *at = WindowCursor();
  at->Seek(g_index[static_cast<size_t>(code)] - 1);
  return at->Ok();
}

void ReleaseAbbreviations() {
  // An index of the first step stays, emptied, for the next walk; a larger one (only a set with
  // high codes needs it) is given back.
  if (g_index.size() > kAbbreviationIndexStep) {
    g_index.clear();
    g_index.shrink_to_fit();
  } else {
    std::fill(g_index.begin(), g_index.begin() + static_cast<std::ptrdiff_t>(g_index_end), 0);
  }
  g_index_end = 0;
  AbbreviationView = {0, 0};
}
