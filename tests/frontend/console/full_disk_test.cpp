// vantrel-console in a folder whose file system is full: every file the system writes reports
// its failed write, flush or close, and none is taken for written. The files replaced whole (the
// project and state files at the exit, a WR image, an MLIST file, a '>' file) keep their old
// bytes with nothing left beside them; the key record and the link log, which grow as the
// session runs, say that they stopped. The full disk is a small tmpfs of the test's own, filled
// up; where none can be mounted, the program runs under a file-size limit that refuses every
// byte written (a write past the limit fails with EFBIG as a write to a full disk fails with
// ENOSPC).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/small_file_system.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDiskFull[] = "ディスクがいっぱいです";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct ConsoleRun {
  int status = -1;
  std::string output;  // standard output and error
};

// Runs the program in `folder` with `arguments` and `input` (from a file outside the folder);
// with `limited`, under a file-size limit of 0 bytes. The output comes through a pipe.
ConsoleRun RunConsole(const std::string& folder, const std::string& input, const std::string& input_file,
               const std::vector<std::string>& arguments, bool limited) {
  WriteFile(input_file, input);
  int pipe_ends[2];
  ConsoleRun run;
  if (pipe(pipe_ends) != 0) return run;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    close(pipe_ends[0]);
    if (chdir(folder.c_str()) != 0) _exit(120);
    const int in = open(input_file.c_str(), O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(pipe_ends[1], 1) < 0 || dup2(pipe_ends[1], 2) < 0)
      _exit(121);
    setenv("ZVNDRV_COM1", "sim", 1);
    unsetenv("VANTREL_CRASH_POINT");
    if (limited && !vtest::SmallFileSystem::LimitFileSize(0)) _exit(123);
    std::vector<char*> argv{const_cast<char*>(VANTREL_CONSOLE_PATH)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(VANTREL_CONSOLE_PATH, argv.data());
    _exit(122);
  }
  close(pipe_ends[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_ends[0]);
  while (waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
  }
  return run;
}

// The names in `folder` but the filler of the full disk and the files that grow as a session
// runs (the key record, the link log), sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != ".filler" && name != "KEYS.REC" && name != "keys.rec" && name != "ZvnMon.log")
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Case {
  const char* what;
  std::vector<std::string> arguments;
  const char* input;
  std::vector<std::string> reports;  // each must be in the output
  const char* kept;                  // a file that must keep its old bytes ("" for none)
  bool exit_status_1;                // the program ends with status 1 (a refused exit save)
};

TEST(ConsoleOnAFullDiskTest, EveryFileTheSystemWritesReportsTheFailedWrite) {
  vtest::SmallFileSystem disk("vantrel_full_", 1 << 20);
  const std::string folder = disk.path();
  const std::string input = fs::path(folder).parent_path() / (fs::path(folder).filename().string() + ".in");
  WriteFile(disk.PathOf("ZVNZ850UZO1C.CFG"), ReadFile(VANTREL_SOURCE_DIR "/run/ZVNZ850UZO1C.CFG"));
  WriteFile(disk.PathOf("ZVNZ850UZO1C.JPJ"), ReadFile(VANTREL_SOURCE_DIR "/run/ZVNZ850UZO1C.JPJ"));
  // The old files, from a session with room: a breakpoint in the project file, a history in the
  // state file, an image, a macro file and a redirected listing.
  ConsoleRun first = RunConsole(folder,
                         "BP 100000\nWR image.s,100000,10003f\nMLIST >macros.mcr\n>OUT.TXT\nVER\n>\n",
                         input, {}, false);
  ASSERT_EQ(first.status, 0) << first.output;
  const std::vector<std::string> kept_files = {"ZVNZ850UZO1C.JPJ", "ZVNZ850UZO1C.DAT", "IMAGE.S",
                                               "MACROS.MCR", "OUT.TXT"};
  std::vector<std::string> old_bytes;
  for (const std::string& name : kept_files) {
    old_bytes.push_back(ReadFile(disk.PathOf(name)));
    ASSERT_FALSE(old_bytes.back().empty()) << name << "\n" << first.output;
  }
  const std::vector<std::string> names_before = Names(folder);

  const bool full = disk.Fill();
  const bool limited = !full;
  if (full) {
    ASSERT_TRUE(disk.RefusesWrites(1)) << "the tmpfs is full";
  }

  const Case cases[] = {
      {"a WR image", {}, "WR image.s,100000,10ffff\n", {kDiskFull}, "IMAGE.S", false},
      {"an MLIST file", {}, "MLIST >macros.mcr\n", {kDiskFull}, "MACROS.MCR", false},
      {"a '>' file", {}, ">OUT.TXT\nVER\n>\n", {kDiskFull}, "OUT.TXT", false},
      {"the state file at the exit", {}, "PRINTF 'new'\n", {"ファイルがクリエートできません"},
       "ZVNZ850UZO1C.DAT", false},
      {"the project file at the exit", {}, "BP 100010\n", {"Can't Write ZVNZ850UZO1C.JPJ"},
       "ZVNZ850UZO1C.JPJ", true},
      // -LOG names the key record and turns the link log on.
      {"the key record and the link log", {"-LOG", "keys.rec"}, "VER\nVER\n",
       {std::string("keys.rec\n ") + kDiskFull, std::string("ZvnMon.log\n ") + kDiskFull}, "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ConsoleRun run = RunConsole(folder, c.input, input, c.arguments, limited);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status << "\n" << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), c.exit_status_1 ? 1 : 0) << run.output;
    for (const std::string& report : c.reports)
      EXPECT_NE(run.output.find(report), std::string::npos) << report << "\n" << run.output;
    for (size_t i = 0; i < kept_files.size(); ++i)
      EXPECT_EQ(ReadFile(disk.PathOf(kept_files[i])), old_bytes[i]) << kept_files[i];
    // Nothing new is left beside the files.
    EXPECT_EQ(Names(folder), names_before);
  }
  fs::remove(input);
  std::printf("the full disk was %s\n", full ? "a full tmpfs" : "a file-size limit of 0 bytes");
}

}  // namespace
