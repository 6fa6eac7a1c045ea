// vantrel-console killed at chosen moments of its writes: the project file's breakpoints at the
// exit, the state file at the exit, and a memory image written by WR. The moment is part of the
// set-up (VANTREL_CRASH_POINT, the file layer's crash point): before the first byte of the new
// file, after its first byte, its middle byte and all but its last byte, once it is complete
// before the rename, and after the rename. After each kill the file is the old one or the new
// one, whole; what the kill left beside it is removed by the next start (the project and state
// files) or by the next WR of the same name (an image), before that session saves anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Runs the program in `dir` with `input` on its standard input and, unless empty, the crash
// point `crash`; returns its wait status.
int RunConsole(const vtest::ScratchDirectory& dir, const std::string& input,
               const std::string& crash) {
  dir.WriteFile("input.txt", input);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    const int in = open("input.txt", O_RDONLY);
    const int out = open("output.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(121);
    setenv("ZVNDRV_COM1", "sim", 1);
    if (crash.empty())
      unsetenv("VANTREL_CRASH_POINT");
    else
      setenv("VANTREL_CRASH_POINT", crash.c_str(), 1);
    execl(VANTREL_CONSOLE_PATH, VANTREL_CONSOLE_PATH, static_cast<char*>(nullptr));
    _exit(122);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// The files beside `file` that a replacement of it makes ("<file>.<pid>.<serial>.tmp").
std::vector<fs::path> LeftOvers(const vtest::ScratchDirectory& dir, const std::string& file) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(file + ".") && name.ends_with(".tmp")) found.push_back(entry.path());
  }
  return found;
}

// One kind of file: its name, the session that writes the old file, the one that writes the new
// file (where the kill comes), and what removes a left-over file afterwards.
struct FileKind {
  const char* what;
  const char* file;
  const char* old_session;
  const char* new_session;
  const char* next_session;  // the next session's commands after a kill (the next start
                             // alone, or the next WR of the name)
};

// Where the kills landed, from what each one left.
struct Landings {
  int before = 0;   // the new file made, no byte in it
  int inside = 0;   // part of the new file written
  int written = 0;  // the new file complete, not yet renamed
  int after = 0;    // the new file in the old one's place
};

class ConsoleCrashPointsTest : public ::testing::TestWithParam<FileKind> {
 protected:
  // A folder with the run set-up's board configuration and project file.
  void Prepare(const vtest::ScratchDirectory& dir) const {
    dir.CopyRunConfiguration();
    dir.WriteFile("ZVNZ850UZO1C.JPJ", ReadFile(VANTREL_SOURCE_DIR "/run/ZVNZ850UZO1C.JPJ"));
  }
};

