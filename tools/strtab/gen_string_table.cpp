// Build-time generator for the program's string tables.
//
// Reads a UTF-8 table of "id<TAB>text" lines, converts every text to CP932 (the engine works in
// Shift-JIS bytes, as its console cells do) and writes a C++ source that defines a sorted table
// and a lookup function. Fails the build on a malformed line, a duplicate id or a character that
// has no CP932 form, so a bad table never reaches the program.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: gen_string_table INPUT OUTPUT FUNCTION\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) Fail(argv[1], "cannot open");
  std::map<unsigned, std::string> table;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    std::string where = std::string(argv[1]) + ":" + std::to_string(line_no);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) Fail(where, "expected id<TAB>text");
    unsigned id = static_cast<unsigned>(std::stoul(line.substr(0, tab)));
    if (id > 0xFFFF) Fail(where, "id out of range");
    if (table.count(id)) Fail(where, "duplicate id");
    table[id] = ToCp932(Unescape(line.substr(tab + 1), where), where);
  }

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
