// The engine's command-line options.
#include "engine/shell/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "system/system_initializer.h"
#include "engine/settings/settings.h"

namespace {

// Checks how the engine's option string becomes settings. ParseEngineOptions reads the string from
// left to right, writes what it finds into global settings, hands the source path back through its
// second argument and reports success or the offset of the bad option. A table covers the memory
// areas and the link, one option string per case, and separate tests cover options with names,
// paths or combined letters. Because the settings are globals, the fixtures reset them before each
// test, and several tests reset again between two parses so that an earlier option cannot supply
// the expected value.
struct OptionCase {
  const char* text;
  bool ok;
  // Expected words (checked only when ok).
  uint32_t symbol_area;  // before the page conversion; 0: not checked
  uint32_t macro_area;   // 0: not checked
  // Serial ports keep their own number, 1 to 8; ISA is stored as 9, PCI as 10 and LPT as 11.
  int link_port;         // -1: not checked
  // The meaning depends on the port: a serial rate divided by 100 (38400 is 384), the ISA address
  // read as hexadecimal, or the LPT number. Zero is a real value, for PCI, so -1 marks an
  // unchecked field.
  int link_baud;         // -1: not checked
};

class OptionTableTest : public ::testing::TestWithParam<OptionCase> {
 protected:
  void SetUp() override { ResetModuleState(); }
};

TEST_P(OptionTableTest, Parses) {
  const OptionCase& c = GetParam();
  std::string path;
  EngineOptionResult r = ParseEngineOptions(c.text, path);
  EXPECT_EQ(r.ok, c.ok) << c.text;
  // A refused string is checked for the refusal alone; what the settings hold after it is not part
  // of the table.
  if (!c.ok || !r.ok) return;
  if (c.symbol_area) {
    EXPECT_EQ(SymbolAreaSize, c.symbol_area) << c.text;
  }
  if (c.macro_area) {
    EXPECT_EQ(MacroAreaSize, c.macro_area) << c.text;
  }
  if (c.link_port >= 0) {
    EXPECT_EQ(LinkPort, c.link_port) << c.text;
  }
  if (c.link_baud >= 0) {
    EXPECT_EQ(LinkBaud, c.link_baud) << c.text;
  }
}

// -B and -G count areas in units of 64 bytes: 1000,64 gives 64000 and 4096. A missing first number
// leaves 65536, zero gives 2048, and a macro area of 1 * 64 is raised to 192. A rate may be
// written in full, divided by 100, or as an index, where 0 is 9600, 2 is 38400 and 3 is 115200. A
// -COM without a rate uses 9600.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionTableTest,
    ::testing::Values(
        OptionCase{" -B 1000,64 ", true, 64000, 4096, -1, -1},
        OptionCase{" -B,10 ", true, 65536, 640, -1, -1},
        OptionCase{" -b 0 ", true, 2048, 2048, -1, -1},
        OptionCase{" -B 10,1 ", true, 640, 192, -1, -1},  // macro area at least 192
        OptionCase{" -B 1;2;3;4 ", true, 64, 192, -1, -1},
        OptionCase{" -G 5,6 ", true, 320, 384, -1, -1}, OptionCase{" -B 12x ", false, 0, 0, -1, -1},
        OptionCase{" -B 99999999999 ", false, 0, 0, -1, -1},
        OptionCase{" -BPS 115200 ", true, 0, 0, -1, 1152},
        OptionCase{" -BPS 3 ", true, 0, 0, -1, 1152}, OptionCase{" -bps 0 ", true, 0, 0, -1, 96},
        OptionCase{" -GPS 576 ", true, 0, 0, -1, 576},
        OptionCase{" -BPS 4800 ", false, 0, 0, -1, -1}, OptionCase{" -BPS ", false, 0, 0, -1, -1},
        OptionCase{" -COM2:38400 ", true, 0, 0, 2, 384}, OptionCase{" -COMD3 ", true, 0, 0, 3, 96},
        OptionCase{" -COM 4 : 9600 ", true, 0, 0, 4, 96},
        OptionCase{" -com8:2 ", true, 0, 0, 8, 384}, OptionCase{" -COM9 ", false, 0, 0, -1, -1},
        OptionCase{" -COM ", false, 0, 0, -1, -1}, OptionCase{" -COM2:4800 ", false, 0, 0, -1, -1},
        OptionCase{" -COM2X ", false, 0, 0, -1, -1},  // not port 2 and a program "X"
        OptionCase{" -COM3 -Q ", true, 0, 0, 3, 96}, OptionCase{" -ISA:300 ", true, 0, 0, 9, 0x300},
        OptionCase{" -ISA : 120 ", true, 0, 0, 9, 0x120},
        OptionCase{" -ISA300 ", false, 0, 0, -1, -1}, OptionCase{" -ISA:3A0 ", false, 0, 0, -1, -1},
        OptionCase{" -LPT2 ", true, 0, 0, 11, 2}, OptionCase{" -LPT4 ", false, 0, 0, -1, -1},
        OptionCase{" -PCI ", true, 0, 0, 10, 0}, OptionCase{" -N -TSR -J ", true, 0, 0, -1, -1},
        OptionCase{" -NX ", false, 0, 0, -1, -1}, OptionCase{" -Z ", false, 0, 0, -1, -1},
        OptionCase{" -S ", false, 0, 0, -1, -1}, OptionCase{" -SX ", false, 0, 0, -1, -1},
        OptionCase{" -TABX ", false, 0, 0, -1, -1}),
    [](const auto& info) {
      // A googletest name may hold only letters, digits and underscores. The index keeps names
      // apart when strings differ only in punctuation.
      std::string name;
      for (char ch : std::string(info.param.text))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name + "_" + std::to_string(info.index);
    });

class OptionTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetModuleState(); }
  std::string path_;
  bool Parse(const std::string& text) { return ParseEngineOptions(text, path_).ok; }
};

TEST_F(OptionTest, TabSizeIsAtMost16) {
  ASSERT_TRUE(Parse(" -TAB 20 "));
  EXPECT_EQ(TabSize, 16);
  ASSERT_TRUE(Parse(" -tab 4 "));
  EXPECT_EQ(TabSize, 4);
}

// -X takes a tool chain letter and optional suffixes: G is kind 4, and R31 names the frame
// register. Each pattern holds the register number from bit 11 up, so r31 gives 0xF800 + 0x603 =
// 0xFE03 and 0xF803. Without an R suffix the convention is 3, coded as r29: 0xEE03 and 0xE803.
TEST_F(OptionTest, ToolChainLettersAndFramePatterns) {
  ASSERT_TRUE(Parse(" -XGR31 "));
  EXPECT_EQ(CompilerKind, 4);
  EXPECT_EQ(FrameConvention, 31);
  EXPECT_EQ(FrameRegisterCode[0], 31 * 2048 + 0x603);
  EXPECT_EQ(FrameRegisterCode[1], 31 * 2048 + 3);

  ResetEngineSettings();
  ASSERT_TRUE(Parse(" -XG "));
  EXPECT_EQ(FrameConvention, 3);
  EXPECT_EQ(FrameRegisterCode[0], 29 * 2048 + 0x603);  // 3 is taken as r29
  EXPECT_EQ(FrameRegisterCode[1], 29 * 2048 + 3);

  struct {
    const char* text;
    int kind;
    int strip;
  } kinds[] = {{" -XC ", 1, 0}, {" -XCW ", 5, 0}, {" -XGX ", 4, 1}, {" -XN ", 3, 0}};
  for (const auto& k : kinds) {
    ResetEngineSettings();
    ASSERT_TRUE(Parse(k.text)) << k.text;
    EXPECT_EQ(CompilerKind, k.kind) << k.text;
    EXPECT_EQ(StripModulePaths, k.strip) << k.text;
    EXPECT_EQ(FrameConvention, 3) << k.text;
  }

  // -X alone: the assembler level, no patterns.
  ResetEngineSettings();
  // 16 is also the value after a reset, so a different kind is put in first to prove that -X alone
  // writes it.
  CompilerKind = 1;
  ASSERT_TRUE(Parse(" -X "));
  EXPECT_EQ(CompilerKind, 16);
  EXPECT_EQ(FrameRegisterCode[0], 0);

  // Another letter keeps the kind and frame register, and still computes the patterns.
  ResetEngineSettings();
  ASSERT_TRUE(Parse(" -XZ "));
  EXPECT_EQ(CompilerKind, 16);
  EXPECT_EQ(FrameConvention, 0);
  EXPECT_EQ(FrameRegisterCode[0], 0x603);

  // Registers end at 31, and an unknown letter after G is refused, unlike an unknown letter
  // directly after -X.
  EXPECT_FALSE(Parse(" -XGR32 "));
  EXPECT_FALSE(Parse(" -XGQ "));
}

// The first word without a dash starts the program name, which runs to the end of the string apart
// from the closing blank. The -Q behind it is thus part of the name and sets nothing; the second
// parse shows the same -Q working as an option.
TEST_F(OptionTest, ProgramNameTakesTheWholeRestAndKeepsItsCase) {
  ASSERT_TRUE(Parse(" -J Prog/Main.elf -Q "));
  EXPECT_EQ(AutoLoadProgram, 1);
  EXPECT_STREQ(LoadNameBuffer, "Prog/Main.elf -Q");
  EXPECT_EQ(SetupOnExitOption, 0);
  ASSERT_TRUE(Parse(" -Q "));
  EXPECT_EQ(SetupOnExitOption, 1);
}

// Both a key file name and a program name of 300 characters fail the parse, and neither leaves a
// shortened name or a load request behind.
TEST_F(OptionTest, OverLongValuesAreRefusedNotCut) {
  std::string long_name(300, 'a');
  EXPECT_FALSE(Parse(" -KEY " + long_name + " "));
  EXPECT_EQ(KeyFileName[0], '\0');
  EXPECT_FALSE(Parse(" " + long_name + " "));
  EXPECT_EQ(AutoLoadProgram, 0);
}

