// The value readers of the project file's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/project/project_values.h"

namespace {

struct ValuesCase {
  const char* text;
  int result;
  std::vector<int32_t> values;
  size_t offset_after;  // where the cursor stands afterwards
};

TEST(ProjectValuesTest, OneValueOrABracketedList) {
  const ValuesCase cases[] = {
      {"7", 1, {7}, 1},
      {",7,8", 1, {7}, 2},  // one comma is skipped, the next value stays
      {"-12]", 1, {-12}, 3},
      {"[1,-2,3,4]x", 4, {1, -2, 3, 4}, 10},
      {",[0,0,1270,844],0", 4, {0, 0, 1270, 844}, 15},
      {"[]", 0, {}, 2},
      {"[1,2,3,4,5,6,7,8,9]", 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 19},
      // A tenth value: the list is refused as a whole.
      {"[1,2,3,4,5,6,7,8,9,10]", kProjectListTooLong, {}, 0},
      // Blanks are not skipped: a blank after the bracket is no value.
      {"[ 1]", kProjectNoValue, {}, 0},
      {"[1 ,2]", kProjectNoValue, {}, 0},
      {" 1", kProjectNoValue, {}, 0},
      {"[1,]", kProjectNoValue, {}, 0},
      {"[1,2", kProjectNoValue, {}, 0},
      {"-", kProjectNoValue, {}, 0},
      {"", kProjectNoValue, {}, 0},
      {",,1", kProjectNoValue, {}, 0},
      {"x", kProjectNoValue, {}, 0},
      // Values fit 32 bits, with their sign.
      {"2147483647", 1, {2147483647}, 10},
      {"-2147483648", 1, {INT32_MIN}, 11},
      {"2147483648", kProjectNoValue, {}, 0},
      {"[1,99999999999]", kProjectNoValue, {}, 0},
  };
  for (const ValuesCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    vsupport::ByteCursor cursor(text);
    int32_t values[kProjectValueCapacity] = {};
    int result = ParseProjectValues(values, cursor);
    EXPECT_EQ(result, c.result);
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(values[i], c.values[i]) << i;
    EXPECT_EQ(cursor.Offset(), c.offset_after);
    EXPECT_TRUE(cursor.Ok());
  }
}

TEST(ProjectValuesTest, NumbersInOtherBasesTakeLettersOfEitherCase) {
  struct Case {
    const char* text;
    int base;
    bool ok;
    uint32_t value;
    size_t offset_after;
  };
  const Case cases[] = {
      {"1aF,", 16, true, 0x1AF, 3},           {"777", 8, true, 0777, 3},     {"789", 8, true, 7, 1},
      {"zz", 36, true, 35 * 36 + 35, 2},      {"g", 16, false, 0, 0},        {"", 10, false, 0, 0},
      {"80000000", 16, true, 0x80000000u, 8}, {"80000001", 16, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    vsupport::ByteCursor cursor(text);
    uint32_t value = 12345;
    EXPECT_EQ(ParseProjectNumber(cursor, c.base, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(cursor.Offset(), c.offset_after);
  }
}

}  // namespace
