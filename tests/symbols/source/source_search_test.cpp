// Finding source files: the loaded program's directory, the current directory, the VNSRC and
// -SD search paths, the table of files already located (hits and known misses until the next
// symbol-table reset), names the debugging information upper-cased, paths that do not fit,
// and the project directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/host_os/host_os_services.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/load_command.h"
#include "symbols/project_directory.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/symbol_database.h"
#include "tests/support/scratch_directory.h"

namespace {

class SourceSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineSettings();
    InitSymbolTables(4);
    ResetSourceFiles();
    unsetenv("VNSRC");
  }
  void TearDown() override {
    CloseReaderFiles();
    ResetSourceFiles();
    ResetSymbolTables();
    ResetEngineSettings();
    unsetenv("VNSRC");
    ProjectDirectory[0] = '\0';
  }
  // The first line of the file the search finds for `name`, or "<missing>".
  std::string FirstLine(const std::string& name) {
    SourceLineMode = kSourceLineCopy;
    if (!GetSourceLine(name.c_str(), 1)) return "<missing>";
    return CommandLineBuffer;
  }
  bool Opens(const std::string& name) {
    int32_t handle = OpenSourceFile(name.c_str());
    if (handle < 0) return false;
    CloseFile(handle);
    return true;
  }
  vtest::ScratchDirectory dir_{vtest::ScratchDirectory::kEnter, "vantrel_search"};
};

TEST_F(SourceSearchTest, ThePathListYieldsEachDirectoryWithItsSeparator) {
  setenv("VNSRC", "  first;second\\;c:\r\nthird/;;  fourth  ", 1);
  BeginSearchPath("VNSRC");
  char entry[kSourcePathSize];
  std::vector<std::string> entries;
  while (NextSearchPathEntry(entry)) entries.push_back(entry);
  const std::vector<std::string> expected = {"first\\", "second\\", "c:", "third/", "", "fourth\\"};
  EXPECT_EQ(entries, expected);
  // -SD replaces VNSRC; the variable's name is matched ignoring case.
  CopyText(SourcePathText, sizeof SourcePathText, "sd_dir");
  ASSERT_NE(GetEnvironmentValue("vnsrc"), nullptr);
  EXPECT_STREQ(GetEnvironmentValue("vnsrc"), "sd_dir");
  SourcePathText[0] = '\0';
  setenv("VANTREL_TEST_VALUE", " \t value", 1);
  ASSERT_NE(GetEnvironmentValue("vantrel_test_value"), nullptr);
  EXPECT_STREQ(GetEnvironmentValue("vantrel_test_value"), "value");
  EXPECT_EQ(GetEnvironmentValue("VANTREL_NO_SUCH_VALUE"), nullptr);
  // A value that fits is given whole; a longer one is refused, never cut.
  const std::string fits(kSourcePathTextSize - 1, 'd');
  setenv("VANTREL_TEST_VALUE", fits.c_str(), 1);
  ASSERT_NE(GetEnvironmentValue("VANTREL_TEST_VALUE"), nullptr);
  EXPECT_EQ(std::string(GetEnvironmentValue("VANTREL_TEST_VALUE")), fits);
  setenv("VANTREL_TEST_VALUE", (fits + "d").c_str(), 1);
  EXPECT_EQ(GetEnvironmentValue("VANTREL_TEST_VALUE"), nullptr);
  unsetenv("VANTREL_TEST_VALUE");
}

TEST_F(SourceSearchTest, FilesAreFoundWhereThePartsOfTheSearchLookInOrder) {
  dir_.WriteFile("prog/here.c", "from the program's directory\n");
  dir_.WriteFile("here.c", "from the current directory\n");
  dir_.WriteFile("cwd_only.c", "current directory only\n");
  dir_.WriteFile("a/path_only.c", "from the first directory\n");
  dir_.WriteFile("b/path_only.c", "from the second directory\n");
  dir_.WriteFile("b/second.c", "second directory only\n");
  CopyText(LoadedProgramDirectory, sizeof LoadedProgramDirectory, "prog/");
  setenv("VNSRC", "a;b", 1);
  EXPECT_EQ(FirstLine("here.c"), "from the program's directory");
  EXPECT_EQ(FirstLine("cwd_only.c"), "current directory only");
  EXPECT_EQ(FirstLine("path_only.c"), "from the first directory");
  EXPECT_EQ(FirstLine("second.c"), "second directory only");
  EXPECT_EQ(FirstLine("nowhere.c"), "<missing>");
}

