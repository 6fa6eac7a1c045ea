// The board's wire transcript.
#include "board/transcript.h"

#include <cstdio>

namespace vboard {

// Keeps a capped log of wire events and turns it into byte lists or text on request. Record
// appends to one vector in arrival order while recording is on; once the vector is full only a
// counter moves, so the log holds the earliest entries. The three readers scan that vector and
// leave it unchanged.
void Transcript::Clear() {
  entries_.clear();
  dropped_ = 0;
}

void Transcript::Record(WireDirection direction, uint8_t byte, uint32_t time_ms) {
  if (!enabled_) return;
  if (entries_.size() >= kMaxEntries) {
    ++dropped_;
    return;
  }
  entries_.push_back(TranscriptEntry{time_ms, direction, byte});
}

std::vector<uint8_t> Transcript::FromHost() const {
  std::vector<uint8_t> bytes;
  for (const TranscriptEntry& e : entries_)
    if (e.direction == WireDirection::kFromHost) bytes.push_back(e.byte);
  return bytes;
}

std::vector<uint8_t> Transcript::ToHost() const {
  std::vector<uint8_t> bytes;
  for (const TranscriptEntry& e : entries_)
    if (e.direction == WireDirection::kToHost) bytes.push_back(e.byte);
  return bytes;
}

std::string Transcript::ToText() const {
  std::string text;
  char line[40];
  for (const TranscriptEntry& e : entries_) {
    switch (e.direction) {
      case WireDirection::kFromHost:
        std::snprintf(line, sizeof line, "%10u > %02X\n", e.time_ms, e.byte);
        break;
      case WireDirection::kToHost:
        std::snprintf(line, sizeof line, "%10u < %02X\n", e.time_ms, e.byte);
        break;
      case WireDirection::kBreakSignal:
        std::snprintf(line, sizeof line, "%10u BREAK\n", e.time_ms);
        break;
    }
    text += line;
  }
  if (dropped_ != 0) {
    // The longest such line, with a 20-digit count, is 39 characters, so with its terminator it
    // just fills the 40-byte buffer.
    std::snprintf(line, sizeof line, "(%zu entries dropped)\n", dropped_);
    text += line;
  }
  return text;
}

}  // namespace vboard
