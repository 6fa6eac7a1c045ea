// GDB's reference text about the fixture programs, and the one form that GDB's values and this
// debugger's values are compared in.
#include "tests/support/gdb_reference.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include "tests/support/quiet_regex.h"

namespace gdbref {
namespace {

// A leading "(type) " or "{type} " of GDB's pointers and functions.
std::string WithoutTypePrefix(const std::string& text) {
  if (text.empty() || (text[0] != '(' && text[0] != '{')) return text;
  const char open = text[0];
  const char close = open == '(' ? ')' : '}';
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == open) ++depth;
    if (text[i] == close && --depth == 0) {
      if (text.compare(i + 1, 3, " 0x") == 0) return text.substr(i + 2);
      return text;
    }
  }
  return text;
}

}  // namespace

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string FixturePath(const std::string& name) {
  return std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/programs/" + name;
}

// The section of a reference file that starts at the line `heading` (up to the next "== ").
std::string Section(const std::string& text, const std::string& heading) {
  const size_t start = text.find(heading + "\n");
  if (start == std::string::npos) return "";
  const size_t end = text.find("\n== ", start + heading.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The first "info args" and "info locals" lines of a stop and every print: (expression, value).
namespace {

// The frame-0 "info args" and "info locals" lines of a stop's section, and with `prints` every
// print.
std::vector<GdbValue> ReadStopValues(const std::string& section, bool prints) {
  std::vector<GdbValue> values;
  std::istringstream lines(section);
  std::string line;
  std::string pending_print;
  int listing = 0;  // 1 inside the first info args, 2 inside the first info locals
  bool args_seen = false;
  bool locals_seen = false;
  while (std::getline(lines, line)) {
    if (line.rfind(">>> ", 0) == 0) {
      const std::string command = line.substr(4);
      listing = 0;
      pending_print.clear();
      if (command == "info args" && !args_seen) {
        listing = 1;
        args_seen = true;
      }
      if (command == "info locals" && !locals_seen) {
        listing = 2;
        locals_seen = true;
      }
      if (command.rfind("print ", 0) == 0) pending_print = command.substr(6);
      continue;
    }
    if (prints && !pending_print.empty() && line.rfind("$", 0) == 0) {
      const size_t equals = line.find(" = ");
      if (equals != std::string::npos) values.push_back({pending_print, line.substr(equals + 3)});
      pending_print.clear();
      continue;
    }
    if (listing) {
      const size_t equals = line.find(" = ");
      if (equals != std::string::npos && line[0] != ' ')
        values.push_back({line.substr(0, equals), line.substr(equals + 3)});
    }
  }
  return values;
}

}  // namespace

std::vector<GdbValue> StopValues(const std::string& section) {
  return ReadStopValues(section, true);
}

std::vector<GdbValue> FrameVariables(const std::string& section) {
  return ReadStopValues(section, false);
}

std::vector<GdbGlobal> GlobalValues(const std::string& text) {
  std::vector<GdbGlobal> globals;
  std::istringstream lines(text);
  std::string line;
  std::string pending_print;
  bool pending_ptype = false;
  while (std::getline(lines, line)) {
    if (line.rfind("== ", 0) == 0) {
      globals.push_back({line.substr(3), "", {}});
      continue;
    }
    if (globals.empty()) continue;
    if (line.rfind(">>> ", 0) == 0) {
      const std::string command = line.substr(4);
      pending_ptype = command.rfind("ptype ", 0) == 0;
      pending_print = command.rfind("print ", 0) == 0 ? command.substr(6) : "";
      continue;
    }
    if (pending_ptype && line.rfind("type = ", 0) == 0) {
      globals.back().ptype = line.substr(7);
      pending_ptype = false;
    } else if (!pending_print.empty() && line.rfind("$", 0) == 0) {
      const size_t equals = line.find(" = ");
      if (equals != std::string::npos)
        globals.back().values.push_back({pending_print, line.substr(equals + 3)});
      pending_print.clear();
    }
  }
  return globals;
}

std::string PrintedValue(const GdbGlobal& global) {
  for (const GdbValue& value : global.values)
    if (value.expression == global.name) return value.text;
  return "";
}

uint32_t HexAfter(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker);
  if (at == std::string::npos) return 0;
  return static_cast<uint32_t>(std::stoul(text.substr(at + marker.size()), nullptr, 16));
}

std::string GdbForm(const std::string& gdb) {
  std::string t = WithoutTypePrefix(gdb);
  // Pointers: "0x10080c <g_array+8>" is "*0010080C".
  std::string out;
  std::smatch m;
  std::string rest = t;
  const std::regex pointer(R"(0x([0-9a-f]+)( <[^>]*>)?)");
  while (std::regex_search(rest, m, pointer)) {
    char text[16];
    std::snprintf(text, sizeof text, "*%08lX", std::stoul(m[1].str(), nullptr, 16));
    out += m.prefix().str() + text;
    rest = m.suffix().str();
  }
  t = out + rest;
  // A character after its number.
  t = std::regex_replace(t, std::regex(R"( '(?:[^'\\]|\\.)(?:[^']*)')"), "");
  // Octal escapes: "\000" is "\0", any other "\x" and two upper-case digits.
  out.clear();
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\\' && i + 3 < t.size() + 0 &&
        std::isdigit(static_cast<unsigned char>(t[i + 1])) &&
        std::isdigit(static_cast<unsigned char>(t[i + 2])) &&
        std::isdigit(static_cast<unsigned char>(t[i + 3]))) {
      const unsigned value = static_cast<unsigned>(std::stoul(t.substr(i + 1, 3), nullptr, 8));
      char text[16];
      if (value == 0)
        std::snprintf(text, sizeof text, "\\0");
      else
        std::snprintf(text, sizeof text, "\\x%02X", value);
      out += text;
      i += 3;
      continue;
    }
    if (t[i] == '\\' && i + 1 < t.size()) {
      out += t.substr(i, 2);
      ++i;
      continue;
    }
    out += t[i];
  }
  // GDB's blanks between members and elements (not those inside a string).
  t.clear();
  bool quoted = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\\' && i + 1 < out.size()) {
      t += out.substr(i++, 2);
      continue;
    }
    if (out[i] == '"') quoted = !quoted;
    if (!quoted && out.compare(i, 2, ", ") == 0) {
      t += ',';
      ++i;
    } else if (!quoted && out.compare(i, 3, " = ") == 0) {
      t += '=';
      i += 2;
    } else {
      t += out[i];
    }
  }
  return t;
}

