// Cross-check of the disassembler against GNU objdump (v850-elf, -m v850e) on every first
// halfword with a spread of second halfwords, from the committed reference data that
// tools/disasm_golden/gen_disasm_golden.py builds. Both texts are compared in the generator's
// canonical form (case, separators, radix, register aliases, condition spellings and register
// lists normalised). Where the debugger deliberately prints differently, the case must be
// explained by a row of KnownDifferences, which says what the debugger prints instead.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/symbol_services.h"
#include "target/disasm/disasm_services.h"
#include "target/disasm/disassembler.h"
#include "target/disasm/opcode_table.h"

namespace {

// Each reference case is a few halfwords plus the expected text. Disassemble puts the halfwords
// into the global InstructionWords and runs the debugger's disassembler on them, then Canonical
// rewrites the printed text so that it can be compared as a plain string. A mismatch in text or
// length is then tried against the rows of kKnownDifferences, in table order. The disassembler
// also depends on the globals that SetUp assigns, so the fixture must run first. This address is
// used both to disassemble and to turn absolute branch targets back into distances, so the two
// uses must agree.
constexpr uint32_t kAddress = 0x00100000;

struct Words {
  uint16_t hw[4];
  int count;  // halfwords objdump consumed (the ones listed in the reference)
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An optional minus sign needs at least one digit after it, so "-" and the empty string give
// false. "-1A" passes, while "1a" does not.
bool IsHexNumber(const std::string& token) {
  size_t i = token[0] == '-' ? 1 : 0;
  if (i >= token.size()) return false;
  for (; i < token.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(token[i]);
    if (!std::isxdigit(c) || std::islower(c)) return false;  // the debugger's hex is upper case
  }
  return true;
}

int32_t HexValue(const std::string& token) {
  bool negative = token[0] == '-';
  // The magnitude is negated as unsigned, which wraps instead of overflowing: "-8" becomes
  // FFFFFFF8 and then -8. Without a sign, "FFFFFFFF" gives -1. The token must hold a hex number,
  // because std::stoul throws when it finds no digits.
  uint32_t magnitude =
      static_cast<uint32_t>(std::stoul(token.substr(negative ? 1 : 0), nullptr, 16));
  return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

// Condition suffixes as the debugger may spell them ("" is code 5, always).
int ConditionCode(const std::string& suffix) {
  static const std::map<std::string, int> codes = {
      {"V", 0},   {"L", 1},  {"C", 1},  {"E", 2},   {"Z", 2},   {"NH", 3}, {"N", 4},
      {"", 5},    {"LT", 6}, {"LE", 7}, {"NV", 8},  {"NL", 9},  {"NC", 9}, {"NE", 10},
      {"NZ", 10}, {"H", 11}, {"P", 12}, {"SA", 13}, {"GE", 14}, {"GT", 15}};
  auto it = codes.find(suffix);
  // -1 marks text that is no condition suffix. Code 5 cannot serve for that, since the empty
  // suffix is a real entry.
  return it == codes.end() ? -1 : it->second;
}

// Synonyms share a code, so BZ and BE both give 2. Anything else, JR and JARL included, gives -1,
// which Canonical uses to tell conditional branches from other mnemonics.
int BranchCode(const std::string& mnemonic) {
  static const std::map<std::string, int> codes = {
      {"BV", 0},   {"BC", 1},  {"BL", 1},  {"BZ", 2},   {"BE", 2},   {"BNH", 3}, {"BN", 4},
      {"BR", 5},   {"BLT", 6}, {"BLE", 7}, {"BNV", 8},  {"BNC", 9},  {"BNL", 9}, {"BNZ", 10},
      {"BNE", 10}, {"BH", 11}, {"BP", 12}, {"BSA", 13}, {"BGE", 14}, {"BGT", 15}};
  auto it = codes.find(mnemonic);
  return it == codes.end() ? -1 : it->second;
}

std::string CanonicalOperand(const std::string& token) {
  size_t bracket = token.find('[');
  if (bracket != std::string::npos) {
    std::string disp = token.substr(0, bracket);
    // Only the displacement changes radix: "1A[r5]" becomes "26[r5]". An empty displacement stays
    // empty, and the bracketed part is copied unchanged.
    return (disp.empty() ? "" : std::to_string(HexValue(disp))) + token.substr(bracket);
  }
  // The number test comes before lowering, since it accepts upper-case digits only. "1A" gives
  // "26", and a register name falls through to Lower.
  if (!token.empty() && IsHexNumber(token)) return std::to_string(HexValue(token));
  return Lower(token);
}

// The debugger's text in the reference's canonical form.
std::string Canonical(const std::string& text, uint32_t address) {
  if (text == "????") return text;
  size_t tab = text.find('\t');
  std::string mnemonic = text.substr(0, tab);
  std::vector<std::string> ops;
  if (tab != std::string::npos) {
    std::stringstream rest(text.substr(tab + 1));
    std::string token;
    while (std::getline(rest, token, ',')) ops.push_back(token);
    // std::getline yields no last field after a trailing comma, so the empty operand is added by
    // hand. The LDSR row relies on this: its expected text ends in the comma. A leading empty
    // operand, as in the STSR row, needs no such help.
    if (text.back() == ',') ops.push_back("");
  }
  bool address_operand = false;
  std::string name = Lower(mnemonic);
  if (BranchCode(mnemonic) >= 0) {
    name = "b/" + std::to_string(BranchCode(mnemonic));
    address_operand = true;
  } else if (mnemonic == "JR" || mnemonic == "JARL") {
    address_operand = true;
  } else {
    for (const char* base : {"SETF", "SASF", "CMOV"}) {
      // All three bases have four letters, so substr(4) is the condition suffix: "SETFNH" becomes
      // "setf/3". A bare "CMOV" has an empty suffix and becomes "cmov/5".
      if (mnemonic.rfind(base, 0) == 0 && ConditionCode(mnemonic.substr(4)) >= 0) {
        name = Lower(base) + "/" + std::to_string(ConditionCode(mnemonic.substr(4)));
      }
    }
  }
  std::string out = name;
  for (size_t i = 0; i < ops.size(); ++i) {
    out += i == 0 ? " " : ",";
    if (i == 0 && address_operand) {
      // The target becomes a signed distance from the instruction. At 00100000, a target of
      // 00100010 gives "@16" and 000FFFFE gives "@-2". Only the first operand is treated this way;
      // the register after it in JARL goes through CanonicalOperand.
      out += "@" + std::to_string(
                       static_cast<int32_t>(static_cast<uint32_t>(HexValue(ops[0])) - address));
    } else {
      out += CanonicalOperand(ops[i]);
    }
  }
  return out;
}

std::string Disassemble(const Words& words, uint16_t filler, int* length) {
  InstructionWords = {};
  uint16_t* slots[4] = {&InstructionWords.hw1, &InstructionWords.hw2, &InstructionWords.hw3,
                        &InstructionWords.hw4};
  // Slots beyond the instruction's own halfwords get the filler, so a decoder that lets them
  // influence the result shows up as a mismatch for one of the two fillers.
  for (int i = 0; i < 4; ++i) *slots[i] = i < words.count ? words.hw[i] : filler;
  char text[kDisassemblyTextSize];
  *length = DisassembleInstruction(kAddress, text, sizeof text);
  return text;
}

std::string WordsText(const Words& w) {
  char buffer[32];
  std::string s;
  for (int i = 0; i < w.count; ++i) {
    std::snprintf(buffer, sizeof buffer, "%s%04x", i ? " " : "", w.hw[i]);
    s += buffer;
  }
  return s;
}

struct ReferenceLine {
  Words words;
  std::string text;
};

std::vector<ReferenceLine> LoadReference() {
  // The live check (label "toolchain") points the test at a freshly generated reference.
  const char* path = std::getenv("VANTREL_DISASM_REFERENCE");
  // A file that cannot be opened raises no error here. The result is simply empty, and the test's
  // size check reports it.
  std::ifstream in(path ? path : VANTREL_SOURCE_DIR "/tests/fixtures/disasm/objdump_v850e.txt");
  std::vector<ReferenceLine> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    // A line holds hex halfwords, a tab and the canonical text, for example "0780 0006", tab, "jr
    // @6". The count starts at zero and grows as halfwords are read.
    ReferenceLine entry{{{0, 0, 0, 0}, 0}, line.substr(tab + 1)};
    std::stringstream halfwords(line.substr(0, tab));
    std::string hex;
    // The count check keeps writes inside the four elements of hw.
    while (halfwords >> hex && entry.words.count < 4) {
      entry.words.hw[entry.words.count++] = static_cast<uint16_t>(std::stoul(hex, nullptr, 16));
    }
    lines.push_back(entry);
  }
  return lines;
}

// The attribute lets the compiler check arguments against the format string. It sits on a separate
// declaration because GCC does not accept it in this position on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

int Reg1(const Words& w) { return w.hw[0] & 0x1F; }
int Reg2(const Words& w) { return w.hw[0] >> 11; }
int Signed16(uint16_t v) { return static_cast<int16_t>(v); }
// Bits 10-5 must all be set. The count test means rows using this helper look at hw[1] only when
// the reference lists a second halfword.
bool Extended(const Words& w) { return (w.hw[0] & 0x07E0) == 0x07E0 && w.count >= 2; }
bool NamedSystemRegister(int n) { return n <= 5 || (n >= 16 && n <= 21); }

// Encodings the debugger deliberately prints differently from objdump: what it prints instead
// (canonical form) and its length in halfwords.
struct KnownDifference {
  const char* why;
  // The objdump text is passed as well because the last row recognises its cases by mnemonic
  // instead of by encoding.
  bool (*applies)(const Words& w, const std::string& objdump);
  std::string (*ours)(const Words& w);
  int length;
};

const KnownDifference kKnownDifferences[] = {
    {"MOV reg1,r0 is reserved (objdump: invalid; 0001 breakpoint): shown by the MOV row",
     [](const Words& w, const std::string&) {
       // Zero is excluded, so only reg1 values 1 to 31 match: 0001 is expected as "mov r1,r0".
       return w.count == 1 && (w.hw[0] & 0xFFE0) == 0 && w.hw[0] != 0;
     },
     [](const Words& w) { return Format("mov r%d,r0", Reg1(w)); }, 1},
    {"0040 is SWITCH r0 with the V850E rows (objdump: invalid)",
     [](const Words& w, const std::string&) { return w.count == 1 && w.hw[0] == 0x0040; },
     [](const Words&) { return std::string("switch r0"); }, 1},
    {"DIVH r0,reg2 is reserved (objdump: invalid): shown by the DIVH row",
     [](const Words& w, const std::string&) {
       // A reg2 of zero would be 0040 itself, which belongs to the SWITCH row above.
       return w.count == 1 && (w.hw[0] & 0x07FF) == 0x0040 && Reg2(w) != 0;
     },
     [](const Words& w) { return Format("divh r0,r%d", Reg2(w)); }, 1},
    {"MULH imm5,r0 is reserved (objdump: invalid): shown by the MULH row",
     [](const Words& w, const std::string&) {
       // The low five bits are the immediate. XOR with 0x10 and subtracting 0x10 sign-extends
       // them: 0x1F gives 0x0F - 0x10 = -1, and 0x0F gives 0x1F - 0x10 = 15.
       return w.count == 1 && (w.hw[0] & 0xFFE0) == 0x02E0;
     },
     [](const Words& w) { return Format("mulh %d,r0", (Reg1(w) ^ 0x10) - 0x10); }, 1},
    {"MULHI imm16,reg1,r0 is reserved (objdump: invalid): shown by the MULHI row",
     [](const Words& w, const std::string&) {
       return w.count >= 2 && (w.hw[0] & 0xFFE0) == 0x06E0;
     },
     [](const Words& w) { return Format("mulhi %d,r%d,r0", w.hw[1], Reg1(w)); }, 2},
    {"MULHI shows its immediate as the unsigned 16-bit field (objdump: signed)",
     [](const Words& w, const std::string&) {
       // The two readings differ only when bit 15 is set: FFFF is 65535 here and -1 in objdump.
       // Below 8000 the texts agree and need no row.
       return w.count == 2 && (w.hw[0] & 0x07E0) == 0x06E0 && Reg2(w) != 0 && (w.hw[1] & 0x8000);
     },
     [](const Words& w) { return Format("mulhi %d,r%d,r%d", w.hw[1], Reg1(w), Reg2(w)); }, 2},
    {"MOVHI shows its immediate as the unsigned upper half (objdump: signed)",
     [](const Words& w, const std::string&) {
       return w.count == 2 && (w.hw[0] & 0x07E0) == 0x0640 && Reg2(w) != 0 && (w.hw[1] & 0x8000);
     },
     [](const Words& w) { return Format("movhi %d,r%d,r%d", w.hw[1], Reg1(w), Reg2(w)); }, 2},
    {"SETF and SASF with hw1 bit 4 set are reserved (objdump: invalid): condition bits 3-0",
     [](const Words& w, const std::string&) {
       return Extended(w) && (w.hw[0] & 0x10) && (w.hw[1] == 0x0000 || w.hw[1] == 0x0200);
     },
     [](const Words& w) {
       // Bit 4 is dropped from the condition: 0FF2 0000 gives "setf/2 r1".
       return Format("%s/%d r%d", w.hw[1] ? "sasf" : "setf", w.hw[0] & 0xF, Reg2(w));
     },
     2},
    {"LD.BU into r0 outside the PREPARE forms is reserved (objdump: invalid)",
     [](const Words& w, const std::string&) {
       return w.count == 2 && (w.hw[0] & 0xFFC0) == 0x0780 && (w.hw[1] & 1);
     },
     [](const Words& w) {
       // Bit 0 of the second halfword is part of the encoding, so the displacement's lowest bit
       // comes from bit 5 of the first. For 07A3 FFFF, -1 is cleared to -2, then bit 5 makes it
       // -1, giving "-1[r3]".
       int disp = (Signed16(w.hw[1]) & ~1) | ((w.hw[0] >> 5) & 1);
       return Format("ld.bu %d[r%d],r0", disp, Reg1(w));
     },
     2},
    {"LD.HU into r0 is reserved (objdump: invalid)",
     [](const Words& w, const std::string&) {
       return w.count == 2 && (w.hw[0] & 0xFFE0) == 0x07E0 && (w.hw[1] & 1);
     },
     [](const Words& w) { return Format("ld.hu %d[r%d],r0", Signed16(w.hw[1]) & ~1, Reg1(w)); }, 2},
    {"Register forms of SET1, NOT1, CLR1 and TST1 show the register of hw1 bits 4-0 first",
     [](const Words& w, const std::string&) { return Extended(w) && (w.hw[1] & 0xFFF9) == 0x00E0; },
     [](const Words& w) {
       // Bits 2-1 of the second halfword pick the name, so the order matters: 00E4 gives index 2,
       // "clr1".
       static const char* const names[] = {"set1", "not1", "clr1", "tst1"};
       return Format("%s r%d,[r%d]", names[(w.hw[1] >> 1) & 3], Reg1(w), Reg2(w));
     },
     2},
    {"LDSR of a system register without a name shows nothing after the comma",
     [](const Words& w, const std::string&) {
       // For LDSR the system register number is in the reg2 field, for STSR in reg1. 37E5 0020
       // names system register 6, outside 0-5 and 16-21, so "ldsr r5," is expected.
       return Extended(w) && w.hw[1] == 0x0020 && !NamedSystemRegister(Reg2(w));
     },
     [](const Words& w) { return Format("ldsr r%d,", Reg1(w)); }, 2},
    {"STSR of a system register without a name shows nothing before the comma",
     [](const Words& w, const std::string&) {
       return Extended(w) && w.hw[1] == 0x0040 && !NamedSystemRegister(Reg1(w));
     },
     [](const Words& w) { return Format("stsr ,r%d", Reg2(w)); }, 2},
    {"LDSR and STSR need hw2 bits 15-11 clear (objdump ignores them)",
     [](const Words& w, const std::string&) {
       return Extended(w) && ((w.hw[1] & 0x07FF) == 0x0020 || (w.hw[1] & 0x07FF) == 0x0040) &&
              (w.hw[1] & 0xF800);
     },
     [](const Words&) { return std::string("????"); }, 1},
    {"V850E2 divides, which objdump decodes under -m v850e, are not V850E instructions",
     [](const Words& w, const std::string& objdump) {
       for (const char* name :
            {"divhn ", "divhun ", "divn ", "divun ", "sdivhn ", "sdivhun ", "sdivn ", "sdivun "}) {
         if (objdump.rfind(name, 0) == 0) return Extended(w);
       }
       return false;
     },
     [](const Words&) { return std::string("????"); }, 1},
};

class ObjdumpReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are globals, so they are set before each test instead of relying on what an earlier
    // one left.
    CpuFeatures = kCpuFeatureV850e;
    DisasmServices = {};
    Symbols = kNoSymbols;
  }
};