TEST_P(ConsoleCrashPointsTest, AKillAtEachPointOfTheWriteLeavesTheOldOrTheNewFileWhole) {
  const FileKind& kind = GetParam();
  vtest::ScratchDirectory dir(vtest::ScratchDirectory::kStayHere, "vantrel_crash");
  Prepare(dir);
  const fs::path file = dir.PathOf(kind.file);
  // The old file, then the new one as a session without a kill writes it.
  ASSERT_EQ(RunConsole(dir, kind.old_session, ""), 0) << dir.ReadFile("output.log");
  const std::string old_bytes = ReadFile(file);
  ASSERT_FALSE(old_bytes.empty()) << "the old session wrote " << kind.file;
  const std::string state = dir.ReadFile("ZVNZ850UZO1C.DAT");
  const std::string project = dir.ReadFile("ZVNZ850UZO1C.JPJ");
  ASSERT_EQ(RunConsole(dir, kind.new_session, ""), 0) << dir.ReadFile("output.log");
  const std::string new_bytes = ReadFile(file);
  ASSERT_NE(new_bytes, old_bytes) << "the new session changes " << kind.file;
  const uint64_t size = new_bytes.size();
  ASSERT_GE(size, 3u);

  struct Point {
    std::string text;  // after "<file>@"
    long left;         // the bytes of the new file left beside the old one; -1: renamed
  };
  const std::vector<Point> points = {
      {"0", 0},
      {"1", 1},
      {std::to_string(size / 2), static_cast<long>(size / 2)},
      {std::to_string(size - 1), static_cast<long>(size - 1)},
      {"synced", static_cast<long>(size)},
      {"renamed", -1},
  };
  Landings landed;
  for (const Point& point : points) {
    SCOPED_TRACE(point.text);
    // Every kill starts from the old file, with the other files as the old session left them.
    dir.WriteFile(kind.file, old_bytes);
    dir.WriteFile("ZVNZ850UZO1C.DAT", state);
    dir.WriteFile("ZVNZ850UZO1C.JPJ", project);
    ASSERT_TRUE(LeftOvers(dir, kind.file).empty());
    const int status = RunConsole(dir, kind.new_session, std::string(kind.file) + "@" + point.text);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "status " << status << "\n" << dir.ReadFile("output.log");
    const std::vector<fs::path> left = LeftOvers(dir, kind.file);
    if (point.left < 0) {
      EXPECT_EQ(ReadFile(file), new_bytes) << "the new file whole";
      EXPECT_TRUE(left.empty());
      ++landed.after;
    } else {
      EXPECT_EQ(ReadFile(file), old_bytes) << "the old file whole";
      ASSERT_EQ(left.size(), 1u) << "the new file of the killed write";
      const std::string partial = ReadFile(left[0]);
      EXPECT_EQ(partial, new_bytes.substr(0, static_cast<size_t>(point.left)));
      const uint64_t written = partial.size();
      ++(written == 0 ? landed.before : written < size ? landed.inside : landed.written);
    }
    // What the kill left goes with the next start or WR, before any save at the exit could
    // take it away: that session is killed at the first byte of a probe image WR writes.
    const int next = RunConsole(dir, std::string(kind.next_session) + "WR probe.s,100000,10000f\n",
                                "PROBE.S@0");
    ASSERT_TRUE(WIFSIGNALED(next) && WTERMSIG(next) == SIGKILL)
        << "status " << next << "\n" << dir.ReadFile("output.log");
    ASSERT_EQ(LeftOvers(dir, "PROBE.S").size(), 1u) << "the probe's kill";
    fs::remove(LeftOvers(dir, "PROBE.S")[0]);
    EXPECT_TRUE(LeftOvers(dir, kind.file).empty());
    const std::string after = ReadFile(file);
    EXPECT_TRUE(after == old_bytes || after == new_bytes) << after.size() << " bytes";
  }
  EXPECT_EQ(landed.before, 1);
  EXPECT_EQ(landed.inside, 3);
  EXPECT_EQ(landed.written, 1);
  EXPECT_EQ(landed.after, 1);
  std::printf("%s, %llu bytes: %zu kills, %d before the first byte, %d inside the write, "
              "%d with the new file written before its rename, %d after the rename\n",
              kind.what, static_cast<unsigned long long>(size), points.size(), landed.before,
              landed.inside, landed.written, landed.after);
}

// The project file: the breakpoints saved at the exit. The state file: the command history
// saved at the exit. An image: WR of a larger range under the same name; the next WR of the
// name writes the old range again.
INSTANTIATE_TEST_SUITE_P(
    Files, ConsoleCrashPointsTest,
    ::testing::Values(
        FileKind{"the project file", "ZVNZ850UZO1C.JPJ", "BP 100000\n", "BP 100010\n", ""},
        FileKind{"the state file", "ZVNZ850UZO1C.DAT", "PRINTF 'old'\n", "PRINTF 'new'\n", ""},
        FileKind{"a memory image", "IMAGE.S", "WR image.s,100000,10003f\n",
                 "WR image.s,100000,1000ff\n", "WR image.s,100000,10003f\n"}),
    [](const ::testing::TestParamInfo<FileKind>& info) {
      const std::string file = info.param.file;
      return file == "IMAGE.S" ? std::string("MemoryImage")
             : file.ends_with(".JPJ") ? std::string("ProjectFile")
                                      : std::string("StateFile");
    });

}  // namespace
