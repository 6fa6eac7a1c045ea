// The same program described once in DWARF 2 (by GCC: the fixture programs of
// tests/fixtures/programs) and once in DWARF 1 (by the builder, from the same facts: the
// entries and line rows that the independent readelf lists in the recorded gdb/*.readelf-wi
// and gdb/*.readelf-wl text): the types of the global symbols, the scope records and the line
// records must come out the same. The deliberate differences are listed in kDifferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "tests/support/quiet_regex.h"
#include "tests/symbols/dwarf1/dwarf1_builder.h"
#include "tests/symbols/dwarf1/dwarf1_test_support.h"

namespace dwarf1test {
namespace {

// Loads each fixture program through the ELF loader, keeps its symbols, scopes and lines as text,
// then rebuilds the debugging information in DWARF 1 from the readelf listings and reads it over
// the same symbols. ParseDies and ParseLineRows turn the listings into a tree and rows, Translator
// writes the tree through DebugBuilder, and Take makes the text of both readings. The symbol
// tables are global, so the first reading must be copied out before the fixture is reset for the
// second. The translation runs twice, because a reference may point forward to an entry whose
// offset is not known until a whole build is done.
const std::string kPrograms = std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/programs/";

struct Rewrite {
  const char* why;
  const char* pattern;
  const char* replacement;
};
// Applied to both descriptions.
const Rewrite kDifferences[] = {
    {"a pointer without a target type: the DWARF 2 reader points it at int, DWARF 1 names void",
     R"(\*void\b)", "*int"},
    {"an 8-byte integer: DWARF 2 gives it its base type, DWARF 1 has no such fundamental type "
     "(t0)",
     R"(\b(unsigned )?long long\b)", "t0"},
    {"a frame variable addressed from a register: DWARF 2 keeps the register (b), DWARF 1's "
     "location atoms keep only the offset",
     R"( b\d+\n)", "\n"},
    {"a long long global: DWARF 1 types the symbol with TypeIndex 0 (no type)",
     R"([^\n]*: t0\n)", ""},
    {"a definition through DW_AT_specification is a \"%%S\" static of its module in DWARF 2; "
     "DWARF 1 has no such reference and types the global symbol only",
     R"((3|255) [0-9A-F]+ 0 %%S[^\n]*\n)", ""},
};

// The rules run in table order, each on the result of the ones before. A symbol line "x: long
// long" becomes "x: t0" by the second rule, and the fourth then removes the line, so moving the
// fourth ahead of the second would leave it in.
std::string Normalised(std::string text) {
  for (const Rewrite& r : kDifferences)
    text = std::regex_replace(text, std::regex(r.pattern), r.replacement);
  return text;
}

// --- The entries as readelf lists them ----------------------------------------------------

struct Die {
  std::string tag;
  uint32_t offset = 0;
  std::map<std::string, std::string> at;
  // Not owned: DieTree::all holds the entries, so these pointers are valid as long as the tree.
  std::vector<Die*> children;
  bool Has(const std::string& a) const { return at.count(a) != 0; }
  // A missing attribute reads as empty text, which Number cannot take; test with Has first where
  // the attribute is optional.
  std::string Get(const std::string& a) const {
    auto it = at.find(a);
    return it == at.end() ? "" : it->second;
  }
};

// Base 0 accepts decimal and 0x forms, and text after the number is ignored. Going through long
// long lets 0xffffffff pass without overflow and makes -1 wrap to the same value. Text that does
// not start with a number throws.
uint32_t Number(const std::string& text) {
  return static_cast<uint32_t>(std::stoll(text, nullptr, 0));
}
// Drops the brackets, so the example gives 334.
uint32_t Ref(const std::string& text) {  // "<0x14e>"
  return Number(text.substr(1, text.size() - 2));
}
// The operand of "(DW_OP_x: n)" in a block value.
bool Operation(const std::string& value, const std::string& op, int64_t* n) {
  // The match holds iterators into value, so it may only be used while value lives; a temporary
  // argument lasts until the call is over.
  const std::smatch m = [&] {
    std::smatch r;
    std::regex_search(value, r, std::regex("\\(" + op + ": (-?[0-9a-fx]+)\\)"));
    return r;
  }();
  // Without a match *n keeps the caller's value. DW_OP_addr operands are listed in hexadecimal
  // without a prefix, so "(DW_OP_addr: 10)" gives 16, while "(DW_OP_fbreg: -20)" gives -20.
  if (m.empty()) return false;
  *n = op == "DW_OP_addr" ? static_cast<int64_t>(std::stoull(m[1].str(), nullptr, 16))
                          : std::stoll(m[1].str(), nullptr, 0);
  return true;
}

// Owns the parsed entries. They are allocated one by one, so the raw pointers in units, by_offset
// and the children lists stay valid while the vector grows.
struct DieTree {
  std::vector<std::unique_ptr<Die>> all;
  std::vector<Die*> units;
  std::map<uint32_t, Die*> by_offset;
};

DieTree ParseDies(const std::string& path) {
  DieTree tree;
  std::ifstream file(path);
  // ASSERT cannot be used in a function that returns a value. A missing file gives an empty tree,
  // which the test then stops on.
  EXPECT_TRUE(file) << path;
  // The groups are depth, hexadecimal offset, abbreviation number and tag. The tag is optional
  // because the entry that ends a list of children has none.
  const std::regex entry(R"(^ <(\d+)><([0-9a-f]+)>: Abbrev Number: (\d+)(?: \((\w+)\))?)");
  const std::regex attribute(R"(^    <[0-9a-f]+>\s+(DW_AT_\w+)\s*: ?(.*)$)");
  std::vector<Die*> stack;
  Die* current = nullptr;
  for (std::string line; std::getline(file, line);) {
    std::smatch m;
    if (std::regex_search(line, m, entry)) {
      const size_t depth = std::stoul(m[1].str());
      // Cleared before the test for abbreviation 0, so that attribute lines after a closing entry
      // are not added to the entry before it.
      current = nullptr;
      if (m[3].str() == "0") continue;
      tree.all.push_back(std::make_unique<Die>());
      Die* die = tree.all.back().get();
      die->tag = m[4].str();
      die->offset = static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16));
      tree.by_offset[die->offset] = die;
      // The stack holds the ancestors, one per depth. For an entry at depth 2 that follows one at
      // depth 4 it is cut to two, and the back is the parent at depth 1. A skipped level would be
      // filled with null, hence the check before the parent is used.
      stack.resize(depth);
      if (depth == 0)
        tree.units.push_back(die);
      else if (!stack.empty() && stack.back())
        stack.back()->children.push_back(die);
      stack.push_back(die);
      current = die;
    } else if (current && std::regex_search(line, m, attribute)) {
      // Trailing blanks are removed, or they would become part of the names written into the DWARF
      // 1 entries.
      std::string value = m[2].str();
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
      current->at[m[1].str()] = value;
    }
  }
  return tree;
}

