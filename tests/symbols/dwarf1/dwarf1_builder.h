// Builders of DWARF 1 sections for the reader tests, written from the published DWARF 1 format:
// ".debug" entries {u32 length, u16 tag, attributes}, each with an AT_sibling that the builder
// points at the entry after it or, for an entry with children, behind the 4-byte null entry that
// ends them; ".line" units {u32 length, u32 base address, 10-byte entries, line 0 last}. Also
// the ".vdebug", ".vdbstrtab" and ".vline" sections of the -XN tool chain.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dwarf1test {

// A little-endian byte string.
struct Bytes {
  Bytes& U8(uint64_t v);
  Bytes& U16(uint64_t v);
  Bytes& U32(uint64_t v);
  Bytes& Str(std::string_view text);  // with its NUL
  Bytes& Raw(const std::vector<uint8_t>& more);
  size_t size() const { return data.size(); }
  std::vector<uint8_t> data;
};

// One attribute: its code (form in the low 4 bits) and its encoded value.
struct Attr {
  uint16_t code;
  Bytes value;
};
Attr Name(std::string_view name);
Attr FundType(uint16_t ft);
Attr UserType(uint32_t ref);
Attr ModFundType(std::initializer_list<uint8_t> modifiers, uint16_t ft);
Attr ModUserType(std::initializer_list<uint8_t> modifiers, uint32_t ref);
Attr ByteSize(uint32_t n);
Attr BitOffset(uint16_t n);
Attr BitSize(uint32_t n);
Attr Location(const Bytes& atoms);
Attr LowPc(uint32_t a);
Attr HighPc(uint32_t a);
Attr StmtList(uint32_t offset);
Attr Language(uint32_t language);
Attr CompDir(std::string_view dir);
Attr AbstractOrigin(uint32_t ref);
Attr SubscrData(const Bytes& items);
Attr ElementList(const Bytes& elements);
Attr BodyBegin(uint32_t a);
Attr BodyEnd(uint32_t a);
// Any attribute with a raw value.
Attr Raw(uint16_t code, const Bytes& value);

// Location atoms.
Bytes AtAddress(uint32_t address);                      // OP_ADDR
Bytes InRegister(uint32_t reg);                         // OP_REG
Bytes FrameOffset(int32_t offset, uint32_t base = 29);  // OP_BASEREG base, OP_CONST, OP_ADD
Bytes MemberOffset(uint32_t offset);                    // OP_CONST, OP_ADD
// Subscript items.
Bytes Dimension(uint32_t high, uint16_t index_ft = 7);  // FMT_FT_C_C, low bound 0
Bytes ElementFund(uint16_t ft);                         // FMT_ET, AT_fund_type
Bytes ElementUser(uint32_t ref);                        // FMT_ET, AT_user_def_type
// Enumeration elements: a value of `size` bytes and the name.
Bytes Element(uint32_t value, std::string_view name, uint32_t size = 4);

// ".debug": entries in order; Open entries take the entries up to their EndChildren.
class DebugBuilder {
 public:
  // An entry without children; returns its offset.
  uint32_t Leaf(uint16_t tag, std::initializer_list<Attr> attrs);
  // An entry whose children follow.
  uint32_t Open(uint16_t tag, std::initializer_list<Attr> attrs);
  // The end of the innermost open entry's children: a null entry, and its sibling points
  // behind it.
  void EndChildren();
  // Raw bytes (padding, damaged entries).
  void Append(const Bytes& bytes);
  uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
  void PatchU32(uint32_t at, uint32_t value);
  // The entries so far, every open entry ended.
  std::vector<uint8_t> Finish();

  Bytes bytes;

 private:
  uint32_t Entry(uint16_t tag, std::initializer_list<Attr> attrs);
  std::vector<uint32_t> open_;  // offsets of the sibling values to patch
  uint32_t last_sibling_ = 0;
};

// ".line": units of line entries.
struct LineEntry {
  uint32_t line;
  uint32_t address;  // from the unit's base
  uint16_t position = 0xFFFF;
};
class LineBuilder {
 public:
  // A unit; returns its offset (the AT_stmt_list of its compilation unit).
  uint32_t Unit(uint32_t base, const std::vector<LineEntry>& entries, bool end_with_zero = true);
  Bytes bytes;
};

// Fundamental type codes.
inline constexpr uint16_t kFtChar = 1;
inline constexpr uint16_t kFtSignedChar = 2;
inline constexpr uint16_t kFtUnsignedChar = 3;
inline constexpr uint16_t kFtShort = 4;
inline constexpr uint16_t kFtUnsignedShort = 6;
inline constexpr uint16_t kFtInteger = 7;
inline constexpr uint16_t kFtUnsignedInteger = 9;
inline constexpr uint16_t kFtLong = 10;
inline constexpr uint16_t kFtUnsignedLong = 12;
inline constexpr uint16_t kFtFloat = 14;
inline constexpr uint16_t kFtDouble = 15;
inline constexpr uint16_t kFtLongDouble = 16;
inline constexpr uint16_t kFtVoid = 20;

// ".vdebug" records and their names.
class VdebugBuilder {
 public:
  struct VAttr {
    uint16_t code;
    uint32_t value;
  };
  // A record; returns its offset.
  uint32_t Record(uint16_t kind, std::initializer_list<VAttr> attrs);
  // The same with raw attribute bytes.
  uint32_t RawRecord(uint16_t kind, const Bytes& attributes);
  // A name in ".vdbstrtab"; returns its offset.
  uint32_t Name(std::string_view name);
  // The frame attribute (6 bytes: a byte not used, the base register, the offset).
  static Bytes Frame(uint8_t base, int32_t offset);
  Bytes records;
  Bytes strings{{0}};
};
// ".vline" records.
struct VlineRecord {
  uint32_t line, a, b, c;
};
std::vector<uint8_t> VlineSection(const std::vector<VlineRecord>& records);

}  // namespace dwarf1test