// Our listing value (what follows "(type) "): the number of an integer or a character, an
// enum's name, an aggregate without its address, a pointer as it is.
std::string OurForm(const std::string& value) {
  std::smatch m;
  if (std::regex_match(value, m, std::regex(R"((-?\d+) \(0x[0-9A-F]+\))"))) return m[1];
  if (std::regex_match(value, m, std::regex(R"('(?:[^'\\]|\\.)[^']*' *(-?\d+) \(0x[0-9A-F]+\))")))
    return m[1];
  if (std::regex_match(value, m, std::regex(R"(([A-Za-z_]\w*)  \(-?\d+\))"))) return m[1];
  if (std::regex_match(value, m, std::regex(R"( \((-?\d+)\))"))) return m[1];
  // A function's value is its address.
  if (std::regex_match(value, m, std::regex(R"(fnction @([0-9A-F]+))"))) {
    char text[16];
    std::snprintf(text, sizeof text, "*%08lX", std::stoul(m[1].str(), nullptr, 16));
    return text;
  }
  std::string t = value;
  if (std::regex_match(t, m, std::regex(R"(@[0-9A-F]{8} (.*))"))) t = m[1];
  // A char array shows its last zero byte too.
  return std::regex_replace(t, std::regex(R"(\\0")"), "\"");
}

bool SameFloating(const std::string& ours, const std::string& gdb) {
  char* end_ours = nullptr;
  char* end_gdb = nullptr;
  const double a = std::strtod(ours.c_str(), &end_ours);
  const double b = std::strtod(gdb.c_str(), &end_gdb);
  if (*end_ours || *end_gdb || end_ours == ours.c_str()) return false;
  return a == b || std::abs(a - b) <= 1e-6 * std::abs(b);
}

}  // namespace gdbref