// --- The line rows as readelf lists them --------------------------------------------------

using LineRows = std::vector<std::vector<LineEntry>>;  // per unit: line, absolute address

LineRows ParseLineRows(const std::string& path) {
  LineRows units;
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  // A special opcode changes address and line and emits a row at once. The three patterns after it
  // only change the state, which a later "Copy" line turns into a row.
  const std::regex special(R"(advance Address by \d+ to 0x([0-9a-f]+) and Line by -?\d+ to (\d+))");
  const std::regex set_address(R"(set Address to 0x([0-9a-f]+))");
  const std::regex advance_line(R"(Advance Line by -?\d+ to (\d+))");
  const std::regex advance_pc(R"(Advance PC by \d+ to 0x([0-9a-f]+))");
  uint32_t address = 0, line = 1;
  for (std::string text; std::getline(file, text);) {
    std::smatch m;
    if (text.find("  Offset:") == 0) {
      // Each "Offset:" heading opens the rows of one unit and must come before any row, since rows
      // go to units.back(). Units are matched to the compile units by position.
      units.emplace_back();
      address = 0;
      line = 1;
    } else if (std::regex_search(text, m, special)) {
      address = Number("0x" + m[1].str());
      line = Number(m[2].str());
      // "advance Address by 4 to 0x10 and Line by 1 to 7" adds the row {7, 0x10}.
      units.back().push_back({line, address});
    } else if (std::regex_search(text, m, set_address)) {
      address = Number("0x" + m[1].str());
    } else if (std::regex_search(text, m, advance_line)) {
      line = Number(m[1].str());
    } else if (std::regex_search(text, m, advance_pc)) {
      address = Number("0x" + m[1].str());
    } else if (text.find("  Copy") != std::string::npos) {
      units.back().push_back({line, address});
    } else if (text.find("End of Sequence") != std::string::npos) {
      address = 0;
      line = 1;
    }
  }
  return units;
}

