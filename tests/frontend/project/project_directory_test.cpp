// The completion of relative file names with the project directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "symbols/project_directory.h"

namespace {

TEST(ProjectDirectoryTest, RelativeNamesGetTheDirectoryInFront) {
  struct Case {
    const char* directory;
    const char* name;
    // The name expected after the call; a row where it equals `name` also expects the return value
    // 0.
    const char* result;
  };
  const Case cases[] = {
      {"C:\\PRJ", ".\\OUT.S", "C:\\PRJ\\.\\OUT.S"},
      {"C:\\PRJ", "D:\\X.S", "D:\\X.S"},  // a drive letter
      {"C:\\PRJ", "C:X.S", "C:X.S"},
      {"C:\\PRJ", "\\X.S", "\\X.S"},
      {"C:\\PRJ", "/X.S", "/X.S"},
      {"C:\\PRJ\\", "OUT.S", "C:\\PRJ\\OUT.S"},  // no second separator
      {"/home/user/app", "out.txt", "/home/user/app/out.txt"},
      {"/home/user/app/", "sub/out.txt", "/home/user/app/sub/out.txt"},
      {"/home/user/app", "../out.txt", "/home/user/app/../out.txt"},
      {"/home/user/app", "/tmp/out.txt", "/tmp/out.txt"},
      {"", "out.txt", "out.txt"},  // no project directory
      {"/home/user/app", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " + " + c.name);
    // PrefixProjectDirectory takes only the name, so the directory has to be in this global before
    // the call.
    std::strcpy(ProjectDirectory, c.directory);
    std::string name = c.name;
    // The expected return value comes from the row itself: "OUT.S" becomes "C:\PRJ\OUT.S", so 1;
    // "D:\X.S" stays, so 0.
    EXPECT_EQ(PrefixProjectDirectory(name), std::strcmp(c.name, c.result) != 0 ? 1 : 0);
    EXPECT_EQ(name, c.result);
  }
  // The global outlives the test; emptied, it leaves no directory to later tests in the process.
  ProjectDirectory[0] = '\0';
}

}  // namespace
