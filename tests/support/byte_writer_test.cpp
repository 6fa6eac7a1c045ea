// The bounded byte writer: appends within the capacity, refuses what does not fit without
// writing a byte past it, and keeps refusing once it has refused.
#include "support/byte_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using vsupport::ByteWriter;
using vsupport::WriterError;

// A buffer with guard bytes on both sides of the writer's capacity.
struct Guarded {
  static constexpr size_t kCapacity = 8;
  std::array<uint8_t, kCapacity + 8> bytes;
  Guarded() { bytes.fill(0xEE); }
  uint8_t* data() { return bytes.data() + 4; }
  bool GuardsIntact() const {
    for (size_t i = 0; i < 4; ++i)
      if (bytes[i] != 0xEE || bytes[4 + kCapacity + i] != 0xEE) return false;
    return true;
  }
  std::string Text(size_t n) { return std::string(reinterpret_cast<char*>(data()), n); }
};

TEST(ByteWriterTest, AppendsUpToItsCapacityAndRefusesWhatDoesNotFit) {
  struct Case {
    const char* name;
    std::vector<std::string> appends;
    std::string kept;  // what the buffer holds at the end
    bool ok;
  };
  const Case cases[] = {
      {"within", {"abc", "de"}, "abcde", true},
      {"exactly_full", {"abcd", "efgh"}, "abcdefgh", true},
      {"empty_appends", {"", "abc", ""}, "abc", true},
      // The piece that does not fit is not cut: nothing of it is written.
      {"one_too_many", {"abcde", "fghi"}, "abcde", false},
      // After a refusal a piece that would fit is refused too: no gap in the output.
      {"sticky", {"abcdef", "ghi", "j"}, "abcdef", false},
      {"larger_than_the_buffer", {"abcdefghi"}, "", false},
  };
  for (const Case& c : cases) {
    Guarded buffer;
    ByteWriter writer(buffer.data(), Guarded::kCapacity);
    for (const std::string& piece : c.appends) writer.Append(piece);
    EXPECT_EQ(buffer.Text(writer.Size()), c.kept) << c.name;
    EXPECT_EQ(writer.Ok(), c.ok) << c.name;
    EXPECT_EQ(writer.error(), c.ok ? WriterError::kNone : WriterError::kFull) << c.name;
    EXPECT_TRUE(buffer.GuardsIntact()) << c.name;
  }
}

TEST(ByteWriterTest, ClearEmptiesTheBufferAndKeepsTheError) {
  Guarded buffer;
  ByteWriter writer(buffer.data(), Guarded::kCapacity);
  ASSERT_TRUE(writer.Append("abcdef"));
  EXPECT_FALSE(writer.Fits(3));
  writer.Clear();
  EXPECT_EQ(writer.Size(), 0u);
  EXPECT_TRUE(writer.Fits(8));
  ASSERT_TRUE(writer.Append("xy"));
  EXPECT_EQ(buffer.Text(2), "xy");

  EXPECT_FALSE(writer.Append("123456789"));
  writer.Clear();
  EXPECT_FALSE(writer.Fits(1));
  EXPECT_FALSE(writer.Append("z"));
  EXPECT_EQ(writer.error(), WriterError::kFull);
  EXPECT_TRUE(buffer.GuardsIntact());
}

TEST(ByteWriterTest, IntegersAreLittleEndianAndWithinTheBound) {
  Guarded buffer;
  ByteWriter writer(buffer.data(), Guarded::kCapacity);
  EXPECT_TRUE(writer.U8(0x11));
  EXPECT_TRUE(writer.U16(0x3322));
  EXPECT_TRUE(writer.U32(0x77665544));
  EXPECT_FALSE(writer.U16(0x9988));  // one byte of room is left
  EXPECT_EQ(writer.Size(), 7u);
  EXPECT_EQ(buffer.Text(writer.Size()), "\x11\x22\x33\x44\x55\x66\x77");
  EXPECT_TRUE(buffer.GuardsIntact());
}

TEST(ByteWriterTest, AWriterWithoutABufferRefusesEverything) {
  ByteWriter none;
  EXPECT_EQ(none.Capacity(), 0u);
  EXPECT_FALSE(none.Append("a"));
  ByteWriter null_buffer(static_cast<uint8_t*>(nullptr), 16);
  EXPECT_EQ(null_buffer.Capacity(), 0u);
  EXPECT_FALSE(null_buffer.U8(1));
}

}  // namespace
