// The confinement of the target's host files: names stay inside the root directory, symbolic
// links and special files are never opened, and the open flags mean what they say.
#include "target/syscall/confined_files.h"
#include "tests/support/scratch_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class ConfinedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = base_ + "/root";
    ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0755), 0);
    Write(base_ + "/outside.txt", "secret");
    Write(root_ + "/inside.txt", "hello");
    Write(root_ + "/sub/deep.txt", "deep");
  }

  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string ReadThrough(int fd) {
    char buffer[64];
    int64_t n = ConfinedRead(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }

  vtest::ScratchDirectory scratch_{vtest::ScratchDirectory::kStayHere, "vantrel_confined"};
  const std::string base_ = scratch_.path();
  std::string root_;
};

ConfinedOpenRequest ReadOnly() { return {}; }

TEST_F(ConfinedFilesTest, NamesInsideTheRootOpen) {
  for (const char* name :
       {"inside.txt", "./inside.txt", "sub/deep.txt", "sub\\deep.txt", "sub//deep.txt"}) {
    int fd = ConfinedOpen(root_, name, ReadOnly());
    ASSERT_GE(fd, 0) << name;
    EXPECT_FALSE(ReadThrough(fd).empty()) << name;
    ConfinedClose(fd);
  }
}

TEST_F(ConfinedFilesTest, NamesThatLeaveTheRootAreRefused) {
  const std::string absolute = base_ + "/outside.txt";
  for (const std::string& name :
       {std::string("../outside.txt"), std::string("sub/../../outside.txt"),
        std::string("..\\outside.txt"), absolute, std::string("\\tmp\\x"), std::string("C:x"),
        std::string(""), std::string("."), std::string("sub/..")}) {
    EXPECT_TRUE(ConfinedNameRefused(name)) << name;
    EXPECT_LT(ConfinedOpen(root_, name, ReadOnly()), 0) << name;
  }
  // Even a ".." that would come back inside is refused.
  EXPECT_LT(ConfinedOpen(root_, "sub/../inside.txt", ReadOnly()), 0);
}

// Names are CP932: the second byte of 表 (0x95 0x5C) is the byte of '\\' but separates
// nothing; a real '\\' or '/' still does.
TEST_F(ConfinedFilesTest, ShiftJisNamesWithTheByte5CAreOneComponent) {
  const std::string kanji = "\x95\x5C";  // 表
  ConfinedOpenRequest create;
  create.write = true;
  create.create = true;
  struct Case {
    std::string name;
    std::string host_path;
  };
  const Case cases[] = {
      {kanji + ".txt", root_ + "/" + kanji + ".txt"},
      {"sub\\" + kanji + ".txt", root_ + "/sub/" + kanji + ".txt"},
      {"sub/" + kanji, root_ + "/sub/" + kanji},
      {kanji + kanji + "\\x", ""},  // the directory 表表 does not exist
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ConfinedNameRefused(c.name)) << c.name;
    int fd = ConfinedOpen(root_, c.name, create);
    EXPECT_EQ(fd >= 0, !c.host_path.empty()) << c.name;
    if (fd < 0) continue;
    EXPECT_EQ(ConfinedWrite(fd, "sjis", 4), 4);
    ConfinedClose(fd);
    EXPECT_EQ(Read(c.host_path), "sjis") << c.name;
  }
  // A lead byte before ':' is a character, not a drive.
  EXPECT_FALSE(ConfinedNameRefused("\x81:"));
  // ".." after a double-byte character is part of its component, and reaches nothing.
  EXPECT_LT(ConfinedOpen(root_, kanji + "..\\..\\outside.txt", ReadOnly()), 0);
}

