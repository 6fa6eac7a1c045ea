// A record of the wire as the board sees it: every byte from the host (after the transport
// has undone its escaping), every byte the board sent, and the break signals, each with the
// board's time in milliseconds. Tests read it to check the link's byte sequences; the board
// program can write it to a file.
//
// Recording is off until enabled, and holds at most a fixed number of entries so that a long
// run cannot grow it without bound (later entries are counted as dropped).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vboard {

enum class WireDirection : uint8_t {
  kFromHost,     // a byte the host sent
  kToHost,       // a byte the board sent
  kBreakSignal,  // the host's break signal (no byte)
};

struct TranscriptEntry {
  uint32_t time_ms;
  WireDirection direction;
  uint8_t byte;  // 0 for a break signal
};

class Transcript {
 public:
  static constexpr size_t kMaxEntries = size_t{1} << 20;

  void Enable(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  void Clear();

  void Record(WireDirection direction, uint8_t byte, uint32_t time_ms);

  const std::vector<TranscriptEntry>& entries() const { return entries_; }
  size_t dropped() const { return dropped_; }

  // The bytes in one direction, in order.
  std::vector<uint8_t> FromHost() const;
  std::vector<uint8_t> ToHost() const;

  // One line per entry: "<time> > XX" (from the host), "<time> < XX" (to the host) or
  // "<time> BREAK".
  std::string ToText() const;

 private:
  bool enabled_ = false;
  std::vector<TranscriptEntry> entries_;
  size_t dropped_ = 0;
};

}  // namespace vboard
