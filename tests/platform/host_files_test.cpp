// The host file layer: handles and the mapping of the system's names.
#include "platform/host_files.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/small_file_system.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace {

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((dir_ + "/Sub").c_str(), 0755);
    std::ofstream(dir_ + "/Sub/Main.C") << "int x;";
  }
  vtest::ScratchDirectory scratch_{vtest::ScratchDirectory::kStayHere, "vantrel_host"};
  const std::string dir_ = scratch_.path();
};

TEST_F(HostFilesTest, NamesMatchIgnoringCaseAndBackslashes) {
  EXPECT_EQ(vplatform::ResolveHostPath(dir_ + "\\SUB\\MAIN.C"), dir_ + "/Sub/Main.C");
  EXPECT_EQ(vplatform::ResolveHostPath(dir_ + "/sub/main.c"), dir_ + "/Sub/Main.C");
  // Not found at all: the name as written comes back (the open then fails).
  EXPECT_EQ(vplatform::ResolveHostPath(dir_ + "/sub/none.c"), dir_ + "/sub/none.c");
  // For creation only the directory must exist; a new name keeps its case.
  EXPECT_EQ(vplatform::ResolveHostPath(dir_ + "/SUB/New.Txt", true), dir_ + "/Sub/New.Txt");
  // The second byte of a double-byte character (表 is 0x95 0x5C) is no separator.
  EXPECT_EQ(vplatform::ResolveHostPath(dir_ + "\\SUB\\\x95\x5C.txt", true),
            dir_ + "/Sub/\x95\x5C.txt");
  int h = vplatform::HostOpenFile(dir_ + "/SUB/MAIN.C", 0);
  ASSERT_GE(h, 1);
  char buf[8] = {};
  EXPECT_EQ(vplatform::HostReadFile(h, buf, sizeof buf), 6);
  EXPECT_EQ(vplatform::HostCloseFile(h), 0);
}

TEST_F(HostFilesTest, HandlesAreTableIndexesNeverZero) {
  int a = vplatform::HostOpenFile(dir_ + "/Sub/Main.C", 0);
  int b = vplatform::HostOpenFile(dir_ + "/Sub/Main.C", 0);
  EXPECT_GE(a, 1);
  EXPECT_GE(b, 1);
  EXPECT_NE(a, b);
  EXPECT_LE(b, vplatform::kMaxHostFiles);
  vplatform::HostCloseFile(a);
  vplatform::HostCloseFile(b);
  EXPECT_FALSE(vplatform::HostHandleValid(a));
  EXPECT_EQ(vplatform::HostReadFile(0, nullptr, 0), -1);
  EXPECT_EQ(vplatform::HostReadFile(9999, nullptr, 0), -1);
}

TEST_F(HostFilesTest, AtomicWriteReplacesTheFileWhole) {
  std::string name = dir_ + "/state.dat";
  ASSERT_EQ(vplatform::HostWriteFileAtomically(name, "first", 5), 0);
  ASSERT_EQ(vplatform::HostWriteFileAtomically(name, "second!", 7), 0);
  std::ifstream in(name);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "second!");
  EXPECT_FALSE(vplatform::HostFileExists(name + ".tmp"));
  EXPECT_EQ(vplatform::HostWriteFileAtomically(dir_ + "/no/such/dir/x", "a", 1), -1);
}

