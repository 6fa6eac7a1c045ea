// Row matching, format decoders and operand text of the V850E disassembler.
#include "target/disasm/disassembler.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/messages.h"
#include "target/disasm/disasm_services.h"
#include "target/disasm/disasm_text.h"

InstructionWordsType InstructionWords = {};
uint32_t DisassemblyAddress = 0;
int32_t OperandValues[kOperandValueCount] = {};
uint16_t AddressOperandFlag = 0;
uint16_t CalltFlag = 0;
char MnemonicBuffer[kMnemonicBufferSize] = {};
const char* CurrentMnemonic = "";
uint16_t CurrentTemplateNumber = 0;
const OpcodeRow* CurrentOpcodeRow = nullptr;

namespace {

// Set by a format decoder when the row's code is another instruction's (the search goes on).
bool RowRejected = false;

// The rows of the search (the V850E table, then the base table) that can match a first
// halfword with a given opcode field, hw1 bits 10-5, in search order. Every row constrains
// those bits through its first mask, so the search skips the rows that cannot match without
// changing which row matches first. The extended forms (field 0x3F) share one opcode field and
// tell themselves apart by hw2 bits 10-5: their rows are kept by that field of hw2 as well,
// each row under every value its second mask and value allow (a row without a second mask
// under all of them). For the other fields with long buckets the search starts at the first row
// whose whole first mask matches hw1, found once per first halfword when its field is first
// decoded.
// A candidate carries the row's fields the search and the decoder read, so that the search
// does not wait on a load through the row pointer.
struct RowCandidate {
  uint16_t first_mask;
  uint16_t first_value;  // already masked
  uint16_t second_mask;
  uint16_t second_value;
  uint16_t decoder;
  uint16_t operand_template;
  const OpcodeRow* row;
};
constexpr uint16_t kOpcodeField = 0x07E0;
constexpr uint16_t kExtendedField = 0x3F;
// Buckets of at most this many rows are searched from their first row; longer ones (the
// conditional branches and the load and store fields) start at the position table's row.
constexpr int kScannedBucketRows = 4;
// Buckets 0-62 by the opcode field of hw1, 63 + n for the extended forms whose hw2 has n in
// bits 10-5.
constexpr int kBucketCount = kExtendedField + 64;
struct RowBucket {
  const RowCandidate* rows;
  int count;
};
struct RowIndexTable {
  // [0] with the V850E rows, [1] the base table alone.
  RowBucket buckets[2][kBucketCount];
  std::vector<RowCandidate> pool;
  // For hw1 outside the extended field: the bucket position of the first row whose first mask
  // matches it (the bucket's count when none does), filled field by field on first use.
  uint8_t first[2][0x10000];
  bool first_ready[2][kExtendedField];
};

bool RowAllowsField(uint16_t field, uint16_t value, uint16_t mask) {
  return ((static_cast<uint16_t>(field << 5) ^ value) & mask & kOpcodeField) == 0;
}

RowIndexTable& RowIndex() {
  static RowIndexTable* index = [] {
    static RowIndexTable table = {};
    std::vector<std::pair<int, int>> spans;  // pool start and count of each bucket
    for (int mode = 0; mode < 2; ++mode) {
      for (uint16_t key = 0; key < kBucketCount; ++key) {
        const uint16_t field = key < kExtendedField ? key : kExtendedField;
        const int begin = static_cast<int>(table.pool.size());
        for (int t = mode; t < 2; ++t) {
          for (const OpcodeRow* row = OpcodeTable[t]; row->first_mask != 0; ++row) {
            if (!RowAllowsField(field, row->first_value, row->first_mask)) continue;
            // A row whose hw2 test rejects this hw2 field can never match here.
            if (key >= kExtendedField && row->second_mask &&
                !RowAllowsField(static_cast<uint16_t>(key - kExtendedField), row->second_value,
                                row->second_mask)) {
              continue;
            }
            table.pool.push_back({row->first_mask,
                                  static_cast<uint16_t>(row->first_value & row->first_mask),
                                  row->second_mask, row->second_value, row->decoder,
                                  row->operand_template, row});
          }
        }
        spans.emplace_back(begin, static_cast<int>(table.pool.size()) - begin);
      }
    }
    for (int mode = 0, i = 0; mode < 2; ++mode) {
      for (int key = 0; key < kBucketCount; ++key, ++i) {
        table.buckets[mode][key] = {table.pool.data() + spans[i].first, spans[i].second};
      }
    }
    return &table;
  }();
  return *index;
}

// Fills the first-row positions of every hw1 with opcode field `field`.
void PrepareFirstRows(RowIndexTable& index, int mode, uint16_t field) {
  const RowBucket& bucket = index.buckets[mode][field];
  static_assert(kV850eRowCount + kBaseRowCount < 0x100);
  for (uint32_t other = 0; other < 0x10000 >> 6; ++other) {
    // The bits outside the field: 15-11 and 4-0.
    const uint16_t hw1 = static_cast<uint16_t>((other >> 5) << 11 | field << 5 | (other & 0x1F));
    int i = 0;
    while (i < bucket.count && (hw1 & bucket.rows[i].first_mask) != bucket.rows[i].first_value) {
      ++i;
    }
    index.first[mode][hw1] = static_cast<uint8_t>(i);
  }
  index.first_ready[mode][field] = true;
}

// The register fields: reg1 = hw1 bits 4-0, reg2 = hw1 bits 15-11, reg3 = hw2 bits 15-11.
int32_t Reg1() { return InstructionWords.hw1 & 0x1F; }
int32_t Reg2() { return InstructionWords.hw1 >> 11; }
int32_t Reg3() { return InstructionWords.hw2 >> 11; }

int32_t SignExtend16(uint32_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int32_t SignExtendBits(uint32_t value, int bits) {
  uint32_t sign = 1u << (bits - 1);
  uint32_t field = value & ((sign << 1) - 1);
  return static_cast<int32_t>(field ^ sign) - static_cast<int32_t>(sign);
}

// Counts the instruction as two halfwords or more when its row's second value is 0.
void MarkTwoHalfwords() { InstructionWords.second_state = 0xFFFF; }

// The PREPARE/DISPOSE register list: hw2 bits 15-5 as bits 10-0, hw1 bit 0 as bit 11.
int32_t RegisterList() {
  return ((InstructionWords.hw2 >> 5) & 0x7FF) | ((InstructionWords.hw1 & 1) << 11);
}

// Replaces the fourth character of the current mnemonic with "W" (LD.H -> LD.W).
void UseWordMnemonic() {
  std::strncpy(MnemonicBuffer, CurrentMnemonic, kMnemonicBufferSize - 1);
  MnemonicBuffer[kMnemonicBufferSize - 1] = '\0';
  MnemonicBuffer[3] = 'W';
  CurrentMnemonic = MnemonicBuffer;
}

void DecodeLoad() {  // decoder 11
  OperandValues[0] = SignExtend16(InstructionWords.hw2);
  OperandValues[1] = Reg1();
  OperandValues[2] = Reg2();
  // LD.BU keeps displacement bit 0 in hw1 bit 5: the even half of the row has it clear.
  if ((InstructionWords.hw1 & 0x07E0) == 0x0780) OperandValues[0] &= ~1;
}

void DecodeStore() {  // decoder 12
  OperandValues[0] = Reg2();
  OperandValues[1] = SignExtend16(InstructionWords.hw2);
  OperandValues[2] = Reg1();
}

void DecodeShortLoad() {  // decoder 18
  const uint16_t hw1 = InstructionWords.hw1;
  OperandValues[0] = hw1 & 0x7F;
  OperandValues[1] = 30;
  OperandValues[2] = Reg2();
  if ((hw1 & 0x07E0) == 0x0060) {  // SLD.BU, SLD.HU
    OperandValues[0] = hw1 & 0x0F;
    // With reg2 = 0 these codes are JMP [reg1] (SLD.B, SLD.H and SLD.W into r0 are loads).
    if (Reg2() == 0) RowRejected = true;
  }
}

void DecodeShortStore() {  // decoder 19
  OperandValues[0] = Reg2();
  OperandValues[1] = InstructionWords.hw1 & 0x7F;
  OperandValues[2] = 30;
}

void DecodeThreeRegisters() {  // decoder 29
  OperandValues[0] = Reg1();
  OperandValues[1] = Reg2();
  OperandValues[2] = Reg3();
  MarkTwoHalfwords();
}

void DecodeImmediate() {  // decoder 9
  const InstructionWordsType& w = InstructionWords;
  if ((CpuFeatures & kCpuFeatureV850e) && (w.hw1 & 0xFFE0) == 0x0620) {
    // MOVEA with reg2 = 0 is the V850E MOV with a 32-bit immediate in hw2 (low) and hw3.
    CurrentMnemonic = "MOV";
    CurrentTemplateNumber = 5;
    OperandValues[0] = static_cast<int32_t>((static_cast<uint32_t>(w.hw3) << 16) | w.hw2);
    OperandValues[1] = Reg1();
    InstructionWords.extra_count = 1;
    return;
  }
  // ADDI, MOVEA and SATSUBI show a signed immediate; ORI, ANDI, XORI, MOVHI and MULHI the
  // 16-bit field as it stands.
  OperandValues[0] = w.hw2;
  if ((w.hw1 & 0x07C0) == 0x0600 || (w.hw1 & 0x07E0) == 0x0660) {
    OperandValues[0] = SignExtend16(w.hw2);
  }
  OperandValues[1] = Reg1();
  OperandValues[2] = Reg2();
}

void DecodeJump() {  // decoders 10 and 15
  const InstructionWordsType& w = InstructionWords;
  uint32_t high = static_cast<uint32_t>(SignExtendBits(w.hw1, 6));
  OperandValues[0] = static_cast<int32_t>((DisassemblyAddress + (high << 16) + w.hw2) & ~1u);
  OperandValues[1] = Reg2();
  AddressOperandFlag = 1;
}

void DecodePrepare() {  // decoder 31
  const InstructionWordsType& w = InstructionWords;
  OperandValues[0] = RegisterList();
  OperandValues[1] = (w.hw1 >> 1) & 0x1F;
  switch (w.hw2 & 0x1F) {
    case 3:  // sp, printed as r3
      OperandValues[2] = 3;
      break;
    case 11:  // imm16, sign-extended
      OperandValues[2] = SignExtend16(w.hw3);
      InstructionWords.extra_count = 1;
      break;
    case 19:  // imm16, shifted into the high half
      OperandValues[2] = static_cast<int32_t>(static_cast<uint32_t>(w.hw3) << 16);
      InstructionWords.extra_count = 1;
      break;
    case 27:  // imm32, low half first
      OperandValues[2] = static_cast<int32_t>((static_cast<uint32_t>(w.hw4) << 16) | w.hw3);
      InstructionWords.extra_count = 2;
      break;
    default: break;
  }
  MarkTwoHalfwords();
}

void RunDecoder(uint16_t decoder) {
  const InstructionWordsType& w = InstructionWords;
  int32_t* op = OperandValues;
  switch (decoder) {
    case 1:  // no operands
      break;
    case 2:   // reg1, reg2
    case 3:   // JMP
    case 5:   // TRAP vector
    case 7:   // LDSR, STSR
    case 22:  // shifts by an unsigned imm5
      op[0] = Reg1();
      op[1] = Reg2();
      break;
    case 4:  // signed imm5, reg2
      op[0] = SignExtend5(static_cast<uint32_t>(Reg1()));
      op[1] = Reg2();
      break;
    case 6:
      op[0] = Reg2();
      op[1] = Reg1();
      break;
    case 8: {  // conditional branch, 9-bit displacement
      uint32_t field = ((w.hw1 >> 11) << 4) | ((w.hw1 >> 3) & 0x0E);
      op[0] = static_cast<int32_t>((DisassemblyAddress + SignExtendBits(field, 9)) & ~1u);
      AddressOperandFlag = 1;
      break;
    }
    case 9: DecodeImmediate(); break;
    case 10:
    case 15: DecodeJump(); break;
    case 11: DecodeLoad(); break;
    case 12: DecodeStore(); break;
    case 13:  // bit number, disp16[reg1]
      DecodeStore();
      op[0] &= 7;
      break;
    case 14:  // SETF, SASF
      if (w.hw2 != 0x0000 && w.hw2 != 0x0200) {
        RowRejected = true;
        break;
      }
      op[0] = Reg2();
      AppendConditionName(w.hw1 & 0x0F);
      MarkTwoHalfwords();
      break;
    case 16:  // LD.H, LD.W, LD.HU
      DecodeLoad();
      if (w.hw2 & 1) {
        op[0] &= ~1;
        if (std::strcmp(CurrentMnemonic, "LD.H") == 0) UseWordMnemonic();
      }
      break;
    case 17:  // ST.H, ST.W
      DecodeStore();
      if (w.hw2 & 1) {
        op[1] &= ~1;
        if (std::strcmp(CurrentMnemonic, "ST.H") == 0) UseWordMnemonic();
      }
      break;
    case 18: DecodeShortLoad(); break;
    case 19: DecodeShortStore(); break;
    case 20:  // SLD.H, SLD.W, SLD.HU
      DecodeShortLoad();
      op[0] *= 2;
      break;
    case 21:  // SST.H, SST.W
      DecodeShortStore();
      if (w.hw1 & 0x0100) op[1] &= 0x7E;
      op[1] *= 2;
      break;
    case 23:  // CALLT imm6
      op[0] = w.hw1 & 0x3F;
      CalltFlag = 1;
      break;
    case 24:  // DISPOSE imm5, list [, reg1]
      op[0] = (w.hw1 >> 1) & 0x1F;
      op[1] = RegisterList();
      op[2] = w.hw2 & 0x1F;
      if (op[2] != 0) CurrentTemplateNumber = 13;
      MarkTwoHalfwords();
      break;
    case 25: op[0] = Reg1(); break;
    case 26:  // BSW, BSH, HSW reg2, reg3
      op[0] = Reg2();
      op[1] = Reg3();
      MarkTwoHalfwords();
      break;
    case 27:  // CMOV cond, reg1, reg2, reg3
    case 28:  // CMOV cond, imm5, reg2, reg3
      AppendConditionName((w.hw2 >> 1) & 0x0F);
      DecodeThreeRegisters();
      if (decoder == 28) op[0] = SignExtend5(static_cast<uint32_t>(op[0]));
      break;
    case 29: DecodeThreeRegisters(); break;
    case 30: {  // MUL, MULU imm9, reg2, reg3: low 5 bits in reg1, high 4 in hw2 bits 5-2
      DecodeThreeRegisters();
      uint32_t imm9 = static_cast<uint32_t>(op[0]) | (((w.hw2 >> 2) & 0x0F) << 5);
      // hw2 bit 1 selects MULU, whose immediate is unsigned (0 to 511).
      op[0] = (w.hw2 & 0x0002) ? static_cast<int32_t>(imm9) : SignExtendBits(imm9, 9);
      break;
    }
    case 31: DecodePrepare(); break;
    default: break;
  }
}

// Appends the value of a 0x60 operand, with the CALLT table look-up and the address label.
void AppendSignedValue(TextCursor& out, int32_t value) {
  if (value < 0 && !AddressOperandFlag) {
    CursorAppendChar(out, '-');
    FormatHexValue(0u - static_cast<uint32_t>(value), out);
  } else {
    FormatHexValue(static_cast<uint32_t>(value), out);
  }
  uint32_t address = static_cast<uint32_t>(value);
  if (CalltFlag && !DisasmTargetRuns() && DisasmServices.register_value &&
      DisasmServices.read_target_half) {
    if (DisasmServices.begin_target_read) DisasmServices.begin_target_read();
    uint32_t ctbp = DisasmServices.register_value(kRegisterSlotCtbp);
    // A failed table read shows no target.
    uint16_t entry = 0;
    bool read = DisasmReadHalf(ctbp + 2 * static_cast<uint32_t>(value), &entry);
    if (read && !DisasmReadFailed()) {
      address = ctbp + entry;
      CursorAppend(out, " ; ");
      FormatHexValue(address, out);
      AddressOperandFlag = 1;
    }
  }
  if (AddressOperandFlag) AnnotateAddress(out, address, false);
}

void AppendRegisterOperand(TextCursor& out, int32_t number) {
  FormatRegisterNumber(out, static_cast<uint32_t>(number) & 0x1F);
  DisasmSymbol variable;
  if (Symbols.LocalVariable(DisassemblyAddress, static_cast<uint32_t>(number),
                            static_cast<uint16_t>(number), &variable) &&
      variable.name) {
    char label[128];
    FormatSymbolLabel(variable, 0, label, sizeof label);
    AppendLabelText(out, label);
  }
}

bool ConsumesOperand(uint8_t code) {
  return code == kOperandGeneralRegister || code == kOperandSystemRegister ||
         code == kOperandSignedValue || code == kOperandUnsignedValue;
}

// How many codes of each template are laid out: up to its end (a 0 code or its last place),
// and never from a code that would take more operand values than there are. Templates consume
// at most three operands; the bound keeps a bad template harmless.
const std::array<uint8_t, kOperandTemplateCount>& TemplateLengths() {
  static const std::array<uint8_t, kOperandTemplateCount> lengths = [] {
    std::array<uint8_t, kOperandTemplateCount> n{};
    for (int t = 0; t < kOperandTemplateCount; ++t) {
      const uint8_t* codes = OperandTemplateTable[t];
      int operand = 0;
      int i = 0;
      for (; i < kOperandTemplateLength && codes[i]; ++i) {
        if (ConsumesOperand(codes[i]) && operand++ >= kOperandValueCount) break;
      }
      n[t] = static_cast<uint8_t>(i);
    }
    return n;
  }();
  return lengths;
}

// The gp-relative annotation behind a closing bracket: a gp-relative access names the variable
// it reaches.
void AnnotateGpAccess(TextCursor& out, int last_register, int displacement) {
  if (last_register == 4 && displacement >= 0 && DisasmServices.register_value) {
    uint32_t gp = DisasmServices.register_value(kRegisterSlotGp);
    AnnotateAddress(out,
                    gp + static_cast<uint32_t>(
                             SignExtend16(static_cast<uint32_t>(OperandValues[displacement]))),
                    true);
  }
}

// The most frequent templates laid out in straight lines, each exactly as the general loop
// below lays out its codes (written beside it: the codes the layout stands for).
struct StraightLayout {
  uint8_t codes[kOperandTemplateLength];
  void (*lay_out)(TextCursor& out);
};
constexpr uint8_t R = kOperandGeneralRegister, V = kOperandSignedValue, C = kOperandComma,
                  O = kOperandOpenBracket, E = kOperandCloseBracket;
constexpr StraightLayout kStraightLayouts[] = {
    {{V}, [](TextCursor& out) { AppendSignedValue(out, OperandValues[0]); }},
    {{R}, [](TextCursor& out) { AppendRegisterOperand(out, OperandValues[0]); }},
    {{R, C, R},
     [](TextCursor& out) {
       AppendRegisterOperand(out, OperandValues[0]);
       CursorAppendChar(out, ',');
       AppendRegisterOperand(out, OperandValues[1]);
     }},
    {{V, C, R},
     [](TextCursor& out) {
       AppendSignedValue(out, OperandValues[0]);
       CursorAppendChar(out, ',');
       AppendRegisterOperand(out, OperandValues[1]);
     }},
    {{R, C, R, C, R},
     [](TextCursor& out) {
       AppendRegisterOperand(out, OperandValues[0]);
       CursorAppendChar(out, ',');
       AppendRegisterOperand(out, OperandValues[1]);
       CursorAppendChar(out, ',');
       AppendRegisterOperand(out, OperandValues[2]);
     }},
    {{V, C, R, C, R},
     [](TextCursor& out) {
       AppendSignedValue(out, OperandValues[0]);
       CursorAppendChar(out, ',');
       AppendRegisterOperand(out, OperandValues[1]);
       CursorAppendChar(out, ',');
       AppendRegisterOperand(out, OperandValues[2]);
     }},
    {{V, O, R, E, C, R},
     [](TextCursor& out) {
       AppendSignedValue(out, OperandValues[0]);
       CursorAppendChar(out, '[');
       const int last_register = OperandValues[1];
       AppendRegisterOperand(out, OperandValues[1]);
       CursorAppendChar(out, ']');
       AnnotateGpAccess(out, last_register, 0);
       CursorAppendChar(out, ',');
       AppendRegisterOperand(out, OperandValues[2]);
     }},
    {{R, C, V, O, R, E},
     [](TextCursor& out) {
       AppendRegisterOperand(out, OperandValues[0]);
       CursorAppendChar(out, ',');
       AppendSignedValue(out, OperandValues[1]);
       CursorAppendChar(out, '[');
       const int last_register = OperandValues[2];
       AppendRegisterOperand(out, OperandValues[2]);
       CursorAppendChar(out, ']');
       AnnotateGpAccess(out, last_register, 1);
     }},
};

// For each template: its straight layout when the table's codes are exactly those of one, else
// null (the general loop).
const std::array<void (*)(TextCursor&), kOperandTemplateCount>& TemplateLayouts() {
  static const std::array<void (*)(TextCursor&), kOperandTemplateCount> layouts = [] {
    std::array<void (*)(TextCursor&), kOperandTemplateCount> found{};
    for (int t = 0; t < kOperandTemplateCount; ++t) {
      for (const StraightLayout& layout : kStraightLayouts) {
        if (std::memcmp(layout.codes, OperandTemplateTable[t], kOperandTemplateLength) == 0)
          found[t] = layout.lay_out;
      }
    }
    return found;
  }();
  return layouts;
}

void AppendOperandText(TextCursor& out) {
  if (auto lay_out = TemplateLayouts()[CurrentTemplateNumber]) {
    lay_out(out);
    return;
  }
  const uint8_t* codes = OperandTemplateTable[CurrentTemplateNumber];
  const int length = TemplateLengths()[CurrentTemplateNumber];
  int operand = 0;
  int last_register = -1;
  int displacement = -1;  // the value operand in front of an opening bracket, if any
  uint8_t previous = 0;
  for (int i = 0; i < length; ++i) {
    uint8_t code = codes[i];
    switch (code) {
      case kOperandGeneralRegister:
        last_register = OperandValues[operand];
        AppendRegisterOperand(out, OperandValues[operand++]);
        break;
      case kOperandSystemRegister: {
        uint32_t number = static_cast<uint32_t>(OperandValues[operand++]);
        if (number < kSystemRegisterCount) CursorAppend(out, SystemRegisterNames[number]);
        break;
      }
      case kOperandComma: CursorAppendChar(out, ','); break;
      case kOperandOpenBracket:
        displacement = previous == kOperandSignedValue ? operand - 1 : -1;
        CursorAppendChar(out, '[');
        break;
      case kOperandCloseBracket:
        CursorAppendChar(out, ']');
        AnnotateGpAccess(out, last_register, displacement);
        break;
      case kOperandSignedValue: AppendSignedValue(out, OperandValues[operand++]); break;
      case kOperandUnsignedValue:
        FormatHexValue(static_cast<uint32_t>(OperandValues[operand++]), out);
        break;
      default: break;
    }
    previous = code;
  }
}

// The current mnemonic; a row's own name (NUL-padded to its eight bytes) is copied whole.
void AppendMnemonic(TextCursor& out, const OpcodeRow* row) {
  static_assert(sizeof row->mnemonic == sizeof(uint64_t));
  if (CurrentMnemonic != row->mnemonic || out.length + sizeof row->mnemonic > out.size) {
    CursorAppend(out, CurrentMnemonic);
    return;
  }
  uint64_t name;
  std::memcpy(&name, row->mnemonic, sizeof name);
  if constexpr (std::endian::native == std::endian::big) name = __builtin_bswap64(name);
  // The first character is the lowest byte now.
  // The lowest NUL byte of the eight (every row name has one): the name's length.
  const uint64_t zero_bytes = (name - 0x0101010101010101ull) & ~name & 0x8080808080808080ull;
  std::memcpy(out.text + out.length, row->mnemonic, sizeof row->mnemonic);
  out.length += static_cast<size_t>(std::countr_zero(zero_bytes)) / 8;
}

int WriteUnreadable(TextCursor& out, bool fetched) {
  // The listing shows the words and advances by the length, so leave no stale instruction.
  if (!fetched) {
    InstructionWords.hw1 = InstructionWords.hw2 = InstructionWords.hw3 = InstructionWords.hw4 =
        0xFFFF;
  }
  InstructionWords.second_state = 0;
  InstructionWords.extra_count = 0;
  CursorAppend(out, "???");
  return 1;
}

// DisassembleWords into a cursor that holds "".
DisasmResult DisassembleInto(uint32_t address, TextCursor& out) {
  const OpcodeRow* matched = DecodeInstructionWords(address);
  if (!matched) {
    CursorAppend(out, "????");
    return {1, out.length, DisasmStatus::kNoRow};
  }
  AppendMnemonic(out, matched);
  if (CurrentTemplateNumber != 0) {
    CursorAppendChar(out, '\t');
    AppendOperandText(out);
  }
  return {DecodedInstructionLength(), out.length, DisasmStatus::kDecoded};
}

DisasmResult Unreadable(TextCursor& out, bool fetched) {
  int halfwords = WriteUnreadable(out, fetched);
  return {halfwords, out.length, DisasmStatus::kUnreadable};
}

}  // namespace

void AnnotateAddress(TextCursor& output, uint32_t address, bool always) {
  DisasmSymbol candidates[3];
  bool found[3] = {
      Symbols.NearestGlobalSymbol(address, &candidates[0]),
      Symbols.StaticVariableAt(DisassemblyAddress, address, &candidates[1]),
      Symbols.LocalVariable(DisassemblyAddress, address, 129, &candidates[2]),
  };
  int best = -1;
  uint32_t best_offset = 0;
  for (int i = 0; i < 3; ++i) {
    if (!found[i] || !candidates[i].name) continue;
    uint32_t offset = address - candidates[i].address;
    // Strictly smaller: on equal offsets the earlier candidate keeps its place.
    if (best < 0 || offset < best_offset) {
      best = i;
      best_offset = offset;
    }
  }
  if (best < 0 || (!always && best_offset != 0)) return;
  char label[128];
  FormatSymbolLabel(candidates[best], best_offset, label, sizeof label);
  AppendLabelText(output, label);
}

void AppendConditionName(uint16_t code) {
  TextCursor out = MakeTextCursor(MnemonicBuffer, sizeof MnemonicBuffer);
  // The row name is copied first: CurrentMnemonic may already point at MnemonicBuffer.
  char name[kMnemonicBufferSize];
  std::strncpy(name, CurrentMnemonic, sizeof name - 1);
  name[sizeof name - 1] = '\0';
  CursorAppend(out, name);
  if (const char* condition = ConditionNameOfCode(code)) CursorAppend(out, condition);
  CurrentMnemonic = MnemonicBuffer;
}

bool FetchInstructionWords(uint32_t address) {
  InstructionWordsType& w = InstructionWords;
  bool read = DisasmReadHalf(address, &w.hw1);
  if (DisasmReadFailed()) {
    w.hw2 = 0;
    return false;
  }
  // All four are read even when one fails: the listing shows the words as read.
  read &= DisasmReadHalf(address + 2, &w.hw2);
  read &= DisasmReadHalf(address + 4, &w.hw3);
  read &= DisasmReadHalf(address + 6, &w.hw4);
  return read;
}

DisasmResult DisassembleAt(uint32_t address, char* text, size_t size) {
  TextCursor out = MakeTextCursor(text, size);
  // While a failed read stands nothing is read.
  if (DisasmReadFailed()) return Unreadable(out, false);
  if (!FetchInstructionWords(address) || DisasmReadFailed()) return Unreadable(out, true);
  return DisassembleInto(address, out);
}

int DisassembleInstructionText(uint32_t address, char* text, size_t size, size_t* text_length) {
  const DisasmResult result = DisassembleAt(address, text, size);
  *text_length = result.text_length;
  return result.halfwords;
}

int DisassembleInstructionText(uint32_t address, char* text, size_t size) {
  return DisassembleAt(address, text, size).halfwords;
}

const OpcodeRow* DecodeInstructionWords(uint32_t address) {
  DisassemblyAddress = address;
  InstructionWords.extra_count = 0;
  CalltFlag = 0;

  RowIndexTable& index = RowIndex();
  const int mode = (CpuFeatures & kCpuFeatureV850e) ? 0 : 1;
  const uint16_t hw1 = InstructionWords.hw1;
  const uint16_t field = (hw1 >> 5) & 0x3F;
  int i = 0;
  const RowBucket* found;
  if (field == kExtendedField) {
    found = &index.buckets[mode][kExtendedField + ((InstructionWords.hw2 >> 5) & 0x3F)];
  } else {
    found = &index.buckets[mode][field];
    // A short bucket is scanned from its start: the position table would cost a cache miss
    // more than the few rows it skips.
    if (found->count > kScannedBucketRows) {
      if (!index.first_ready[mode][field]) PrepareFirstRows(index, mode, field);
      i = index.first[mode][hw1];
    }
  }
  const RowBucket& bucket = *found;
  for (; i < bucket.count; ++i) {
    const RowCandidate& candidate = bucket.rows[i];
    if ((hw1 & candidate.first_mask) != candidate.first_value) continue;
    InstructionWords.second_state = candidate.second_value;
    if (candidate.second_mask &&
        (InstructionWords.hw2 & candidate.second_mask) != candidate.second_value) {
      continue;
    }
    const OpcodeRow* row = candidate.row;
    AddressOperandFlag = 0;
    CurrentOpcodeRow = row;
    CurrentMnemonic = row->mnemonic;
    CurrentTemplateNumber = candidate.operand_template;
    RowRejected = false;
    RunDecoder(candidate.decoder);
    if (RowRejected) continue;
    return row;
  }
  InstructionWords.second_state = 0;
  return nullptr;
}

int DecodedInstructionLength() {
  return InstructionWords.second_state ? 2 + InstructionWords.extra_count : 1;
}

DisasmResult DisassembleWords(uint32_t address, char* text, size_t size) {
  TextCursor out = MakeTextCursor(text, size);
  return DisassembleInto(address, out);
}

int DisassembleInstruction(uint32_t address, char* text, size_t size) {
  return DisassembleWords(address, text, size).halfwords;
}
