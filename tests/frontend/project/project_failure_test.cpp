// Saving the project file when the file system refuses: a folder that cannot be written and a
// file system that is full in the middle of the write. The old file stays byte for byte, the
// failure is reported, and the program goes on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "symbols/project_directory.h"
#include "tests/frontend/project/project_test_support.h"

namespace projecttest {
namespace {

// What the child process reports.
constexpr int kSaveFailedAndReported = 0;
constexpr int kSaveSucceeded = 1;
constexpr int kNotReported = 2;
constexpr int kSetUpFailed = 3;

class ProjectFailureTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    EnterScratchDirectory();
    // A large file with every section, and a change to save.
    std::string note;
    while (note.size() < 70000) note += "notes of the project, kept as they are\r\n";
    image_ = ReplaceProjectSection(FixtureImage(), kSectionProject, note);
    WriteBytes(kProjectFileName, image_);
    for (int request :
         {kSectionOptions, kSectionSystem, kSectionBreakpoints, kSectionDirectory, kSectionProject})
      ReadProjectSection(side_, request);
    std::strcpy(ProjectDirectory, "/a/new/directory");
    WindowSettings[12].right = 999;
  }

  // Runs the exit's save in a child process that first calls `restrict`; returns its report.
  int SaveInChild(const std::function<bool()>& restrict) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
      if (!restrict()) _exit(kSetUpFailed);
      int result = SaveProjectSections(side_, kExitProjectSections);
      if (result == 0) _exit(kSaveSucceeded);
      bool reported = !side_.messages.empty() &&
                      side_.messages.back() == "VANTREL ERROR|Can't Write ZVNZ850UZO1C.JPJ|8208" &&
                      ExitRequest == 0;
      _exit(reported ? kSaveFailedAndReported : kNotReported);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The exit's save (SaveInChild) where the folder cannot be written: root writes anywhere, so
  // the save then runs as an ordinary user, for whom the folder is read-only; anyone else gets
  // a folder without write permission. The folder is writable again afterwards.
  int SaveInReadOnlyFolder() {
    if (chmod(".", 0755) != 0 || chmod(kProjectFileName, 0644) != 0) return kSetUpFailed;
    int report = SaveInChild([] {
      if (geteuid() == 0) return setgid(65534) == 0 && setuid(65534) == 0;
      return chmod(".", 0555) == 0;
    });
    chmod(".", 0755);
    return report;
  }

  void ExpectOldFileAlone() {
    EXPECT_EQ(ReadBytes(kProjectFileName), image_);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) entries += entry.exists();
    EXPECT_EQ(entries, 1);  // no temporary file left
  }

  std::string image_;
};

TEST_F(ProjectFailureTest, AFolderThatCannotBeWrittenKeepsTheOldFile) {
  EXPECT_EQ(SaveInReadOnlyFolder(), kSaveFailedAndReported);
  ExpectOldFileAlone();
  // With the folder writable again the same save goes through.
  ASSERT_EQ(SaveProjectSections(side_, kExitProjectSections), 0);
  std::string saved = ReadBytes(kProjectFileName);
  EXPECT_NE(saved, image_);
  EXPECT_EQ(SectionBytes(saved, kSectionDirectory), "%DIR\r\n/a/new/directory\r\n");
}

// A save that would write the bytes the file holds already writes nothing, but a folder that
// refuses the save is reported all the same, as a save that wrote would report it.
TEST_F(ProjectFailureTest, ASaveThatChangesNothingStillReportsAFolderThatCannotBeWritten) {
  ASSERT_EQ(SaveProjectSections(side_, kExitProjectSections), 0);
  image_ = ReadBytes(kProjectFileName);
  struct stat before {};
  ASSERT_EQ(stat(kProjectFileName, &before), 0);
  EXPECT_EQ(SaveInReadOnlyFolder(), kSaveFailedAndReported);
  ExpectOldFileAlone();
  // In a folder that takes files the same save leaves the very file in place.
  ASSERT_EQ(SaveProjectSections(side_, kExitProjectSections), 0);
  struct stat after {};
  ASSERT_EQ(stat(kProjectFileName, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  ExpectOldFileAlone();
}

TEST_F(ProjectFailureTest, AFullFileSystemInTheMiddleOfTheWriteKeepsTheOldFile) {
  int report = SaveInChild([] {
    // Writes beyond 4096 bytes fail as on a full disk (EFBIG instead of the signal).
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  });
  EXPECT_EQ(report, kSaveFailedAndReported);
  ExpectOldFileAlone();
  // Without the limit the same save goes through, whole.
  ASSERT_EQ(SaveProjectSections(side_, kExitProjectSections), 0);
  std::string saved = ReadBytes(kProjectFileName);
  EXPECT_GT(saved.size(), 70000u);
  EXPECT_EQ(saved.substr(saved.size() - 7), "%END\r\n\x1A");
}

}  // namespace
}  // namespace projecttest
