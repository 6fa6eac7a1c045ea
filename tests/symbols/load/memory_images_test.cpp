// RD and WR typed into the engine on the simulated board: the objcopy-made S-record fixtures
// (S1 with an offset, S2, S3) and binary images load byte for byte; WR writes a range that RD
// and objcopy read back exactly (odd lengths, ranges across records, offsets), with nothing
// after the range in its last record; damaged records stop the reading before their data is
// written; the messages of the bad arguments; ESC; a binary image that runs past the memory map.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "engine/coroutine.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/window_commands.h"
#include "symbols/project_directory.h"
#include "symbols/readers/srecords.h"
#include "symbols/readers/transfer_progress.h"
#include "target/state/target_state.h"
#include "tests/support/quiet_regex.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

constexpr uint32_t kRam = 0x00100000;
constexpr uint32_t kRamEnd = 0x00200000;  // the end of the map's RAM region
constexpr uint8_t kUntouched = 0xEE;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

class MemoryImageTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CopyText(ProjectDirectory, sizeof ProjectDirectory, directory().c_str());
    ASSERT_STREQ(ProjectDirectory, directory().c_str());
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(directory() + "/" + name, std::ios::binary) << bytes;
  }
  std::string FileText(const std::string& name) {
    std::ifstream in(directory() + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::vector<uint8_t> Memory(uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i) bytes[i] = board().memory().Read8(address + i);
    return bytes;
  }
  void Fill(uint32_t address, uint32_t count, uint8_t value) {
    for (uint32_t i = 0; i < count; ++i) board().memory().Write8(address + i, value);
  }
  void Pattern(uint32_t address, uint32_t count, uint8_t seed) {
    for (uint32_t i = 0; i < count; ++i)
      board().memory().Write8(address + i, static_cast<uint8_t>(seed + 13 * i));
  }
};

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", v);
  return text;
}

std::string Complete(uint32_t start, uint32_t end) {
  char text[64];
  std::snprintf(text, sizeof text, "\rComplete: %08X-%08X", start, end);
  return text;
}

TEST_F(MemoryImageTest, ObjcopyRecordsOfEveryFormLoadByteForByte) {
  const std::vector<uint8_t> binary = loadtest::ReadSourceFile("tests/fixtures/srec/demo.bin");
  ASSERT_GT(binary.size(), 2000u);
  struct Case {
    const char* file;
    const char* arguments;
    const char* first_record;  // the set-up: the form objcopy wrote
  };
  const Case cases[] = {
      {"demo_s3.srec", "", "\nS3"},      // taken as S-records by its first lines
      {"demo_s2.s", "", "\nS2"},         // by its extension
      {"demo_s1.mx", ",100000", "\nS1"}  // addresses from 0, moved by the offset
  };
  for (const Case& c : cases) {
    const std::string text = loadtest::ReadSourceText(std::string("tests/fixtures/srec/") + c.file);
    ASSERT_TRUE(Contains(text, c.first_record)) << c.file;
    Write(c.file, text);
    Fill(kRam, static_cast<uint32_t>(binary.size()), 0);
    Fill(kRam + static_cast<uint32_t>(binary.size()), 0x40, kUntouched);
    const std::string out = Run(std::string("RD ") + c.file + c.arguments);
    EXPECT_TRUE(Contains(out, "\nRead " + directory() + "/")) << out;
    // The last data record ends the program's image.
    EXPECT_TRUE(Contains(out, Complete(kRam, kRam + static_cast<uint32_t>(binary.size()) - 1)))
        << c.file << out;
    EXPECT_EQ(Memory(kRam, static_cast<uint32_t>(binary.size())), binary) << c.file;
    EXPECT_EQ(Memory(kRam + static_cast<uint32_t>(binary.size()), 0x40),
              std::vector<uint8_t>(0x40, kUntouched))
        << c.file;
  }
}

