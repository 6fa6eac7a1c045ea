// The host file layer: handles and the mapping of the system's names.
#include "platform/host_files.h"
#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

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

}  // namespace