// The caller's filter sees the directory and the last component, and a refused name is neither
// opened nor created.
TEST_F(ConfinedFilesTest, RefusedNamesAreNotOpenedNorCreated) {
  ConfinedOpenRequest create;
  create.write = true;
  create.create = true;
  create.truncate = true;
  auto refuse_keep = [](int, const std::string& component) { return component == "keep.txt"; };
  Write(root_ + "/keep.txt", "kept");
  EXPECT_LT(ConfinedOpen(root_, "keep.txt", create, refuse_keep), 0);
  EXPECT_LT(ConfinedOpen(root_, "sub/keep.txt", create, refuse_keep), 0);
  EXPECT_EQ(Read(root_ + "/keep.txt"), "kept");
  EXPECT_FALSE(std::ifstream(root_ + "/sub/keep.txt").good());
  int fd = ConfinedOpen(root_, "other.txt", create, refuse_keep);
  EXPECT_GE(fd, 0);
  ConfinedClose(fd);
}

TEST_F(ConfinedFilesTest, SymbolicLinksAreNotFollowed) {
  ASSERT_EQ(symlink((base_ + "/outside.txt").c_str(), (root_ + "/link.txt").c_str()), 0);
  ASSERT_EQ(symlink(base_.c_str(), (root_ + "/up").c_str()), 0);
  ASSERT_EQ(symlink("inside.txt", (root_ + "/near.txt").c_str()), 0);
  ConfinedOpenRequest write;
  write.write = true;
  write.create = true;
  write.truncate = true;
  EXPECT_LT(ConfinedOpen(root_, "link.txt", ReadOnly()), 0);
  EXPECT_LT(ConfinedOpen(root_, "link.txt", write), 0);
  EXPECT_LT(ConfinedOpen(root_, "up/outside.txt", ReadOnly()), 0);
  EXPECT_LT(ConfinedOpen(root_, "up/new.txt", write), 0);
  EXPECT_LT(ConfinedOpen(root_, "near.txt", ReadOnly()), 0);  // a link, even one inside
  EXPECT_EQ(Read(base_ + "/outside.txt"), "secret");
  EXPECT_FALSE(std::ifstream(base_ + "/new.txt").good());
}

TEST_F(ConfinedFilesTest, OnlyRegularFilesOpen) {
  ASSERT_EQ(mkfifo((root_ + "/pipe").c_str(), 0644), 0);
  EXPECT_LT(ConfinedOpen(root_, "pipe", ReadOnly()), 0);  // and it does not block
  EXPECT_LT(ConfinedOpen(root_, "sub", ReadOnly()), 0);
  ConfinedOpenRequest write;
  write.write = true;
  EXPECT_LT(ConfinedOpen(root_, "pipe", write), 0);
}

TEST_F(ConfinedFilesTest, CreateTruncateExclusiveAndMissing) {
  ConfinedOpenRequest create;
  create.write = true;
  create.write_only = true;
  create.create = true;
  create.truncate = true;
  int fd = ConfinedOpen(root_, "inside.txt", create);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ConfinedWrite(fd, "abc", 3), 3);
  ConfinedClose(fd);
  EXPECT_EQ(Read(root_ + "/inside.txt"), "abc");

  ConfinedOpenRequest exclusive = create;
  exclusive.exclusive = true;
  EXPECT_LT(ConfinedOpen(root_, "inside.txt", exclusive), 0);
  fd = ConfinedOpen(root_, "fresh.txt", exclusive);
  ASSERT_GE(fd, 0);
  ConfinedClose(fd);

  EXPECT_LT(ConfinedOpen(root_, "missing.txt", ReadOnly()), 0);
  // Without write access nothing is truncated.
  ConfinedOpenRequest read_truncate;
  read_truncate.truncate = true;
  fd = ConfinedOpen(root_, "inside.txt", read_truncate);
  ASSERT_GE(fd, 0);
  ConfinedClose(fd);
  EXPECT_EQ(Read(root_ + "/inside.txt"), "abc");
  EXPECT_EQ(ConfinedSeek(-1, 0, 0), -1);
  EXPECT_EQ(ConfinedSeek(0, 0, 7), -1);
}

}  // namespace
