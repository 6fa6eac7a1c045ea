// libFuzzer target: a project file of any content is read section by section (as the frame and
// the layout commands read it) without reading or writing outside its buffers, and what the
// writer makes of it settles: once saved, read and saved again, it gives the same bytes. (The
// first save may still change: an empty or "@Current" directory is saved as the directory it
// stands for, which is read back as written, and a file without "%DIR" gets an empty one, which
// the next save writes as that directory.)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "frontend/project/project_file.h"
#include "target/breakpoints/breakpoints.h"
#include "target/run/run_commands.h"
#include "target/trace/trace_switch.h"

namespace {

class QuietSide : public ProjectWindowSide {
 public:
  void ShowMessage(const char*, const char*, int) override {}
  int OpenTarget() override { return 0; }
};

constexpr int kRequests[] = {
    kSectionOptions,
    kSectionSystem,
    kSectionBreakpoints,
    kSectionDirectory,
    kSectionProject,
    kProjectLayoutRequest | kSectionUser1,
    kProjectLayoutRequest | kSectionUser2,
    kProjectLayoutRequest | kSectionUser3,
    kProjectLayoutRequest | kSectionSystem,
    kSectionTrace,
};
constexpr int kEverySection[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

std::string ReadAndSave(QuietSide& side, const std::string& image) {
  ResetProjectFile();
  ResetBreakpoints();
  HistoryDisplayMode = 0;
  ExitRequest = 0;
  std::strcpy(TextExchangeBuffer, " -COMMAND TAIL ");
  for (int request : kRequests) ApplyProjectImage(side, image, request);
  return BuildProjectImage(side, image, kEverySection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietSide side;
  std::string image(reinterpret_cast<const char*>(data), size);
  std::string first = ReadAndSave(side, image);
  std::string second = ReadAndSave(side, first);
  // Reading and saving gives the same image for the same image (every word it takes is reset
  // first): an image that came back as it was gives itself again, so only an image that the
  // second save still changed needs the third round.
  if (second == first) return 0;
  std::string third = ReadAndSave(side, second);
  if (second != third) __builtin_trap();
  return 0;
}