// --- The same facts in DWARF 1 ------------------------------------------------------------

class Translator {
 public:
  // The three arguments are kept by reference and must outlive the object; a temporary map would
  // be gone before Build runs.
  Translator(const DieTree& tree, const std::map<uint32_t, uint32_t>& offsets,
             const std::vector<uint32_t>& stmt_lists)
      : tree_(tree), offsets_(offsets), stmt_lists_(stmt_lists) {}

  // Needs one statement list offset per unit, in unit order. Neither d nor written is cleared, so
  // each build takes a new Translator.
  std::vector<uint8_t> Build() {
    for (size_t i = 0; i < tree_.units.size(); ++i) Unit(*tree_.units[i], stmt_lists_[i]);
    return d.Finish();
  }
  // The ".debug" offset of each entry written.
  std::map<uint32_t, uint32_t> written;
  DebugBuilder d;

 private:
  const Die* At(const std::string& ref) const {
    auto it = tree_.by_offset.find(Ref(ref));
    return it == tree_.by_offset.end() ? nullptr : it->second;
  }
  // In the first build this gives 0 for every entry. That is harmless as long as the value does
  // not change the size of what is written, which the test checks by comparing the written offsets
  // of both builds.
  uint32_t OffsetOf(const Die* die) const {
    auto it = offsets_.find(die->offset);
    return it == offsets_.end() ? 0 : it->second;
  }

  static uint16_t Fundamental(const Die& base) {
    const uint32_t encoding = Number(base.Get("DW_AT_encoding").substr(0, 2));
    const uint32_t size = Number(base.Get("DW_AT_byte_size"));
    // The cases are DWARF's DW_ATE codes: 4 is float, 5 signed, 6 signed char, 7 unsigned and 8
    // unsigned char. A float of any size but 4 becomes double. An 8-byte integer or an encoding
    // not listed gives 0, which matches the "t0" that the rewrites put on the DWARF 2 side.
    switch (encoding) {
      case 2: return 21;  // boolean
      case 4: return size == 4 ? kFtFloat : kFtDouble;
      case 5: return size == 1 ? kFtSignedChar : size == 2 ? kFtShort : size == 4 ? kFtInteger : 0;
      case 6: return kFtSignedChar;
      case 7:
        return size == 1   ? kFtUnsignedChar
               : size == 2 ? kFtUnsignedShort
               : size == 4 ? kFtUnsignedInteger
                           : 0;
      case 8: return kFtUnsignedChar;
      default: return 0;
    }
  }

