// The console program in a copy of the run set-up, started as scripts/run.sh starts it (with
// -XG, on the built-in simulated board): "L demo/demo.elf" loads the demo, R shows the PC at the
// entry readelf names, and a dump of the program's memory shows every byte of its allocated
// sections as the file holds them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <filesystem>
#include <string>

#include "tests/support/scratch_directory.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

class ConsoleLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(VANTREL_SOURCE_DIR "/run", dir_,
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(std::filesystem::exists(dir_ + "/demo/demo.elf"));
  }

  std::string RunConsole(const std::string& input) {
    { std::ofstream(dir_ + "/input.txt", std::ios::binary) << input; }
    const std::string command =
        "cd '" + dir_ + "' && ZVNDRV_COM1=sim " VANTREL_CONSOLE_PATH " -XG < input.txt 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out;
    return out;
  }
  vtest::ScratchDirectory scratch_{vtest::ScratchDirectory::kStayHere, "vantrel_load"};
  std::string dir_ = scratch_.path();
};

// The bytes of the dump lines ("AAAAAAAA  HH HH ... HH  HH ... text") by address.
std::map<uint32_t, uint8_t> DumpBytes(const std::string& out) {
  std::map<uint32_t, uint8_t> bytes;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 58 || line[8] != ' ' || line[9] != ' ') continue;
    const uint32_t address = static_cast<uint32_t>(std::stoul(line.substr(0, 8), nullptr, 16));
    for (int i = 0; i < 16; ++i) {
      const size_t at = 10 + static_cast<size_t>(i) * 3 + (i >= 8 ? 1 : 0);
      bytes[address + static_cast<uint32_t>(i)] =
          static_cast<uint8_t>(std::stoul(line.substr(at, 2), nullptr, 16));
    }
  }
  return bytes;
}

TEST_F(ConsoleLoadTest, TheDemoLoadsWithItsBytesAndItsEntry) {
  const std::string readelf =
      loadtest::ReadSourceText("tests/fixtures/programs/gdb/demo.readelf-a.txt");
  const std::vector<uint8_t> file = loadtest::ReadSourceFile("run/demo/demo.elf");
  uint32_t low = 0xFFFFFFFF, high = 0;
  std::vector<loadtest::ReferenceSection> loadable;
  for (const loadtest::ReferenceSection& s : loadtest::ReferenceSections(readelf)) {
    if (s.type != "PROGBITS" || s.flags.find('A') == std::string::npos || s.size == 0) continue;
    loadable.push_back(s);
    low = std::min(low, s.address);
    high = std::max(high, s.address + s.size);
  }
  ASSERT_EQ(loadable.size(), 3u);  // .text, .rodata, .data

  char dump[64];
  std::snprintf(dump, sizeof dump, "D %x,%x\n", low, high - 1);
  const std::string out = RunConsole(std::string("L demo/demo.elf\nR\n") + dump);
  EXPECT_NE(out.find("Load " + dir_ + "/demo/demo.elf\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\rComplete"), std::string::npos) << out;
  EXPECT_NE(out.find("PC:00100000"), std::string::npos) << out;  // readelf's entry
  EXPECT_NE(readelf.find("Entry point address:               0x100000"), std::string::npos);

  const std::map<uint32_t, uint8_t> shown = DumpBytes(out);
  for (const loadtest::ReferenceSection& s : loadable) {
    for (uint32_t i = 0; i < s.size; ++i) {
      auto at = shown.find(s.address + i);
      ASSERT_NE(at, shown.end()) << s.name << " + " << i << "\n" << out;
      ASSERT_EQ(at->second, file.at(s.offset + i)) << s.name << " + " << i;
    }
  }
}

}  // namespace