TEST_F(MemoryImageTest, WrWritesTheRangeThatRdReadsBackAndNothingBeyondIt) {
  struct Case {
    uint32_t start;
    uint32_t end;
    uint32_t offset;
  };
  constexpr uint32_t kBase = kRam + 0x1000;  // room around every range inside the RAM
  const Case cases[] = {
      {kBase, kBase + 0x10, 0},             // 17 bytes: one short record
      {kBase + 1, kBase + 0x40, 0},         // odd start, across three records
      {kBase, kBase + 0x1F, 0},             // exactly one record
      {kBase, kBase + 0x20, 0},             // one byte into the second
      {kBase + 3, kBase + 0x7FE, 0},        // across the 1024-byte reads
      {kBase + 0x10, kBase + 0x3A, kBase},  // addresses from 0x10 in the file
  };
  for (const Case& c : cases) {
    const uint32_t length = c.end - c.start + 1;
    Pattern(c.start - 0x20, length + 0x40, static_cast<uint8_t>(length));
    const std::vector<uint8_t> range = Memory(c.start, length);
    std::string command = "WR img.s," + Hex(c.start) + "," + Hex(c.end);
    if (c.offset) command += "," + Hex(c.offset);
    const std::string out = Run(command);
    ASSERT_TRUE(Contains(out, Complete(c.start, c.end))) << command << out;
    const std::string file = FileText("IMG.S");
    // 32 bytes a record, the last one with what is left; S7 at the end.
    const uint32_t records = (length + 31) / 32;
    std::regex record("S3([0-9A-F]{2})([0-9A-F]{8})([0-9A-F]*)([0-9A-F]{2})\r\n");
    uint32_t seen = 0, bytes = 0;
    for (auto it = std::sregex_iterator(file.begin(), file.end(), record);
         it != std::sregex_iterator(); ++it, ++seen) {
      const uint32_t count = std::stoul((*it)[1], nullptr, 16);
      const uint32_t address = std::stoul((*it)[2], nullptr, 16);
      EXPECT_EQ(address, c.start - c.offset + 32 * seen) << command;
      EXPECT_EQ(count, 4 + (*it)[3].length() / 2 + 1) << command;
      bytes += static_cast<uint32_t>((*it)[3].length() / 2);
    }
    EXPECT_EQ(seen, records) << command;
    EXPECT_EQ(bytes, length) << command;
    EXPECT_EQ(file.substr(file.size() - 16), "S70500000000FA\r\n") << command;

    // RD puts back exactly the range: the bytes around it keep what they hold now.
    Fill(c.start - 0x20, length + 0x40, kUntouched);
    const std::string rd = c.offset ? "RD IMG.S," + Hex(c.offset) : "RD IMG.S";
    EXPECT_TRUE(Contains(Run(rd), Complete(c.start, c.end))) << rd;
    EXPECT_EQ(Memory(c.start, length), range) << command;
    EXPECT_EQ(Memory(c.start - 0x20, 0x20), std::vector<uint8_t>(0x20, kUntouched)) << command;
    EXPECT_EQ(Memory(c.end + 1, 0x20), std::vector<uint8_t>(0x20, kUntouched)) << command;
  }
}

TEST_F(MemoryImageTest, ObjcopyReadsBackTheRangeOfAWrFile) {
#ifndef VANTREL_OBJCOPY
  GTEST_SKIP() << "no v850-elf-objcopy";
#else
  Pattern(kRam, 0x100, 7);
  const std::vector<uint8_t> range = Memory(kRam + 5, 0x53);
  ASSERT_TRUE(Contains(Run("WR out.s," + Hex(kRam + 5) + "," + Hex(kRam + 0x57)), "Complete"));
  const std::string command = std::string(VANTREL_OBJCOPY) + " -I srec -O binary '" + directory() +
                              "/OUT.S' '" + directory() + "/out.bin'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(FileText("out.bin"), Text(range));
#endif
}