// The names in the test's directory, sorted.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A file that already holds the bytes is not rewritten: no replacement, so no flush (an injected
// flush failure is not met) and the same file stays in place; any other bytes are written through
// a replacement, which the injected failure then stops. The plain atomic write always writes.
TEST_F(HostFilesTest, ChangedFileWriteLeavesAFileThatHoldsTheBytesAlready) {
  struct Case {
    const char* what;
    std::string old_bytes;
    std::string new_bytes;
    bool untouched;
  };
  const Case cases[] = {
      {"the same bytes", std::string("state\0bytes", 11), std::string("state\0bytes", 11), true},
      {"empty over empty", "", "", true},
      {"the same size, another byte", "state bytes", "state bytez", false},
      {"a part of the old bytes", "state bytes", "state", false},
      {"more than the old bytes", "state", "state bytes", false},
  };
  const std::string name = dir_ + "/Sub/State.Dat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(name, std::ios::binary | std::ios::trunc) << c.old_bytes;
    struct stat before {};
    ASSERT_EQ(stat(name.c_str(), &before), 0);
    vplatform::InjectHostFileFault(vplatform::HostFileFault::kFlush);
    EXPECT_EQ(vplatform::HostWriteFileAtomically(dir_ + "/SUB/STATE.DAT", c.new_bytes.data(),
                                                 c.new_bytes.size()),
              -1);
    vplatform::InjectHostFileFault(vplatform::HostFileFault::kFlush);
    const int result = vplatform::HostWriteChangedFileAtomically(
        dir_ + "/SUB/STATE.DAT", c.new_bytes.data(), c.new_bytes.size());
    vplatform::InjectHostFileFault(vplatform::HostFileFault::kNone);
    EXPECT_EQ(result, c.untouched ? 0 : -1);
    EXPECT_EQ(Contents(name), c.old_bytes);
    struct stat after {};
    ASSERT_EQ(stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Names(dir_ + "/Sub"), (std::vector<std::string>{"Main.C", "State.Dat"}));
  }
}

// A file that holds the bytes already in a folder that would refuse its replacement: the write
// is reported as failed, though nothing needed writing, as a save that wrote would fail there.
TEST_F(HostFilesTest, AnUnchangedFileInAFolderThatRefusesItsReplacementIsReported) {
  vtest::SmallFileSystem folder("vantrel_host_ro_", 64 * 1024);
  const std::string name = folder.PathOf("State.Dat");
  std::ofstream(name, std::ios::binary) << "same bytes";
  ASSERT_EQ(vplatform::HostWriteChangedFileAtomically(name, "same bytes", 10), 0);
  if (!folder.MakeReadOnly()) GTEST_SKIP() << "the folder cannot be made read-only here";
  EXPECT_EQ(vplatform::HostWriteChangedFileAtomically(name, "same bytes", 10), -1);
  folder.MakeWritable();
  EXPECT_EQ(Contents(name), "same bytes");
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"State.Dat"});
}

// A replacement takes the old file's place only when it is complete: after a failed write,
// flush or close the old file is still there, unchanged, and no stray file is left beside it.
TEST_F(HostFilesTest, ReplacementAfterAFailureLeavesTheOldFile) {
  using vplatform::HostFileFault;
  struct Case {
    const char* name;
    HostFileFault fault;
    bool through_handle;  // the handle calls, else HostWriteFileAtomically
  };
  const Case cases[] = {
      {"noFault", HostFileFault::kNone, true},        {"write", HostFileFault::kWrite, true},
      {"flush", HostFileFault::kFlush, true},         {"close", HostFileFault::kClose, true},
      {"atomicNoFault", HostFileFault::kNone, false}, {"atomicWrite", HostFileFault::kWrite, false},
      {"atomicFlush", HostFileFault::kFlush, false},  {"atomicClose", HostFileFault::kClose, false},
  };
  const std::string name = dir_ + "/Sub/State.Dat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(name, std::ios::binary) << "old contents";
    chmod(name.c_str(), 0640);
    const std::vector<std::string> before = Names(dir_ + "/Sub");
    ASSERT_EQ(before, (std::vector<std::string>{"Main.C", "State.Dat"}));
    const bool fails = c.fault != HostFileFault::kNone;
    int result = 0;
    if (c.through_handle) {
      int h = vplatform::HostCreateReplacement(dir_ + "/SUB/STATE.DAT");
      ASSERT_GE(h, 1);
      // Until it is closed the old file is what the name shows.
      EXPECT_EQ(Contents(name), "old contents");
      EXPECT_EQ(vplatform::HostWriteFile(h, "new ", 4), 4);
      vplatform::InjectHostFileFault(c.fault);
      long written = vplatform::HostWriteFile(h, "contents", 8);
      EXPECT_EQ(written, c.fault == HostFileFault::kWrite ? -1 : 8);
      result = vplatform::HostCloseFile(h);
      EXPECT_FALSE(vplatform::HostHandleValid(h));
    } else {
      vplatform::InjectHostFileFault(c.fault);
      result = vplatform::HostWriteFileAtomically(dir_ + "/SUB/STATE.DAT", "new contents", 12);
    }
    vplatform::InjectHostFileFault(HostFileFault::kNone);
    EXPECT_EQ(result, fails ? -1 : 0);
    EXPECT_EQ(Contents(name), fails ? "old contents" : "new contents");
    EXPECT_EQ(Names(dir_ + "/Sub"), before);
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the permissions of the replaced file";
  }
}