  // The type attribute of an entry's DW_AT_type: pointers and qualifiers folded into modifiers.
  bool TypeAttr(const Die& die, Attr* out) const {
    if (!die.Has("DW_AT_type")) return false;
    // Modifiers are collected from the outside in: "char **" gives two pointer modifiers and then
    // the character type. Qualifiers add nothing, so "const char *" and "char *" come out the
    // same.
    std::vector<uint8_t> mods;
    const Die* t = At(die.Get("DW_AT_type"));
    while (t) {
      if (t->tag == "DW_TAG_const_type" || t->tag == "DW_TAG_volatile_type") {
        t = t->Has("DW_AT_type") ? At(t->Get("DW_AT_type")) : nullptr;
        // A qualifier with nothing under it, as in "const void", is written as int. "const void *"
        // is thus already the "*int" that the first rewrite makes of "*void".
        if (!t) return Make(mods, kFtInteger, nullptr, out);
        continue;
      }
      if (t->tag == "DW_TAG_pointer_type") {
        mods.push_back(kD1ModPointerTo);
        if (!t->Has("DW_AT_type")) return Make(mods, kFtVoid, nullptr, out);
        t = At(t->Get("DW_AT_type"));
        continue;
      }
      if (t->tag == "DW_TAG_base_type") return Make(mods, Fundamental(*t), nullptr, out);
      return Make(mods, 0, t, out);
    }
    // Reached when a reference names an entry that is not in the tree; the caller then writes its
    // entry without a type.
    return false;
  }
  // Four forms come out: fundamental or user type, each plain or with modifiers. With modifiers
  // the value is a block behind a 16-bit length: a pointer to a fundamental type takes 3 bytes,
  // one modifier and a 2-byte code, and a pointer to a structure takes 5, one modifier and a
  // 4-byte offset.
  bool Make(const std::vector<uint8_t>& mods, uint16_t ft, const Die* user, Attr* out) const {
    Bytes block;
    for (uint8_t m : mods) block.U8(m);
    if (user) {
      if (mods.empty()) {
        *out = UserType(OffsetOf(user));
      } else {
        block.U32(OffsetOf(user));
        *out = Raw(kD1AtModUdType, Bytes().U16(block.size()).Raw(block.data));
      }
    } else if (mods.empty()) {
      *out = FundType(ft);
    } else {
      block.U16(ft);
      *out = Raw(kD1AtModFundType, Bytes().U16(block.size()).Raw(block.data));
    }
    return true;
  }

  // An entry of `tag` with its attributes, opened when it has children to write.
  void Write(const Die& die, uint16_t tag, const std::vector<Attr>& attrs, bool open) {
    // The builder takes a list: the attributes are copied into one entry by hand.
    const uint32_t at = d.Here();
    // Keyed by the DWARF 2 offset, so that the second build can look up where each referenced
    // entry lands.
    written[die.offset] = at;
    Bytes body;
    for (const Attr& a : attrs) body.U16(a.code).Raw(a.value.data);
    // The length is written as 0 and patched once the attributes are in. An entry with nothing but
    // its sibling attribute comes to 12 bytes: 4 for the length, 2 for the tag, 2 for the
    // attribute code and 4 for its value.
    d.Append(Bytes().U32(0).U16(tag).U16(kD1AtSibling));
    const uint32_t sibling = d.Here();
    d.Append(Bytes().U32(0).Raw(body.data));
    d.PatchU32(at, d.Here() - at);
    if (!open) {
      // Without children the sibling is simply whatever follows.
      d.PatchU32(sibling, d.Here());
      return;
    }
    // With children the sibling is not known yet, so the place of the field waits on the stack.
    // Each open Write therefore needs its Close, innermost first.
    open_.push_back(sibling);
  }
  void Close() {
    // An entry of length 4, nothing but the length itself, ends the children. The parent's sibling
    // is then set to point past it.
    d.Append(Bytes().U32(4));
    d.PatchU32(open_.back(), d.Here());
    open_.pop_back();
  }

  void Children(const Die& die) {
    for (const Die* c : die.children) Entry(*c);
  }

  void Unit(const Die& cu, uint32_t stmt_list) {
    Write(cu, kD1TagCompileUnit,
          {Name(cu.Get("DW_AT_name")), Language(1), LowPc(Number(cu.Get("DW_AT_low_pc"))),
           HighPc(Number(cu.Get("DW_AT_high_pc"))), StmtList(stmt_list)},
          true);
    Children(cu);
    Close();
  }