TEST_F(MemoryImageTest, BinaryImagesNeedAnAddressAndComeBackWhole) {
  Pattern(kRam, 0x500, 3);
  const std::vector<uint8_t> range = Memory(kRam + 1, 0x47F);
  ASSERT_TRUE(Contains(Run("WR img.bin," + Hex(kRam + 1) + "," + Hex(kRam + 0x47F)),
                       Complete(kRam + 1, kRam + 0x47F)));
  EXPECT_EQ(FileText("IMG.BIN"), Text(range));
  EXPECT_TRUE(Contains(Run("RD img.bin"), "\n コマンドのフォーマットが不正です"));
  const std::string out = Run("RD img.bin," + Hex(kRam + 0x1000));
  EXPECT_TRUE(Contains(out, Complete(kRam + 0x1000, kRam + 0x1000 + 0x47E))) << out;
  EXPECT_EQ(Memory(kRam + 0x1000, 0x47F), range);
  // A file of another extension whose first lines are S-records is read as S-records.
  Write("img.dat", "S1060100AABBCCC7\r\nS9030000FC\r\n");
  EXPECT_TRUE(Contains(Run("RD img.dat,100000"), Complete(kRam + 0x100, kRam + 0x102)));
  EXPECT_EQ(Memory(kRam + 0x100, 3), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));
}

// Each damaged file: what reached the target before the damage stays, nothing of the damaged
// record or after it is written, and the message says what is wrong.
TEST_F(MemoryImageTest, BadRecordsStopTheReadingBeforeTheirData) {
  const std::string good = "S1040100AA50\r\n";    // 0xAA at 0x100 (+ offset)
  const std::string second = "S1040101BB3E\r\n";  // 0xBB at 0x101
  const std::string end = "S9030000FC\r\n";
  struct Case {
    const char* what;
    std::string file;
    const char* message;
    bool first_written;
    bool second_written;
  };
  const char* checksum = "\n チェックサム エラー";
  const char* format = "\n ファイル フォーマットが不正です";
  const Case cases[] = {
      {"a wrong checksum", good + "S1040101BB3F\r\n" + end, checksum, true, false},
      {"a type digit that is no digit", good + "SX040101BB3E\r\n" + end, checksum, true, false},
      {"the invalid type 4", good + "S4040101BB3E\r\n" + end, checksum, true, false},
      {"the invalid type 6", good + "S6040101BB3E\r\n" + end, checksum, true, false},
      {"a count below the address", good + "S1020101FC\r\n" + end, checksum, true, false},
      {"a count beyond its line", good + "S1090101BB3E\r\n" + end, checksum, true, false},
      {"a count short of its line", good + "S1030101FABB\r\n" + end, checksum, true, false},
      {"a digit that is no hex digit", good + "S1040101BG3E\r\n" + end, checksum, true, false},
      {"a record cut by the file's end", good + "S1040101BB", checksum, true, false},
      {"no end record", good + second, format, true, true},
      {"a bad first record", "S104010GAA50\r\n" + second + end, checksum, false, false},
  };
  for (const Case& c : cases) {
    Write("bad.s", c.file);
    Fill(kRam + 0x100, 4, kUntouched);
    const std::string out = Run("RD bad.s,100000");
    EXPECT_TRUE(Contains(out, c.message)) << c.what << out;
    EXPECT_FALSE(Contains(out, "Complete")) << c.what;
    EXPECT_EQ(board().memory().Read8(kRam + 0x100), c.first_written ? 0xAA : kUntouched) << c.what;
    EXPECT_EQ(board().memory().Read8(kRam + 0x101), c.second_written ? 0xBB : kUntouched) << c.what;
  }
  // The sound file: both bytes.
  Write("bad.s", good + second + end);
  EXPECT_TRUE(Contains(Run("RD bad.s,100000"), Complete(kRam + 0x100, kRam + 0x101)));
  EXPECT_EQ(Memory(kRam + 0x100, 2), (std::vector<uint8_t>{0xAA, 0xBB}));
}