// A replacement that is discarded, or never completed, leaves the old file too.
TEST_F(HostFilesTest, DiscardedReplacementLeavesTheOldFile) {
  const std::string name = dir_ + "/Sub/Main.C";
  int h = vplatform::HostCreateReplacement(name);
  ASSERT_GE(h, 1);
  ASSERT_EQ(Names(dir_ + "/Sub").size(), 2u);  // the replacement is beside the file
  EXPECT_EQ(vplatform::HostWriteFile(h, "gone", 4), 4);
  EXPECT_EQ(vplatform::HostDiscardFile(h), 0);
  EXPECT_EQ(Contents(name), "int x;");
  EXPECT_EQ(Names(dir_ + "/Sub"), std::vector<std::string>{"Main.C"});
  // A name whose directory does not exist gets no replacement.
  EXPECT_EQ(vplatform::HostCreateReplacement(dir_ + "/none/x.dat"), -1);
}

// A save killed before its rename leaves its own file "<name>.<pid>.<serial>.tmp" behind: the
// next replacement of that name, or the program's start, removes it. Another running program's
// files, other names and names that only look alike stay.
TEST_F(HostFilesTest, ReplacementFilesOfAKilledProcessAreRemoved) {
  // A process that has ended: its id names no running process any more.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  ASSERT_NE(kill(child, 0), 0);
  const std::string dead = std::to_string(child);
  const std::string alive = std::to_string(getppid());
  const std::string sub = dir_ + "/Sub";
  const std::vector<std::string> stale = {"State.Dat." + dead + ".1.tmp",
                                          "State.Dat." + dead + ".17.tmp"};
  const std::vector<std::string> kept = {
      "State.Dat." + alive + ".1.tmp",  // a running program's save
      "Other.Dat." + dead + ".1.tmp",   // another file's
      "State.Dat." + dead + ".tmp",     // no serial
      "State.Dat.x" + dead + ".1.tmp",  // not a process id
      "State.Dat." + dead + ".1.tmp.keep",
  };
  auto make = [&](const std::vector<std::string>& names) {
    for (const std::string& n : names) std::ofstream(sub + "/" + n) << "partial";
  };
  std::vector<std::string> expected = {"Main.C", "State.Dat"};
  expected.insert(expected.end(), kept.begin(), kept.end());
  std::sort(expected.begin(), expected.end());

  std::ofstream(sub + "/State.Dat") << "old contents";
  make(stale);
  make(kept);
  EXPECT_EQ(vplatform::HostRemoveStaleReplacements(dir_ + "/SUB/STATE.DAT"), 2);
  EXPECT_EQ(Names(sub), expected);
  EXPECT_EQ(Contents(sub + "/State.Dat"), "old contents");

  // The next replacement of the name does the same before it writes.
  make(stale);
  ASSERT_EQ(vplatform::HostWriteFileAtomically(dir_ + "/SUB/STATE.DAT", "new", 3), 0);
  EXPECT_EQ(Names(sub), expected);
  EXPECT_EQ(Contents(sub + "/State.Dat"), "new");
}

