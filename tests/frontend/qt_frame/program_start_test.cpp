// The program's start: the command tail's options, the argument file, the program directory and
// the single-instance lock.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/settings/shared_buffers.h"
#include "frontend/qt/start/program_start.h"
#include "tests/support/scratch_directory.h"

namespace {

// Checks how a start turns its arguments into the engine's command text, how the program finds its
// own folder, and how a running instance keeps out a second one. Arguments are joined to one tail,
// the tail is parsed, its rest goes into TextExchangeBuffer, and an argument file is appended
// there, so the buffer must be set before the append. Exchange reads that shared buffer and stops
// at its size even if no zero ends it. The lock tests redirect environment variables, which
// outlive a test, and put them back.
std::string Exchange() {
  return std::string(TextExchangeBuffer, strnlen(TextExchangeBuffer, sizeof TextExchangeBuffer));
}

// The name becomes part of the generated test's name, so it must be unique and hold nothing but
// letters, digits or underscores.
struct TailCase {
  const char* name;
  const char* tail;
  bool missing_quote;
  const char* directory;
  const char* argument_file;
  const char* rest;
};

class CommandTailTable : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTailTable, TakesTheOptionsOutAndKeepsTheValuesCase) {
  const TailCase& c = GetParam();
  ParsedCommandTail parsed = ParseCommandTail(c.tail);
  EXPECT_EQ(parsed.missing_quote, c.missing_quote);
  EXPECT_EQ(parsed.directory, c.directory);
  EXPECT_EQ(parsed.argument_file, c.argument_file);
  // An option taken out is overwritten with blanks, one for each byte, so the text behind it keeps
  // its offset. In the quoted case -D"/tmp/My Dir" has 15 bytes and @Args.txt has 9; with the
  // blank behind each, Prog.elf still starts at 26.
  EXPECT_EQ(parsed.rest, c.rest);
}

// An unquoted value ends at a blank or at the first byte of a multi-byte character. When a closing
// quote is missing, nothing is taken out and the whole tail comes back as the rest.
INSTANTIATE_TEST_SUITE_P(
    Tails, CommandTailTable,
    ::testing::Values(
        TailCase{"Empty", "", false, "", "", ""},
        TailCase{"ProgramOnly", "demo/Demo.elf", false, "", "", "demo/Demo.elf"},
        TailCase{"QuotedDirectoryWithBlanks", "-D\"/tmp/My Dir\" @Args.txt Prog.elf", false,
                 "/tmp/My Dir", "Args.txt", "                          Prog.elf"},
        TailCase{"LowerCaseLetterKeepsTheValue", "-d/Work/Run x", false, "/Work/Run", "",
                 "            x"},
        TailCase{"UnquotedEndsAtBlank", "-D/a/B -TAB 4", false, "/a/B", "", "       -TAB 4"},
        TailCase{"UnquotedEndsAtDoubleByte", "-D/a\xE3\x81\x82 x", false, "/a",
                 "", "    \xE3\x81\x82 x"},
        TailCase{"OnlyTheFirstOfEach", "-D/a -D/b @f @g", false, "/a", "f",
                 "     -D/b    @g"},
        TailCase{"MissingQuoteOfDirectory", "-D\"/tmp/x y", true, "", "", "-D\"/tmp/x y"},
        TailCase{"MissingQuoteOfFile", "@\"args", true, "", "", "@\"args"},
        TailCase{"HyphenInsideANameIsNoOption", "run/my-demo.elf -SD src", false, "", "",
                 "run/my-demo.elf -SD src"},
        TailCase{"QuotedFileName", "@\"My Args.TXT\" P", false, "", "My Args.TXT",
                 "               P"}),
    [](const ::testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

// The shell has already removed the person's quotes, so they are put back behind -D or @, where
// the parser expects them, and not around the whole argument.
TEST(CommandTail, JoinedArgumentsQuoteAValueWithBlanksAgain) {
  EXPECT_EQ(JoinCommandTail({"-D/tmp/My Dir", "@a b.txt", "Prog.elf"}),
            "-D\"/tmp/My Dir\" @\"a b.txt\" Prog.elf");
  // A value that still carries its quotes gets no second pair.
  EXPECT_EQ(JoinCommandTail({"-d\"/x y\"", "-TAB", "4"}), "-d\"/x y\" -TAB 4");
  // Joined and parsed again, the directory comes back whole.
  ParsedCommandTail parsed = ParseCommandTail(JoinCommandTail({"-D/tmp/My Dir", "Prog.elf"}));
  EXPECT_EQ(parsed.directory, "/tmp/My Dir");
}

// An empty tail clears the old text and adds no blanks. Otherwise one blank goes on each side, so
// the five left by "-D/x " become six.
TEST(CommandTail, EngineTextIsBlankFramedAndEmptyForAnEmptyTail) {
  std::strcpy(TextExchangeBuffer, "old");
  SetEngineCommandText(ParseCommandTail(""));
  EXPECT_EQ(Exchange(), "");
  SetEngineCommandText(ParseCommandTail("-D/x Prog.elf"));
  EXPECT_EQ(Exchange(), "      Prog.elf ");
}

class ArgumentFileTest : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // test reads it.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  vtest::ScratchDirectory directory_{vtest::ScratchDirectory::kEnter, "vantrel_args"};
};

TEST_F(ArgumentFileTest, CrLfBecomeTwoBlanksAndOneLastCtrlZIsDropped) {
  Write("Args.txt", "-TAB 4\r\n-SD Src\r\n\x1A");
  SetEngineCommandText(ParseCommandTail("@Args.txt Prog.elf"));
  ASSERT_EQ(Exchange(), "           Prog.elf ");
  ASSERT_TRUE(AppendArgumentFile("Args.txt"));
  // Three blanks follow Src: two from CR LF and one that the append puts behind the file's text.
  EXPECT_EQ(Exchange(), "           Prog.elf -TAB 4  -SD Src   ");
}

TEST_F(ArgumentFileTest, OnlyTheLastCtrlZGoesAndAMissingFileAppendsNothing) {
  Write("z.txt", "A\x1A\x1A");
  // The append goes behind whatever the buffer holds, so text from an earlier test has to go
  // first.
  TextExchangeBuffer[0] = '\0';
  ASSERT_TRUE(AppendArgumentFile("z.txt"));
  EXPECT_EQ(Exchange(), "A\x1A ");
  EXPECT_FALSE(AppendArgumentFile("absent.txt"));
  EXPECT_EQ(Exchange(), "A\x1A ");
}

TEST_F(ArgumentFileTest, AFileLargerThanSixtyFourKilobytesIsReadWholeAndCutAtTheBuffer) {
  // A 16-bit size would read 70000 & 0xFFFF = 4464 bytes of it.
  std::string big(70000, 'x');
  Write("big.txt", big);
  std::strcpy(TextExchangeBuffer, " P ");
  ASSERT_TRUE(AppendArgumentFile("big.txt"));
  std::string text = Exchange();
  // The last byte stays free for the closing zero. The blank that normally follows the file's text
  // is cut off as well.
  EXPECT_EQ(text.size(), kTextExchangeBufferSize - 1);
  EXPECT_EQ(text.substr(0, 3), " P ");
  EXPECT_EQ(text.find_first_not_of('x', 3), std::string::npos);
}

TEST(ProgramDirectory, IsTheFolderOfTheRunningProgramFile) {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  ASSERT_GT(n, 0);
  // readlink writes no closing zero, so the length has to come from n.
  std::string exe(path, static_cast<size_t>(n));
  // Another working directory and another first argument change nothing.
  vtest::ScratchDirectory elsewhere(vtest::ScratchDirectory::kEnter, "vantrel_cwd");
  SetProgramDirectoryFromExecutable();
  EXPECT_EQ(std::string(ProgramDirectory), exe.substr(0, exe.rfind('/') + 1));
  EXPECT_EQ(DirectoryOfProgram("vantrel"), "");
  EXPECT_EQ(DirectoryOfProgram("/usr/bin/vantrel"), "/usr/bin/");
  // A folder of 302 characters gives an empty result, not a shortened path.
  EXPECT_EQ(DirectoryOfProgram("/" + std::string(300, 'a') + "/vantrel"), "");
}

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) saved_ = old;
    // Keeps a variable that was unset apart from one that was set but empty, so that TearDown
    // restores the right state.
    had_ = old != nullptr;
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_) {
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  vtest::ScratchDirectory runtime_{vtest::ScratchDirectory::kStayHere, "vantrel_runtime"};
  std::string saved_;
  bool had_ = false;
};