TEST_F(MemoryImageTest, TheArgumentsAndTheirMessages) {
  Write("img.bin", std::string(16, 'x'));
  struct Case {
    const char* command;
    const char* message;
  };
  const char* format = "\n コマンドのフォーマットが不正です";
  const Case cases[] = {
      {"RD missing.s", "\n 指定ファイルがありません"},
      {"RD img.bin", format},
      {"WR out.s,"
       "100010,100000",
       format},                                  // the end below the start
      {"WR out.s 100000,100010", format},        // no comma after the name
      {"WR out.s,100000,100010,0,5", format},    // something left
      {"WR out.s,100000", format},               // no end
      {"WR nodir/out.s,100000,100010", format},  // cannot be created
      {"WR /dev/full,100000,100010", "\n ディスクがいっぱいです"},
  };
  for (const Case& c : cases) {
    const std::string out = Run(c.command);
    EXPECT_TRUE(Contains(out, c.message)) << c.command << out;
    EXPECT_FALSE(Contains(out, "Complete")) << c.command << out;
    EXPECT_TRUE(host().AtCommandLine()) << c.command;
  }
}

// Files of this process fail to grow beyond `bytes` while it lives (the file size limit; the
// signal the kernel sends with the failed write is ignored), as on a device that has filled up.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    applied_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, signal_);
  }
  bool applied() const { return applied_; }

 private:
  rlimit saved_{};
  void (*signal_)(int) = nullptr;
  bool applied_ = false;
};

// A write that fails in the middle of the image, after several buffers of records went out: the
// full-disk message, no completion, the engine back at its prompt. (Once a write had failed, the
// records went on into the 4 KB record buffer past its end.)
TEST_F(MemoryImageTest, AWriteThatFailsMidImageEndsWithTheFullDiskMessage) {
  constexpr rlim_t kLimit = 8192;  // two record buffers
  const char* names[] = {"FULL.S", "FULL.BIN"};  // S-records and a binary image
  for (const char* name : names) {
    Pattern(kRam, 0x10000, 7);
    std::string out;
    {
      FileSizeLimit limit(kLimit);
      ASSERT_TRUE(limit.applied());
      out = Run(std::string("WR ") + name + "," + Hex(kRam) + "," + Hex(kRam + 0xFFFF));
    }
    EXPECT_TRUE(Contains(out, "\n ディスクがいっぱいです")) << name << out;
    EXPECT_FALSE(Contains(out, "Complete")) << name << out;
    EXPECT_TRUE(host().AtCommandLine()) << name;
    // The limit was what stopped the writing: the image would be far larger.
    EXPECT_LE(FileText(name).size(), kLimit) << name;
  }
}

TEST_F(MemoryImageTest, EscStopsTheReadingWithTheCancelLine) {
  // Many records: the percentage shows before each one.
  std::string file;
  char record[kSRecordMaxText + 1];
  uint8_t data[32];
  for (uint32_t i = 0; i < 400; ++i) {
    for (uint8_t& b : data) b = static_cast<uint8_t>(i);
    const size_t n = FormatS3Record(kRam + 32 * i, data, 32, record);
    file.append(record, n);
  }
  file += kS7EndRecord;
  Write("big.s", file);
  Fill(kRam, 400 * 32, kUntouched);
  bool pressed = false;
  host().on_output = [&](const std::string& text) {
    if (!pressed && text.find("%") != std::string::npos) {
      pressed = true;
      KeyEventRecord.Character = 27;
      clock().Advance(1000);
    }
  };
  const std::string out = Run("RD big.s");
  host().on_output = nullptr;
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(Contains(out, "\rCancel" + std::string(25, ' '))) << out;
  EXPECT_FALSE(Contains(out, "Complete")) << out;
  EXPECT_EQ(DownloadCancelled, 0);
  EXPECT_EQ(board().memory().Read8(kRam + 32 * 399), kUntouched) << "the reading went on";
  // The next transfer runs whole.
  EXPECT_TRUE(Contains(Run("RD big.s"), Complete(kRam, kRam + 400 * 32 - 1)));
}

