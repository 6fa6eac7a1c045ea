// The shipped board configuration file describes this board: its MAP lines are the board's
// memory regions, in order, and INIT_PC, INIT_SP and BASE_PIO lie where the board has them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "board/cpu/memory.h"

namespace {

TEST(BoardConfig, MapLinesAreTheBoardsRegions) {
  std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/run/ZVNZ850UZO1C.CFG", std::ios::binary);
  ASSERT_TRUE(file.good());
  // MAP ranges go into a vector so that their file order and any duplicates survive for the
  // comparison; for the other keys a repeated line overwrites the earlier value.
  std::vector<std::pair<uint32_t, uint32_t>> map;
  std::map<std::string, uint32_t> values;
  std::string line;
  while (std::getline(file, line)) {
    // getline removes only the LF, so even a blank line still holds its CR here and a truly empty
    // one fails.
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r') << "lines end in CR LF: " << line;
    line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    std::string key = line.substr(0, blank), value = line.substr(blank + 1);
    if (key == "MAP") {
      size_t comma = value.find(',');
      ASSERT_NE(comma, std::string::npos) << line;
      map.emplace_back(std::stoul(value.substr(0, comma), nullptr, 16),
                       std::stoul(value.substr(comma + 1), nullptr, 16));
    } else {
      values[key] = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
    }
  }

  // Must stop the test on a mismatch, since the loop indexes map by region number.
  ASSERT_EQ(map.size(), static_cast<size_t>(vboard::kRegionCount));
  for (int i = 0; i < vboard::kRegionCount; ++i) {
    const vboard::MemoryRegion& region = vboard::kDefaultRegions[i];
    EXPECT_EQ(map[i].first, region.start) << i;
    // The file gives inclusive ends: 0x100000 bytes from 0x00100000 end at 0x001FFFFF.
    EXPECT_EQ(map[i].second, region.start + (region.size - 1)) << i;
  }
  EXPECT_EQ(values["INIT_PC"], 0x00400000u);
  EXPECT_EQ(values["INIT_SP"], 0x004F7FF0u);
  EXPECT_EQ(values["BASE_PIO"], vboard::kIoStart);
  // The lookups above insert a missing key as 0, so this count catches extra keys, not missing
  // ones.
  EXPECT_EQ(values.size(), 3u);

  vboard::BoardMemory memory;
  EXPECT_TRUE(memory.IsWritable(values["INIT_PC"]));
  EXPECT_TRUE(memory.IsWritable(values["INIT_SP"]));
}

}  // namespace
