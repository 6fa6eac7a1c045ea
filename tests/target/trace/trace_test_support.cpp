// Test support of the trace display.
#include "tests/target/trace/trace_test_support.h"

#include "engine/screen.h"
#include "target/trace/trace_display.h"
#include "target/trace/trace_switch.h"
#include "tests/support/quiet_regex.h"

namespace tracetest {

void TraceEngineTest::SetUp() {
  runtest::EngineTest::SetUp();
  Install();
  // Drops what the start of the engine printed, so that a test sees only its own output.
  host().TakeOutput();
}

void TraceEngineTest::TearDown() {
  Uninstall();
  ResetTraceDisplay();
  // A global that outlives the fixture; a mode left set would change the next test's trace.
  HistoryDisplayMode = 0;
  runtest::EngineTest::TearDown();
}

int TraceEngineTest::Page() {
  const ScreenRegion& console = ScreenRegionTable[kRegionConsole];
  // While the console is the current region its bounds come from RegionTop and RegionBottom,
  // otherwise from its table entry.
  return CurrentRegion == kRegionConsole ? RegionBottom - RegionTop : console.bottom - console.top;
}

namespace {
// A raw-view line: the frame number right-aligned in 7 columns, two blanks, the nibble count in
// two digits, a blank, then "XX " per data byte.
const std::regex kRawLine(R"(^ *(-?\d+)  \d\d (?:[0-9A-F]{2} )*$)");
}  // namespace

std::vector<std::string> RawLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  // Text behind the last line feed is examined as well; end then becomes the text's size, and at
  // passes it, which ends the loop.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // The pattern must match the whole line, so a trailing carriage return would hide it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_match(line, kRawLine)) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::vector<int32_t> RawFrames(const std::string& text) {
  std::vector<int32_t> frames;
  // The conversion skips the leading blanks and stops behind the number: "     12  04 C0 00 "
  // gives 12.
  for (const std::string& line : RawLines(text)) frames.push_back(std::stoi(line));
  return frames;
}

std::vector<int32_t> Span(int32_t first, int32_t last) {
  std::vector<int32_t> numbers;
  for (int32_t n = first; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace tracetest
