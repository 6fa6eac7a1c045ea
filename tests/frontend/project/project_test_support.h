// Test support of the project file: a scratch working directory, the words of the project file
// back at their start, and a window side that records what the reader and writer ask of it.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "frontend/project/project_file.h"
#include "target/breakpoints/breakpoints.h"
#include "target/run/run_commands.h"
#include "tests/support/scratch_directory.h"
#include "target/trace/trace_switch.h"

namespace projecttest {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The fixture file with every section filled (tests/fixtures/project).
inline std::string FixtureImage() {
  return ReadBytes(VANTREL_SOURCE_DIR "/tests/fixtures/project/ZVNZ850UZO1C.JPJ");
}
// The run set-up's default project.
inline std::string DefaultProjectImage() {
  return ReadBytes(VANTREL_SOURCE_DIR "/run/ZVNZ850UZO1C.JPJ");
}

// The bytes of section `section` of an image (header to the next header), "" when absent.
inline std::string SectionBytes(const std::string& image, int section) {
  std::string_view text = ProjectText(image);
  ProjectSectionSpan span = FindProjectSection(text, section);
  if (!span.found) return {};
  return std::string(text.substr(span.header, span.end - span.header));
}

class RecordingSide : public ProjectWindowSide {
 public:
  void ShowMessage(const char* title, const char* text, int style) override {
    messages.push_back(std::string(title) + "|" + text + "|" + std::to_string(style));
  }
  int OpenTarget() override {
    ++target_opens;
    return open_result;
  }
  void CloseTopInspector() override { ++inspector_closes; }
  void ApplyWindowSettings(int kind, int mode) override {
    applied.emplace_back(kind, mode);
    if (on_apply) on_apply(kind, mode);
  }
  void RescaleChildWindows() override { ++rescales; }
  ProjectBarState CurrentBarState() override { return use_bars ? bars : StoredBarState(); }

  std::vector<std::string> messages;
  int target_opens = 0;
  int open_result = 0;
  int inspector_closes = 0;
  int rescales = 0;
  std::vector<std::pair<int, int>> applied;
  std::function<void(int, int)> on_apply;
  bool use_bars = false;
  ProjectBarState bars;
};

// Every word the project file reads or writes at its start; DefaultRadix 16 as the engine
// starts it. Optionally in a scratch working directory of its own.
class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProjectFile();
    ResetBreakpoints();
    HistoryDisplayMode = 0;
    ExitRequest = 0;
    DefaultRadix = 16;
    TextExchangeBuffer[0] = '\0';
  }
  void TearDown() override {
    if (scratch_) {
      // A test may have made the folder read-only; it must be removable again.
      std::error_code ignored;
      std::filesystem::permissions(scratch_->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
      scratch_.reset();
    }
    ResetProjectFile();
    ResetBreakpoints();
    HistoryDisplayMode = 0;
    ExitRequest = 0;
  }
  // A fresh working directory, removed again at the end.
  void EnterScratchDirectory() {
    scratch_.emplace(vtest::ScratchDirectory::kEnter, "vantrel_project");
  }
  const std::string& directory() const { return scratch_->path(); }

  RecordingSide side_;

 private:
  std::optional<vtest::ScratchDirectory> scratch_;
};

}  // namespace projecttest