  // Writes one entry and recurses into its children. An entry whose tag is not handled is dropped
  // together with its children, as is a subprogram without an address, and neither gets an offset
  // in written.
  void Entry(const Die& die) {
    const std::string& tag = die.tag;
    std::vector<Attr> attrs;
    Attr type;
    if (die.Has("DW_AT_name")) attrs.push_back(Name(die.Get("DW_AT_name")));
    const bool typed = TypeAttr(die, &type);
    if (tag == "DW_TAG_typedef") {
      if (typed) attrs.push_back(type);
      Write(die, kD1TagTypedef, attrs, false);
    } else if (tag == "DW_TAG_structure_type" || tag == "DW_TAG_union_type") {
      const bool open = !die.children.empty();
      if (die.Has("DW_AT_byte_size")) attrs.push_back(ByteSize(Number(die.Get("DW_AT_byte_size"))));
      Write(die, tag == "DW_TAG_union_type" ? kD1TagUnionType : kD1TagStructureType, attrs, open);
      if (open) {
        Children(die);
        Close();
      }
    } else if (tag == "DW_TAG_member") {
      if (typed) attrs.push_back(type);
      // The storage unit's size goes along with a bit field because the bit offset is counted from
      // that unit's most significant bit. The three values are copied unchanged.
      if (die.Has("DW_AT_bit_size")) {
        attrs.push_back(ByteSize(Number(die.Get("DW_AT_byte_size"))));
        attrs.push_back(BitOffset(static_cast<uint16_t>(Number(die.Get("DW_AT_bit_offset")))));
        attrs.push_back(BitSize(Number(die.Get("DW_AT_bit_size"))));
      }
      // A member without this operation, as is usual in a union, is written without a location.
      int64_t offset = 0;
      if (Operation(die.Get("DW_AT_data_member_location"), "DW_OP_plus_uconst", &offset))
        attrs.push_back(Location(MemberOffset(static_cast<uint32_t>(offset))));
      Write(die, kD1TagMember, attrs, false);
    } else if (tag == "DW_TAG_enumeration_type") {
      const uint32_t size = Number(die.Get("DW_AT_byte_size"));
      attrs.push_back(ByteSize(size));
      // The enumerators become one element list inside the entry rather than child entries. A
      // value of -1 is stored as 0xFFFFFFFF.
      Bytes elements;
      for (const Die* e : die.children)
        elements.Raw(Element(static_cast<uint32_t>(std::stoll(e->Get("DW_AT_const_value"))),
                             e->Get("DW_AT_name"), size)
                         .data);
      attrs.push_back(ElementList(elements));
      Write(die, kD1TagEnumerationType, attrs, false);
    } else if (tag == "DW_TAG_array_type") {
      // One item per dimension in listed order, with the element type last. A dimension without an
      // upper bound is written as 0xFFFFFFFF, which is -1 as a signed bound.
      Bytes items;
      for (const Die* s : die.children)
        items.Raw(Dimension(s->Has("DW_AT_upper_bound") ? Number(s->Get("DW_AT_upper_bound"))
                                                        : 0xFFFFFFFF)
                      .data);
      // The element type as an FMT_ET item: the type attribute's code and value.
      if (typed) items.U8(kD1FmtEt).U16(type.code).Raw(type.value.data);
      Write(die, kD1TagArrayType, {SubscrData(items)}, false);
    } else if (tag == "DW_TAG_subroutine_type") {
      if (typed) attrs.push_back(type);
      Write(die, kD1TagSubroutineType, attrs, !die.children.empty());
      if (!die.children.empty()) {
        Children(die);
        Close();
      }
    } else if (tag == "DW_TAG_subprogram") {
      if (!die.Has("DW_AT_low_pc")) return;  // a declaration
      if (typed) attrs.push_back(type);
      attrs.push_back(LowPc(Number(die.Get("DW_AT_low_pc"))));
      attrs.push_back(HighPc(Number(die.Get("DW_AT_high_pc"))));
      Write(die, die.Has("DW_AT_external") ? kD1TagGlobalSubroutine : kD1TagSubroutine, attrs,
            true);
      // The entry was opened even if it has no children, so the Close that follows is always
      // matched.
      Children(die);
      Close();
    } else if (tag == "DW_TAG_formal_parameter" || tag == "DW_TAG_variable") {
      // A definition that refers to a declaration takes its name, type and external flag from
      // there, and its location from the definition itself.
      const Die* declaration =
          die.Has("DW_AT_specification") ? At(die.Get("DW_AT_specification")) : &die;
      if (!declaration) return;
      int64_t where = 0;
      const std::string location = die.Get("DW_AT_location");
      Attr place{};
      bool placed = true;
      bool global = false;
      if (Operation(location, "DW_OP_addr", &where)) {
        place = Location(AtAddress(static_cast<uint32_t>(where)));
        // Only an external variable at a fixed address is global; a static one gets the local
        // variable tag with the same kind of location.
        global = declaration->Has("DW_AT_external");
      } else if (Operation(location, "DW_OP_fbreg", &where)) {
        place = Location(FrameOffset(static_cast<int32_t>(where)));
      } else if (std::smatch m; std::regex_search(
                     location, m, std::regex(R"(\(DW_OP_breg(\d+) \(r\d+\): (-?\d+)\))"))) {
        // The second group is the offset and the first the register: "(DW_OP_breg5 (r5): -8)"
        // gives offset -8 from register 5.
        place = Location(FrameOffset(std::stoi(m[2].str()), Number(m[1].str())));
      } else if (tag == "DW_TAG_variable") {
        return;  // a declaration without a place
      } else {
        // A parameter without a place, as in a subroutine type, is still written, since leaving it
        // out would change the list of arguments.
        placed = false;
      }
      // A fresh list, because attrs was filled from the definition, which may lack the name and
      // type that its declaration holds.
      std::vector<Attr> own;
      if (declaration->Has("DW_AT_name")) own.push_back(Name(declaration->Get("DW_AT_name")));
      if (TypeAttr(*declaration, &type)) own.push_back(type);
      if (placed && !location.empty()) own.push_back(place);
      const uint16_t d1 = tag == "DW_TAG_formal_parameter" ? kD1TagFormalParameter
                          : global                         ? kD1TagGlobalVariable
                                                           : kD1TagLocalVariable;
      Write(die, d1, own, false);
    } else if (tag == "DW_TAG_lexical_block") {
      Write(die, kD1TagLexicalBlock,
            {LowPc(Number(die.Get("DW_AT_low_pc"))), HighPc(Number(die.Get("DW_AT_high_pc")))},
            true);
      Children(die);
      Close();
    }
    // Base types, pointers and qualifiers have no entries of their own; labels and unspecified
    // parameters say nothing the readers keep.
  }