TEST_F(InstanceLockTest, ASecondInstanceIsRefusedUntilTheFirstEnds) {
  // Held by pointer so that reset() can end the first lock while the second object lives on.
  auto first = std::make_unique<SingleInstanceLock>();
  ASSERT_TRUE(first->Acquire());
  EXPECT_EQ(first->path(), runtime_.path() + "/vantrel.lock");
  SingleInstanceLock second;
  // Both locks are in one process, so the refusal must not depend on the process id. After it, the
  // same object can try again.
  EXPECT_FALSE(second.Acquire());
  first.reset();
  EXPECT_TRUE(second.Acquire());
}

TEST_F(InstanceLockTest, TheLockOfAKilledProgramDoesNotBlock) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit or a signal, so it never runs the fixture's destructors, which
  // belong to the parent.
  if (child == 0) {
    SingleInstanceLock lock;
    char c = lock.Acquire() ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  char c = 0;
  // Blocks until the child has reported, so the parent's own attempt cannot come before the
  // child's.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  {
    SingleInstanceLock while_alive;
    EXPECT_FALSE(while_alive.Acquire());  // the child holds it
  }
  kill(child, SIGKILL);
  int status = 0;
  // The kernel drops a dead process's locks as it closes its files; waiting here makes sure that
  // has happened before the next Acquire.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The lock file is still there, but nobody holds it.
  EXPECT_EQ(access((runtime_.path() + "/vantrel.lock").c_str(), F_OK), 0);
  SingleInstanceLock next;
  EXPECT_TRUE(next.Acquire());
  close(ready[0]);
  close(ready[1]);
}

TEST_F(InstanceLockTest, WithoutARuntimeDirectoryTheLockGoesIntoAFolderOfTheUsersOwn) {
  unsetenv("XDG_RUNTIME_DIR");
  vtest::ScratchDirectory temporary(vtest::ScratchDirectory::kStayHere, "vantrel_tmp");
  const char* old_tmp = std::getenv("TMPDIR");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string saved_tmp = old_tmp ? old_tmp : "";
  setenv("TMPDIR", temporary.path().c_str(), 1);
  std::string folder = InstanceLockDirectory();
  EXPECT_EQ(folder, temporary.path() + "/vantrel-" + std::to_string(getuid()));
  struct stat st{};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits; 0700 leaves the folder to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  SingleInstanceLock lock;
  EXPECT_TRUE(lock.Acquire());
  if (old_tmp) {
    setenv("TMPDIR", saved_tmp.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