TEST_F(SourceSearchTest, ALocatedFileIsOpenedFromTheTableAndAMissingOneStaysMissing) {
  dir_.WriteFile("b/found.c", "found\n");
  setenv("VNSRC", "a;b", 1);
  ASSERT_TRUE(Opens("found.c"));
  bool listed = false;
  for (int i = 0; i < kSourceFileCacheEntries; ++i) {
    const SourceFileCacheEntry& entry = SourceFileCacheEntryAt(i);
    if (entry.name_part >= 0 && std::string(entry.requested) == "found.c") {
      listed = true;
      EXPECT_EQ(std::string(entry.full_path), "b\\found.c");
      EXPECT_EQ(entry.not_found, 0u);
    }
  }
  EXPECT_TRUE(listed);
  // Without the path the table still knows where the file is.
  unsetenv("VNSRC");
  EXPECT_TRUE(Opens("found.c"));

  // A name found nowhere is missing at once the next time, even when it appeared meanwhile.
  setenv("VNSRC", "a;b", 1);
  EXPECT_FALSE(Opens("late.c"));
  dir_.WriteFile("a/late.c", "late\n");
  EXPECT_FALSE(Opens("late.c"));
  // Until the symbol tables are reset.
  ResetSymbolTables();
  ResetSourceFileCache();
  EXPECT_TRUE(Opens("late.c"));
}

TEST_F(SourceSearchTest, ALocatedFileThatWentAwayIsLookedForAgain) {
  dir_.WriteFile("a/moving.c", "first home\n");
  setenv("VNSRC", "a;b", 1);
  ASSERT_TRUE(Opens("moving.c"));
  std::remove(dir_.PathOf("a/moving.c").c_str());
  dir_.WriteFile("b/moving.c", "second home\n");
  EXPECT_EQ(FirstLine("moving.c"), "second home");
}

TEST_F(SourceSearchTest, UpperCasedModuleNamesFindTheirFilesAsTheyAreSpelled) {
  // The module records keep the upper-cased name; files on this host tell case apart.
  dir_.WriteFile("main.c", "int main(void)\n");
  dir_.WriteFile("src/Util.C", "int util;\n");
  ASSERT_EQ(BeginModule("main.c", nullptr), 0);
  EndModule();
  ASSERT_EQ(BeginModule("Util.C", nullptr), 0);
  EndModule();
  ASSERT_EQ(FinishModules(), 0);
  setenv("VNSRC", "src", 1);
  EXPECT_EQ(FirstLine("MAIN.C"), "int main(void)");
  EXPECT_EQ(FirstLine("UTIL.C"), "int util;");
  // Without a module the name is looked up ignoring case when the exact name is missing.
  dir_.WriteFile("lower.c", "lower\n");
  EXPECT_EQ(FirstLine("LOWER.C"), "lower");
}

TEST_F(SourceSearchTest, APathThatDoesNotFitIsRefusedNotCut) {
  // A directory whose path with "ab.c" fills the 255 characters of a path exactly: asking for
  // "ab.cx" there must not open "ab.c".
  std::string directory;
  while (directory.size() < 250) {
    if (!directory.empty()) directory += '/';
    directory += std::string(std::min<size_t>(49, 250 - directory.size()), 'd');
  }
  ASSERT_EQ(directory.size() + 1 + 4, 255u);
  dir_.WriteFile(directory + "/ab.c", "the wrong file\n");
  setenv("VNSRC", directory.c_str(), 1);
  EXPECT_EQ(FirstLine("ab.c"), "the wrong file");  // it fits: found
  EXPECT_EQ(FirstLine("ab.cx"), "<missing>");
  // The same through the loaded program's directory.
  unsetenv("VNSRC");
  ResetSourceFileCache();
  CopyText(LoadedProgramDirectory, sizeof LoadedProgramDirectory, (directory + "/").c_str());
  EXPECT_EQ(FirstLine("ab.c"), "the wrong file");
  EXPECT_EQ(FirstLine("ab.cz"), "<missing>");
  // A name longer than any path is not looked for at all.
  EXPECT_EQ(FirstLine(std::string(300, 'n')), "<missing>");
}

TEST_F(SourceSearchTest, TheProjectDirectoryCompletesRelativeNamesThatFit) {
  CopyText(ProjectDirectory, sizeof ProjectDirectory, "C:\\PRJ");
  char name[kSourcePathSize];
  CopyText(name, sizeof name, ".\\OUT.S");
  EXPECT_TRUE(PrefixProjectDirectory(name, sizeof name));
  EXPECT_STREQ(name, "C:\\PRJ\\.\\OUT.S");
  CopyText(name, sizeof name, "D:\\X.S");
  EXPECT_FALSE(PrefixProjectDirectory(name, sizeof name));
  EXPECT_STREQ(name, "D:\\X.S");
  // A completed name that would not fit leaves the name as it was.
  std::string long_name(250, 'f');
  CopyText(name, sizeof name, long_name.c_str());
  EXPECT_FALSE(PrefixProjectDirectory(name, sizeof name));
  EXPECT_EQ(std::string(name), long_name);

  // SetProjectDirectory makes a relative directory absolute and keeps the current one; a
  // directory that cannot be entered leaves the project directory as it was.
  dir_.WriteFile("proj/keep.txt", "");
  char before[256];
  ASSERT_EQ(GetWorkingDirectory(before), 0);
  SetProjectDirectory("proj");
  EXPECT_EQ(std::string(ProjectDirectory), std::string(before) + "/proj");
  char after[256];
  ASSERT_EQ(GetWorkingDirectory(after), 0);
  EXPECT_STREQ(after, before);
  SetProjectDirectory("no_such_directory");
  EXPECT_EQ(std::string(ProjectDirectory), std::string(before) + "/proj");
}

}  // namespace