  const DieTree& tree_;
  const std::map<uint32_t, uint32_t>& offsets_;
  const std::vector<uint32_t>& stmt_lists_;
  std::vector<uint32_t> open_;
};

// --- The comparison -----------------------------------------------------------------------

struct Reading {
  // Plain text, so a reading stays usable after the tables it came from are reset.
  std::string symbols, scopes, lines;
};

struct ElfSymbol {
  std::string name;
  uint32_t address;
};

// Stands in for the loader's file service. Only a file that cannot be opened fails; an empty one
// succeeds with no bytes.
bool ReadWholeFile(const char* name, std::vector<uint8_t>* bytes) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return false;
  bytes->assign(std::istreambuf_iterator<char>(file), {});
  return true;
}

class Dwarf2ComparisonTest : public Dwarf1Test, public ::testing::WithParamInterface<const char*> {
 protected:
  // Undoes the file reading hook set by the test. The call in mid-test names Dwarf1Test::TearDown
  // directly and so leaves the hook in place.
  void TearDown() override {
    ResetObjectFileServices();
    Dwarf1Test::TearDown();
  }
  Reading Take(const std::vector<ElfSymbol>& symbols) {
    Reading r;
    for (const ElfSymbol& s : symbols) {
      const std::string type = SymbolType(s.name.c_str());
      // Symbols without a type are left out of the text. The others follow the order of the given
      // list, so both readings must be given the same one.
      if (!type.empty() && type != "no symbol") r.symbols += s.name + ": " + type + "\n";
    }
    r.scopes = Normalised(Scopes());
    r.symbols = Normalised(r.symbols);
    r.lines = Lines();
    return r;
  }
};