// A name that is not a regular file (here a pipe) is written as it is: a rename would put a
// file in its place.
TEST_F(HostFilesTest, ReplacementOfAPipeWritesThePipe) {
  const std::string name = dir_ + "/pipe";
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  const int h = vplatform::HostCreateReplacement(name);
  ASSERT_GE(h, 1);
  EXPECT_EQ(vplatform::HostWriteFile(h, "abc", 3), 3);
  EXPECT_EQ(vplatform::HostCloseFile(h), 0);
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"Sub", "pipe"}));
}

// The crash point ends the process at the moment a case names, in the middle of a replacement
// written in three parts (0-999, 1000-2999, 3000-3999): after it the old file is whole and the
// new file holds exactly the bytes written before the kill (a whole new file only from the
// rename on), and the next replacement of the name removes what the kill left.
TEST_F(HostFilesTest, AProcessKilledAtEachPointOfAReplacementLeavesTheOldOrTheNewFileWhole) {
  using vplatform::HostCrashPoint;
  std::string new_bytes(4000, '\0');
  for (size_t i = 0; i < new_bytes.size(); ++i) new_bytes[i] = static_cast<char>('a' + i % 26);
  const std::string old_bytes = "the old contents, whole\r\n";
  struct Case {
    const char* what;
    HostCrashPoint point;
    uint64_t bytes;
    long left;  // the bytes of the new file left beside the old one; -1: the new file in place
  };
  const Case cases[] = {
      {"made, nothing written", HostCrashPoint::kAfterBytes, 0, 0},
      {"the first byte", HostCrashPoint::kAfterBytes, 1, 1},
      {"inside the first part", HostCrashPoint::kAfterBytes, 999, 999},
      {"the end of the first part", HostCrashPoint::kAfterBytes, 1000, 1000},
      {"inside the second part", HostCrashPoint::kAfterBytes, 2500, 2500},
      {"all but the last byte", HostCrashPoint::kAfterBytes, 3999, 3999},
      {"every byte, before the flush", HostCrashPoint::kAfterBytes, 4000, 4000},
      {"before the rename", HostCrashPoint::kSynced, 0, 4000},
      {"after the rename", HostCrashPoint::kRenamed, 0, -1},
  };
  const std::string sub = dir_ + "/Sub";
  const std::string name = sub + "/State.Dat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(name, std::ios::binary | std::ios::trunc) << old_bytes;
    ASSERT_EQ(Names(sub), (std::vector<std::string>{"Main.C", "State.Dat"}));
    // The name is matched ignoring case, as the system's names are.
    const auto save = [&] {
      vplatform::ArmHostCrashPoint("STATE.DAT", c.point, c.bytes);
      const int h = vplatform::HostCreateReplacement(dir_ + "/SUB/STATE.DAT");
      if (h < 0) _exit(3);
      const size_t parts[][2] = {{0, 1000}, {1000, 3000}, {3000, 4000}};
      for (const auto& [from, to] : parts)
        if (vplatform::HostWriteFile(h, new_bytes.data() + from, to - from) < 0) _exit(4);
      _exit(vplatform::HostCloseFile(h) == 0 ? 0 : 5);
    };
    EXPECT_EXIT(save(), ::testing::KilledBySignal(SIGKILL), "");
    std::vector<std::string> names = Names(sub);
    std::vector<std::string> left;
    for (const std::string& n : names)
      if (n.starts_with("State.Dat.") && n.ends_with(".tmp")) left.push_back(n);
    if (c.left < 0) {
      EXPECT_EQ(Contents(name), new_bytes);
      EXPECT_TRUE(left.empty());
    } else {
      EXPECT_EQ(Contents(name), old_bytes);
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(Contents(sub + "/" + left[0]),
                new_bytes.substr(0, static_cast<size_t>(c.left)));
    }
    // The next save of the name goes through and leaves nothing of the killed one.
    ASSERT_EQ(vplatform::HostWriteFileAtomically(name, "next", 4), 0);
    EXPECT_EQ(Contents(name), "next");
    EXPECT_EQ(Names(sub), (std::vector<std::string>{"Main.C", "State.Dat"}));
  }
}

