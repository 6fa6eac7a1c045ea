// Test support of the trace display: the engine on the simulated board with the tests' trace
// source behind the driver's trace entries, and readers of the frame lines it prints.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_test_support.h"
#include "tests/target/trace/trace_provider.h"

namespace tracetest {

// The engine of runtest::EngineTest with the trace source installed (and emptied).
class TraceEngineTest : public runtest::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The console region's height: the frames of one browser page.
  static int Page();
};

// The frame numbers of the raw-view lines in console text, in order.
std::vector<int32_t> RawFrames(const std::string& text);
// The raw-view lines of console text (from the frame number to the line's end).
std::vector<std::string> RawLines(const std::string& text);
// The numbers first to last.
std::vector<int32_t> Span(int32_t first, int32_t last);
// How often `part` occurs in `text`.
size_t Occurrences(const std::string& text, const std::string& part);

}  // namespace tracetest