TEST_F(MemoryImageTest, EscStopsTheWritingWithoutAnEndRecord) {
  Pattern(kRam, 0x4000, 9);
  bool pressed = false;
  host().on_output = [&](const std::string& text) {
    if (!pressed && text.find("%") != std::string::npos) {
      pressed = true;
      KeyEventRecord.Character = 27;
      clock().Advance(1000);
    }
  };
  const std::string out = Run("WR part.s," + Hex(kRam) + "," + Hex(kRam + 0x3FFF));
  host().on_output = nullptr;
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(Contains(out, "\rCancel" + std::string(25, ' '))) << out;
  EXPECT_FALSE(Contains(out, "Complete")) << out;
  const std::string file = FileText("PART.S");
  EXPECT_FALSE(Contains(file, "S705")) << "no end record";
  EXPECT_LT(file.size(), 0x4000u * 2) << "the writing went on";
  EXPECT_EQ(DownloadCancelled, 0);
}

TEST_F(MemoryImageTest, ABinaryImagePastTheMemoryMapStopsAtItsEnd) {
  std::string bytes(0x400, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  Write("over.bin", bytes);
  Fill(kRamEnd - 0x300, 0x300, kUntouched);
  const std::string out = Run("RD over.bin," + Hex(kRamEnd - 0x300));
  EXPECT_TRUE(Contains(out, "バス／アドレス／マップエラー")) << out;
  EXPECT_FALSE(Contains(out, "Complete")) << out;
  // The part inside the map is written, up to the map's last byte.
  EXPECT_EQ(Text(Memory(kRamEnd - 0x300, 0x300)), bytes.substr(0, 0x300));
  EXPECT_EQ(TargetAccessError, 0);
  EXPECT_TRUE(host().AtCommandLine());
}

}  // namespace

namespace {

// A file's first lines tell S-records from binary data.
TEST(SRecordFormatTest, TheFirstLinesTellTheFormat) {
  struct Case {
    std::string start;
    bool srecords;
  };
  const Case cases[] = {
      {"S00600004844521B\r\nS1070100AABBCCC5\r\nS1070100AABBCCC5\r\nS9030000FC\r\n", true},
      {"s1070100aabbccc5\ns9030000fc\n", true},                      // lower case, LF line ends
      {"S1070100AABBCCC5", true},                                    // one line without its end
      {"S1070100AABBCCC5\r\nS9030000FC\r\nS1 garbage\r\n", false},   // a blank in line 3
      {"S1070100AABBCCC5\r\nS9030000FC\r\nS1\r\nS1\r\nxxxx", true},  // only four lines count
      {"S\r\n", false},                                              // no digits
      {"\x7F"
       "ELF\x01\x01\x01",
       false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeSRecords(reinterpret_cast<const uint8_t*>(c.start.data()), c.start.size()),
              c.srecords)
        << c.start;
  }
  // Only the first 512 bytes are looked at: a long first line cut there still counts.
  const std::string long_line = "S3" + std::string(600, 'A');
  EXPECT_TRUE(
      LooksLikeSRecords(reinterpret_cast<const uint8_t*>(long_line.data()), long_line.size()));
}

// What the writer forms the reader reads back, for every length of a record.
TEST(SRecordFormatTest, FormedRecordsReadBack) {
  uint8_t data[250];
  for (uint32_t i = 0; i < sizeof data; ++i) data[i] = static_cast<uint8_t>(0xF0 + 3 * i);
  for (uint32_t length : {0u, 1u, 17u, 32u, 250u}) {
    char text[kSRecordMaxText];
    const size_t n = FormatS3Record(0x89ABCDEF, data, length, text);
    ASSERT_EQ(n, 2 + 2 * (1 + 4 + length + 1) + 2) << length;
    EXPECT_EQ(std::string(text, 2), "S3");
    vsupport::ByteCursor c(reinterpret_cast<const uint8_t*>(text), n);
    SRecord r;
    ASSERT_EQ(ReadSRecord(c, &r), kSRecordOk) << std::string(text, n);
    EXPECT_EQ(r.address, 0x89ABCDEFu);
    EXPECT_EQ(r.data_length, length);
    EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + length),
              std::vector<uint8_t>(data, data + length));
  }
}

}  // namespace
