// Parsing of the board program's fault options.
#include "board/fault_options.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vboard {
namespace {

// Empty text still yields one empty part, so callers may read parts[0] without checking; "D::5"
// yields "D", "" and "5".
std::vector<std::string> SplitColons(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t colon = text.find(':', start);
    // For the last part `colon` is npos, and the huge count is clamped by substr to the rest of
    // the text.
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) return parts;
    start = colon + 1;
  }
}

bool ParseNumber(const std::string& text, long long low, long long high, long long* value) {
  if (text.empty()) return false;
  // strtoll sets errno on overflow but never clears it, so a stale value would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 0);
  // `end` must reach the terminator: "12x" stops at the x, and text without digits stops at its
  // first character.
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

// A command byte: one printable character other than a digit, or a number 0..255.
bool ParseCommand(const std::string& text, uint8_t* command) {
  // A lone digit falls through to the number branch: "5" is command 5, not 0x35, and "0" can
  // select any command. A colon has to be written as 58, since splitting consumes it.
  if (text.size() == 1 && (text[0] < '0' || text[0] > '9') && text[0] > ' ' && text[0] < 0x7F) {
    *command = static_cast<uint8_t>(text[0]);
    return true;
  }
  long long v = 0;
  if (!ParseNumber(text, 0, 255, &v)) return false;
  *command = static_cast<uint8_t>(v);
  return true;
}

// The count is optional but must be the last part: absent gives 1, while an empty one, as in "E:",
// is refused.
bool ParseCount(const std::vector<std::string>& parts, size_t index, int* count) {
  if (parts.size() <= index) {
    *count = 1;
    return true;
  }
  long long v = 0;
  if (parts.size() != index + 1 || !ParseNumber(parts[index], 1, 1000000000, &v)) return false;
  *count = static_cast<int>(v);
  return true;
}

}  // namespace

bool ParseFaultOption(const std::string& text, BoardFaults* faults, std::string* error) {
  size_t equals = text.find('=');
  std::string name = text.substr(0, equals);
  // Without the npos test, equals + 1 would wrap to 0 and the value would become the whole text.
  std::string value = equals == std::string::npos ? std::string() : text.substr(equals + 1);
  bool has_value = equals != std::string::npos;
  long long v = 0;
  std::vector<std::string> parts = SplitColons(value);
  bool ok = false;

  if (name == "sync-echo-try") {
    ok = has_value && ParseNumber(value, -1, 1000000, &v);
    if (ok) faults->sync_echo_try = static_cast<int>(v);
  } else if (name == "sync-other-byte") {
    ok = has_value && ParseNumber(value, 0, 255, &v);
    if (ok) faults->sync_other_byte = static_cast<int>(v);
  } else if (name == "identity") {
    ok = has_value && ParseNumber(value, 0, 0xFFFFFFFFLL, &v);
    if (ok) faults->identity = static_cast<uint32_t>(v);
  } else if (name == "wrong-checksum") {
    ok = !has_value;
    // The "or" keeps a fault that an earlier option switched on when this one is refused for
    // carrying a value.
    faults->wrong_checksum = ok || faults->wrong_checksum;
  } else if (name == "ignore-break") {
    ok = !has_value;
    faults->ignore_break = ok || faults->ignore_break;
  } else if (name == "drop-ack") {
    ok = has_value && parts.size() <= 2 && ParseCommand(parts[0], &faults->drop_ack_command) &&
         ParseCount(parts, 1, &faults->drop_ack_count);
  } else if (name == "stall") {
    long long after = 0, ms = 0;
    // "stall=D:16:500" has three parts, so the count defaults to 1: one reply to D pauses after 16
    // bytes for 500 ms.
    ok = has_value && parts.size() >= 3 && parts.size() <= 4 &&
         ParseCommand(parts[0], &faults->stall_command) &&
         ParseNumber(parts[1], 0, 0xFFFFFFFFLL, &after) &&
         ParseNumber(parts[2], 0, 0xFFFFFFFFLL, &ms) && ParseCount(parts, 3, &faults->stall_count);
    if (ok) {
      faults->stall_after_bytes = static_cast<uint32_t>(after);
      faults->stall_ms = static_cast<uint32_t>(ms);
    }
  } else if (name == "stray") {
    long long byte = 0;
    ok = has_value && parts.size() >= 2 && parts.size() <= 3 &&
         ParseCommand(parts[0], &faults->stray_command) && ParseNumber(parts[1], 0, 255, &byte) &&
         ParseCount(parts, 2, &faults->stray_count);
    if (ok) faults->stray_value = static_cast<uint8_t>(byte);
  } else {
    *error = "unknown fault: " + name;
    // Returns here so that the general message below does not replace this one.
    return false;
  }
  if (!ok) *error = "bad fault setting: " + text;
  return ok;
}

}  // namespace vboard