// Every reference case either agrees with objdump (same canonical text; same length, or
// "????" with length 1 where objdump skipped invalid data) or is explained by exactly the text
// and length a KnownDifferences row gives. The halfwords after the instruction must not matter.
TEST_F(ObjdumpReferenceTest, AgreesWithObjdumpExceptForTheKnownDifferences) {
  std::vector<ReferenceLine> reference = LoadReference();
  ASSERT_GT(reference.size(), 100000u) << "reference data missing or truncated";
  constexpr int kRows = sizeof kKnownDifferences / sizeof kKnownDifferences[0];
  int explained[kRows] = {};
  int agreed = 0;
  int failures = 0;
  for (const ReferenceLine& entry : reference) {
    for (uint16_t filler : {uint16_t{0x0000}, uint16_t{0xFFFF}}) {
      int length = 0;
      std::string raw = Disassemble(entry.words, filler, &length);
      std::string ours = Canonical(raw, kAddress);
      if (ours == entry.text && (ours == "????" ? length == 1 : length == entry.words.count)) {
        ++agreed;
        continue;
      }
      bool known = false;
      for (int i = 0; i < kRows && !known; ++i) {
        const KnownDifference& row = kKnownDifferences[i];
        // Text and length must both match. The first matching row takes the credit and ends the
        // search, so a row wholly covered by earlier ones would stay at zero and fail the final
        // check.
        if (row.applies(entry.words, entry.text) && row.ours(entry.words) == ours &&
            row.length == length) {
          ++explained[i];
          known = true;
        }
      }
      // Only the first 50 mismatches are printed, but the counter keeps rising, so the check after
      // the loop reports the full total.
      if (!known && failures++ < 50) {
        ADD_FAILURE() << WordsText(entry.words) << " (then " << std::hex << filler << std::dec
                      << "): objdump \"" << entry.text << "\", ours \"" << raw << "\" -> \"" << ours
                      << "\", length " << length;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  // Each case runs once per filler, so more than 100000 cases give more than 200000 comparisons.
  EXPECT_GT(agreed, 200000);
  for (int i = 0; i < kRows; ++i) {
    // A row that explains nothing fails the test, so a row must be removed once the difference it
    // describes is gone.
    EXPECT_GT(explained[i], 0) << "no reference case shows: " << kKnownDifferences[i].why;
  }
}

}  // namespace
