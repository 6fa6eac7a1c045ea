// GDB's reference text about the fixture programs (tests/fixtures/programs/gdb), and the one
// form that GDB's values and this debugger's listing values are compared in.
//
// The print forms differ on purpose and are brought to one form: GDB's "72 'H'" and
// "'H'     72 (0x48)" are the number 72, "0x10080c <g_array+8>" and "*0010080C" the same
// pointer, "{int (int, int)} 0x10030c <add_ints>" and "fnction @10030C" the same function,
// "{x = 1, y = 2}" and "@00100838 {x=1,y=2}" (compact, in radix 10) the same struct, GDB's
// octal escapes and "\000" the escapes "\x01" and "\0"; enums by name (an unnamed value by its
// number), floating values as numbers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gdbref {

std::string ReadText(const std::string& path);
// A file of tests/fixtures/programs.
std::string FixturePath(const std::string& name);
// The section of a reference file that starts at the line `heading` (up to the next "== ").
std::string Section(const std::string& text, const std::string& heading);
struct GdbValue {
  std::string expression;
  std::string text;  // what GDB printed after "$n = " or "name = "
};
// The stopped frame's "info args" and "info locals" lines of a stop's section and every print.
std::vector<GdbValue> StopValues(const std::string& section);
// Only the stopped frame's "info args" and "info locals" lines.
std::vector<GdbValue> FrameVariables(const std::string& section);

// "== NAME" sections of a globals file: the ptype text of NAME and every print made there
// (print NAME, print &NAME, print sizeof(NAME)).
struct GdbGlobal {
  std::string name;
  std::string ptype;
  std::vector<GdbValue> values;
};
std::vector<GdbGlobal> GlobalValues(const std::string& text);
// What "print NAME" printed in a global's section; empty when it was not asked.
std::string PrintedValue(const GdbGlobal& global);

// The hexadecimal number after the first `marker` in the text; 0 without one.
uint32_t HexAfter(const std::string& text, const std::string& marker);

// GDB's value in the common form.
std::string GdbForm(const std::string& gdb);
// Our listing value (what follows "(type) " or " = ") in the common form: the number of an
// integer or a character, an enum's name, an aggregate without its address, a pointer as it is.
std::string OurForm(const std::string& value);
// Both are the same floating value (to six digits).
bool SameFloating(const std::string& ours, const std::string& gdb);

}  // namespace gdbref