TEST_F(OptionTest, SourceExtension) {
  ASSERT_TRUE(Parse(" -Ecpp "));
  EXPECT_STREQ(DefaultSourceExtension, ".cpp");
  // The reset drops ".cpp", so the next check shows what -E without letters gives from fresh
  // settings.
  ResetEngineSettings();
  ASSERT_TRUE(Parse(" -E -Q "));
  EXPECT_STREQ(DefaultSourceExtension, ".C");
  EXPECT_EQ(SetupOnExitOption, 1);
}

// An extension longer than 8 characters is cut to its first 8; the options after it are read.
TEST_F(OptionTest, SourceExtensionIsCutToEightCharacters) {
  ASSERT_TRUE(Parse(" -Eabcdefghij -TAB 4 "));
  EXPECT_STREQ(DefaultSourceExtension, ".abcdefgh");
  EXPECT_EQ(TabSize, 4);
  ResetEngineSettings();
  ASSERT_TRUE(Parse(" -Eabcdefgh "));
  EXPECT_STREQ(DefaultSourceExtension, ".abcdefgh");
  // A double-byte character that would end beyond the eighth byte is dropped whole.
  ResetEngineSettings();
  // Seven letters and a two-byte character make nine bytes, one too many, so both bytes go. With
  // six letters, below, the character ends exactly at the eighth byte and stays.
  ASSERT_TRUE(Parse(" -Eabcdefg\x93\xfa "));
  EXPECT_STREQ(DefaultSourceExtension, ".abcdefg");
  ResetEngineSettings();
  ASSERT_TRUE(Parse(" -Eabcdef\x93\xfa "));
  EXPECT_STREQ(DefaultSourceExtension, ".abcdef\x93\xfa");
}

// -KEY replays and -LOG records, and both store into KeyFileName. The later option also clears the
// other's flag, so the two are never on together here.
TEST_F(OptionTest, KeyFilesShareOneNameAndTheLaterWins) {
  ASSERT_TRUE(Parse(" -KEY Replay.key -LOG rec.log "));
  EXPECT_EQ(KeyRecordOption, 1);
  EXPECT_EQ(KeyReplayOption, 0);
  EXPECT_STREQ(KeyFileName, "rec.log");
  ResetEngineSettings();
  ASSERT_TRUE(Parse(" -LOG -KEY Keys.txt "));
  EXPECT_EQ(KeyRecordOption, 0);
  EXPECT_EQ(KeyReplayOption, 1);
  EXPECT_STREQ(KeyFileName, "Keys.txt");
}

TEST_F(OptionTest, TrimoSwitchesTheRecallKeys) {
  ASSERT_TRUE(Parse(" -TRIMO "));
  EXPECT_EQ(TrimoKeys, 1);
}

TEST_F(OptionTest, SourcePathForms) {
  ASSERT_TRUE(Parse(" -SDsrc;lib "));
  EXPECT_EQ(path_, "src;lib");
  // Quotes let the path contain a blank, which would otherwise end it; a missing closing quote
  // fails the parse.
  ASSERT_TRUE(Parse(" -SD\"My Sources;x\" "));
  EXPECT_EQ(path_, "My Sources;x");
  EXPECT_FALSE(Parse(" -SD\"unclosed "));

  char name[] = "/tmp/vantrel_sdXXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // The stream takes over the descriptor, so fclose closes both and the text is on disk before the
  // parser opens the file.
  FILE* f = fdopen(fd, "w");
  std::fputs("a;b;c", f);
  std::fclose(f);
  // A dollar sign makes the rest the name of a file whose contents become the path.
  ASSERT_TRUE(Parse(std::string(" -SD$") + name + " "));
  EXPECT_EQ(path_, "a;b;c");
  // An empty or missing file is an option error.
  std::ofstream(name, std::ios::trunc).close();
  EXPECT_FALSE(Parse(std::string(" -SD$") + name + " "));
  std::remove(name);
  EXPECT_FALSE(Parse(std::string(" -SD$") + name + " "));
}

// The error offset lets the caller quote the string from the bad option to its end, without the
// closing blank. JapaneseMessages is read when the text is built, so one parse result serves both
// languages.
TEST_F(OptionTest, ErrorStopsAtTheBadOptionAndNamesTheRest) {
  std::string text = " -TAB 4 -BPS 4800 -Q ";
  EngineOptionResult r = ParseEngineOptions(text, path_);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(SetupOnExitOption, 0);  // options after the bad one are not read
  JapaneseMessages = 0;
  EXPECT_EQ(IllegalOptionText(text, r.error_offset), "Illegal Option : -BPS 4800 -Q");
  JapaneseMessages = 1;
  // "不正なオプション指定 : " in CP932.
  EXPECT_EQ(IllegalOptionText(text, r.error_offset).substr(0, 4), "\x95\x73\x90\xB3");
}

}  // namespace
