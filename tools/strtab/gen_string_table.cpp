// Build-time generator for the program's string tables.
//
// Reads a UTF-8 table of "id<TAB>text" lines, converts every text to CP932 (the engine works in
// Shift-JIS bytes, as its console cells do) and writes a C++ source that defines a sorted table
// and a lookup function. Fails the build on a malformed line, a duplicate id or a character that
// has no CP932 form, so a bad table never reaches the program.
//
// Given a header to write as well, the table is a named one: its lines are "id<TAB>name<TAB>text",
// or "id<TAB>name" for a number the code uses whose id has no text, and the header defines every
// name as an `inline constexpr int`. The value is the id less the offset of the last "@offset N"
// line above it (0 before the first), so that a name is the number callers pass: engine error n
// is text n+1, status message n is text 721+n. "@offset N kName" names the offset too. Names must
// be identifiers of the form kName ('k', an upper-case letter, then letters and digits), each
// used once.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
  std::cerr << where << ": " << why << "\n";
  std::exit(1);
}

std::string Unescape(const std::string& in, const std::string& where) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= in.size()) Fail(where, "escape at end of line");
    switch (in[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        if (i + 2 >= in.size()) Fail(where, "short \\x escape");
        out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      }
      default: Fail(where, "unknown escape");
    }
  }
  return out;
}

std::string ToCp932(const std::string& utf8, const std::string& where) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) Fail(where, "iconv has no CP932");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in_ptr = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) {
    iconv_close(cd);
    Fail(where, "text has no CP932 form");
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

std::string CLiteral(const std::string& bytes) {
  std::string out = "\"";
  char buf[8];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    out += buf;
  }
  return out + "\"";
}

// A decimal number of at most five digits; false for anything else.
bool ParseNumber(const std::string& text, unsigned* value) {
  if (text.empty() || text.size() > 5) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  *value = v;
  return true;
}

// The form every generated name takes: 'k', an upper-case letter, then letters and digits. It is
// a valid C++ identifier that no keyword or macro of ours can take.
bool IsConstantName(const std::string& name) {
  if (name.size() < 2 || name[0] != 'k' || name[1] < 'A' || name[1] > 'Z') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// One line of the header: a named number, or the start of a part of the table ("@offset").
struct HeaderItem {
  bool part_start;
  std::string name;  // may be empty for a part start
  unsigned value;    // the number, or the part's offset
  unsigned id;
  std::string text;  // as written in the table (UTF-8, escapes kept)
  bool has_text;
};

void WriteHeader(const char* path, const char* input, const std::vector<HeaderItem>& items) {
  std::ostringstream os;
  os << "// Generated from " << input << " by gen_string_table; do not edit.\n"
     << "// The numbers callers pass, by name: a name's value is its text's id less the offset of\n"
     << "// its part of the table.\n"
     << "#pragma once\n";
  for (const HeaderItem& item : items) {
    if (item.part_start) {
      if (item.value == 0)
        os << "\n// Ids below: the number is the id.\n";
      else
        os << "\n// Ids below: the number is id - " << item.value << ".\n";
      if (!item.name.empty())
        os << "inline constexpr int " << item.name << " = " << item.value << ";\n";
      continue;
    }
    os << "inline constexpr int " << item.name << " = " << item.value << ";  // " << item.id;
    // The text is quoted so that no backslash can end the comment line.
    if (item.has_text)
      os << ": \"" << item.text << "\"\n";
    else
      os << ": no text\n";
  }
  std::ofstream out(path, std::ios::binary);
  out << os.str();
  if (!out) Fail(path, "cannot write");
}

// Takes a name for the header: of the form kName and not seen before.
void TakeName(const std::string& name, const std::string& where, std::set<std::string>* seen) {
  if (!IsConstantName(name)) Fail(where, "name '" + name + "' is not of the form kName");
  if (!seen->insert(name).second) Fail(where, "duplicate name " + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: gen_string_table INPUT OUTPUT FUNCTION [HEADER]\n";
    return 2;
  }
  const bool named = argc == 5;
  std::ifstream in(argv[1]);
  if (!in) Fail(argv[1], "cannot open");
  std::map<unsigned, std::string> table;
  std::set<unsigned> ids;
  std::set<std::string> seen_names;
  std::vector<HeaderItem> header;
  unsigned offset = 0;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    std::string where = std::string(argv[1]) + ":" + std::to_string(line_no);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (named && line[0] == '@') {
      const std::string directive = "@offset ";
      if (line.compare(0, directive.size(), directive) != 0) Fail(where, "expected @offset N");
      std::string rest = line.substr(directive.size());
      size_t blank = rest.find(' ');
      std::string name = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
      if (!ParseNumber(rest.substr(0, blank), &offset)) Fail(where, "expected @offset N [name]");
      if (blank != std::string::npos) TakeName(name, where, &seen_names);
      header.push_back({true, name, offset, 0, std::string(), false});
      continue;
    }
    size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0)
      Fail(where, named ? "expected id<TAB>name<TAB>text" : "expected id<TAB>text");
    unsigned id = 0;
    if (!ParseNumber(line.substr(0, tab), &id)) Fail(where, "id is not a number");
    if (id > 0xFFFF) Fail(where, "id out of range");
    if (ids.count(id)) Fail(where, "duplicate id");
    ids.insert(id);
    std::string text = line.substr(tab + 1);
    bool has_text = true;
    if (named) {
      size_t name_end = text.find('\t');
      std::string name = text.substr(0, name_end);
      has_text = name_end != std::string::npos;
      text = has_text ? text.substr(name_end + 1) : std::string();
      TakeName(name, where, &seen_names);
      if (has_text && text.empty())
        Fail(where, "empty text (write id<TAB>name for a number without text)");
      if (id < offset) Fail(where, "id below the offset");
      header.push_back({false, name, id - offset, id, text, has_text});
    }
    if (has_text) table[id] = ToCp932(Unescape(text, where), where);
  }
  if (named) WriteHeader(argv[4], argv[1], header);

  std::ostringstream os;
  os << "// Generated from " << argv[1] << " by gen_string_table; do not edit.\n"
     << "#include <cstdint>\n#include <string_view>\n\n"
     << "namespace {\nstruct Entry { std::uint16_t id; std::uint16_t length; const char* bytes; "
        "};\n"
     << "constexpr Entry kEntries[] = {\n";
  for (const auto& [id, bytes] : table)
    os << "  {" << id << ", " << bytes.size() << ", " << CLiteral(bytes) << "},\n";
  os << "};\n}  // namespace\n\n"
     << "// Returns the CP932 bytes of text `id`, or an empty view when the table has none.\n"
     << "std::string_view " << argv[3] << "(unsigned id) {\n"
     << "  std::size_t lo = 0, hi = sizeof kEntries / sizeof kEntries[0];\n"
     << "  while (lo < hi) {\n"
     << "    std::size_t mid = (lo + hi) / 2;\n"
     << "    if (kEntries[mid].id == id) return {kEntries[mid].bytes, kEntries[mid].length};\n"
     << "    if (kEntries[mid].id < id) lo = mid + 1; else hi = mid;\n"
     << "  }\n  return {};\n}\n";
  std::ofstream out(argv[2], std::ios::binary);
  out << os.str();
  return out ? 0 : 1;
}