TEST_P(Dwarf2ComparisonTest, TypesScopesAndLinesAreTheSame) {
  const std::string program = GetParam();
  // DWARF 2, as the fixture holds it: LS of the program (its symbols and debugging information).
  ObjectFiles.read_file = ReadWholeFile;
  LoaderCompilerKind = kToolChainAssembler;
  LoadVariant = kLoadNoDownload;
  // Cleared so that the range found afterwards comes from this load alone; the same is done before
  // the DWARF 1 read, which makes the two ranges comparable.
  CodeRangeStart = CodeRangeSize = 0;
  ASSERT_EQ(LoadElfFile((kPrograms + program + ".elf").c_str(), kReadSymbols), kLoadSuccess);
  // Makes sure that the loader really took its data from DWARF 2 with a line table, or the
  // comparison would prove nothing.
  ASSERT_EQ(ElfSections.dwarf_flags, kDwarf2Sections | kDwarfLineTable);
  ASSERT_EQ(SortSymbolsByAddress(), 0);
  // Names and addresses are copied out, because the tables are reset before the same symbols are
  // added again.
  std::vector<ElfSymbol> symbols;
  for (uint32_t i = 0; i < SymbolCount; ++i) {
    const SymbolRecord* s = SymbolByIndex(i);
    symbols.push_back({SymbolNameText(*s), s->address});
  }
  const Reading dwarf2 = Take(symbols);
  const uint32_t dwarf2_range[2] = {CodeRangeStart, CodeRangeSize};

  // The same facts in DWARF 1.
  const DieTree tree = ParseDies(kPrograms + "gdb/" + program + ".readelf-wi.txt");
  const LineRows rows = ParseLineRows(kPrograms + "gdb/" + program + ".readelf-wl.txt");
  ASSERT_FALSE(tree.units.empty());
  // Rows and units are paired by index below, so their numbers have to agree.
  ASSERT_EQ(rows.size(), tree.units.size());
  LineBuilder lines;
  std::vector<uint32_t> stmt_lists;
  for (size_t i = 0; i < tree.units.size(); ++i) {
    const uint32_t base = Number(tree.units[i]->Get("DW_AT_low_pc"));
    std::vector<LineEntry> entries;
    for (const LineEntry& row : rows[i])
      if (row.line != 0) entries.push_back({row.line, row.address - base});
    stmt_lists.push_back(lines.Unit(base, entries));
  }
  // First with no offsets known, then with the offsets the first build gave.
  std::map<uint32_t, uint32_t> none;
  Translator first(tree, none, stmt_lists);
  first.Build();
  Translator second(tree, first.written, stmt_lists);
  const std::vector<uint8_t> debug = second.Build();
  // Equal maps show that filling in the references moved no entry. If one had moved, the second
  // build would hold references to its old place.
  ASSERT_EQ(second.written, first.written);

  // The same symbols, then the DWARF 1 reader.
  Dwarf1Test::TearDown();
  Dwarf1Test::SetUp();
  for (const ElfSymbol& s : symbols) Symbol(s.name.c_str(), s.address);
  CodeRangeStart = CodeRangeSize = 0;
  ASSERT_EQ(ReadDwarf1(debug, lines.bytes.data), kLoadSuccess);
  const Reading dwarf1 = Take(symbols);

  // The comparison sees the whole program.
  EXPECT_GT(dwarf2.symbols.size(), 200u);
  // Without such lower limits, two empty readings would compare equal and the test would pass.
  EXPECT_GT(std::count(dwarf2.scopes.begin(), dwarf2.scopes.end(), '\n'), 20);
  EXPECT_NE(dwarf2.lines.find('@'), std::string::npos);
  EXPECT_EQ(dwarf1.symbols, dwarf2.symbols);
  EXPECT_EQ(dwarf1.scopes, dwarf2.scopes);
  EXPECT_EQ(dwarf1.lines, dwarf2.lines);
  EXPECT_EQ(CodeRangeStart, dwarf2_range[0]);
  EXPECT_EQ(CodeRangeSize, dwarf2_range[1]);
}

// Each name selects three fixtures, the .elf file and the two readelf listings under gdb, so a new
// program needs all of them.
INSTANTIATE_TEST_SUITE_P(Fixtures, Dwarf2ComparisonTest, ::testing::Values("types_O0", "calls_O0"));

}  // namespace
}  // namespace dwarf1test