// A point the replacement never reaches (beyond its last byte, or another file's) ends
// nothing; the replacement that passed it by has disarmed it.
TEST_F(HostFilesTest, ACrashPointNotReachedEndsNothingAndIsSpent) {
  using vplatform::HostCrashPoint;
  const std::string name = dir_ + "/Sub/State.Dat";
  vplatform::ArmHostCrashPoint("Other.Dat", HostCrashPoint::kAfterBytes, 0);
  EXPECT_EQ(vplatform::HostWriteFileAtomically(name, "one", 3), 0);
  vplatform::ArmHostCrashPoint("State.Dat", HostCrashPoint::kAfterBytes, 4);
  EXPECT_EQ(vplatform::HostWriteFileAtomically(name, "two", 3), 0);
  EXPECT_EQ(vplatform::HostWriteFileAtomically(name, "three", 5), 0) << "spent by the last one";
  EXPECT_EQ(Contents(name), "three");
  vplatform::ArmHostCrashPoint("", HostCrashPoint::kAfterBytes, 0);
  EXPECT_EQ(vplatform::HostWriteFileAtomically(dir_ + "/Sub/Other.Dat", "x", 1), 0);
}

// The texts of VANTREL_CRASH_POINT: a point of each kind, and texts that name none.
TEST_F(HostFilesTest, TheCrashPointTextNamesAFileAndAPoint) {
  struct Case {
    const char* text;
    bool valid;
    long left;  // as above, for the valid ones: bytes of "contents" left, -1 renamed
  };
  const Case cases[] = {
      {"state.dat@0", true, 0},       {"State.Dat@3", true, 3},  {"STATE.DAT@synced", true, 8},
      {"State.Dat@renamed", true, -1}, {"State.Dat", false, 0},   {"@3", false, 0},
      {"State.Dat@", false, 0},        {"State.Dat@-1", false, 0}, {"State.Dat@3x", false, 0},
      {"Sub/State.Dat@3", false, 0},   {"State.Dat@1234567890123456789", false, 0},
  };
  const std::string name = dir_ + "/Sub/State.Dat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(name, std::ios::binary | std::ios::trunc) << "old";
    if (!c.valid) {
      EXPECT_FALSE(vplatform::ArmHostCrashPointFrom(c.text));
      EXPECT_EQ(vplatform::HostWriteFileAtomically(name, "contents", 8), 0);
      EXPECT_EQ(Contents(name), "contents");
      continue;
    }
    const auto save = [&] {
      if (!vplatform::ArmHostCrashPointFrom(c.text)) _exit(3);
      _exit(vplatform::HostWriteFileAtomically(name, "contents", 8) == 0 ? 0 : 4);
    };
    EXPECT_EXIT(save(), ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(Contents(name), c.left < 0 ? "contents" : "old");
    EXPECT_EQ(vplatform::HostRemoveStaleReplacements(name), c.left < 0 ? 0 : 1);
  }
}

}  // namespace

// The running program's folder is where its file lies, whatever the working directory: this
// test program's own file is found there.
TEST(RunningProgramDirectoryTest, IsTheFolderOfTheProgramFileNotTheWorkingDirectory) {
  vtest::ScratchDirectory elsewhere(vtest::ScratchDirectory::kEnter);
  const std::string directory = vplatform::RunningProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.front(), '/');
  EXPECT_EQ(directory.back(), '/');
  EXPECT_NE(directory, elsewhere.path() + "/");
  struct stat self {};
  EXPECT_EQ(stat((directory + program_invocation_short_name).c_str(), &self), 0)
      << directory << program_invocation_short_name;
}
