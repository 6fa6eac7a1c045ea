// The records of the I/O register database: the item nodes of the register tree, the field
// records and value names of the current item's body, string ids, the error record and the
// capacities of the four kinds of page.
//
// The records lie in 32 KB pages (io_store.h) at fixed strides, so they are packed to 2-byte
// alignment: a page holds exactly the number of records given here. Never bind a reference or a
// pointer to a 32-bit member of a packed record; copy the value.
#pragma once
#include <cstddef>
#include <cstdint>

#include "resources/engine_message_ids.h"

// Page n of the string kind in the high 16 bits, the byte offset in the page in the low 16 bits.
using IoStringId = uint32_t;

constexpr uint32_t kIoPageBytes = 32768;
constexpr int kIoPageSlots = 16;  // pages per kind

constexpr uint32_t kIoNodesPerPage = 512;
constexpr uint32_t kIoFieldsPerPage = 655;
constexpr uint32_t kIoValueNamesPerPage = 2340;
// Item index 0 means none, so the last slot of the node pages is the 8191st item.
constexpr uint32_t kIoMaxItems = kIoPageSlots * kIoNodesPerPage - 1;
constexpr uint32_t kIoMaxFields = kIoPageSlots * kIoFieldsPerPage;
constexpr uint32_t kIoMaxValueNames = kIoPageSlots * kIoValueNamesPerPage;

// A token's text: 128 bytes, one more when the last character is a double-byte pair.
constexpr size_t kIoTokenTextBytes = 129;
// A packed title list with its end byte, and a rewritten display format.
constexpr size_t kIoTitleListBytes = 132;
constexpr size_t kIoDisplayFormatBytes = 129;
// The largest string the database stores, with its terminator: every caller's buffer for a
// whole string (GetIoString) needs no more.
constexpr size_t kIoStringBufferBytes = 200;

// Flag bits of IoItemNode::flags.
enum IoItemFlag : uint16_t {
  kIoItemGroup = 0x01,
  kIoItemSecondAddress = 0x02,  // read at the second address, written at both
  kIoItemLayout = 0x04,         // neither group nor layout: a register
  kIoItemNoAutoRead = 0x10,     // not read when it is shown (the N marker of "valid")
  kIoItemValueUnknown = 0x20,   // the value has not been read: shown as question marks
};

// The result of a register access (iowin/io_register_access.h).
enum IoAccessResult : int {
  kIoAccessDone = 0,
  kIoAccessTargetRuns = 1,  // nothing was accessed: the target runs
  kIoAccessFailed = 2,      // the driver refused or failed, or an engine error stopped it
  kIoAccessNoSize = 3,      // the register's size is not 1, 2 or 4
};

// Help windows open this many cells from the detail pane's left edge; an item's help at row 3.
constexpr uint16_t kIoHelpColumn = 6;
constexpr uint16_t kIoItemHelpRow = 3;

#pragma pack(push, 2)

struct IoItemNode {
  uint16_t flags;
  uint32_t address;
  uint32_t second_address;
  uint32_t value;  // the file's default value, later the value last read or set
  IoStringId name;
  IoStringId title;
  uint16_t size;  // 1, 2 or 4 bytes; 0 when the file gives none
  uint32_t read_mask;
  uint32_t write_mask;
  uint16_t next_sibling;
  uint16_t first_child;
  uint16_t back_link;      // previous sibling, the parent for a first child, 0 for the first item
  uint32_t body_position;  // offset of the name token in the preprocessed text
  uint16_t collapsed;
  uint16_t depth;
  uint32_t help_position;  // 0 when the item has no help
  uint16_t help_column;
  uint16_t help_row;
  uint16_t help_width;
  uint16_t help_line_count;
  uint16_t body_count;        // fields or layout elements of the last body load
  uint16_t selected_element;  // in the detail pane
  uint16_t name_overhang;     // cells the pane shifts its value column right
};

// Types of IoFieldRecord::type: 1 to 3 in a register body, 4 to 6 in a layout body.
enum IoFieldType : uint16_t {
  kIoFieldFlagsOneRow = 1,  // flag field with the S marker: every value name on one row
  kIoFieldFlag = 2,         // flag field: the matching value name
  kIoFieldValue = 3,        // value field, shown through its display format
  kIoFieldLayoutStr = 4,    // "str": can be selected and edited
  kIoFieldLayoutText = 5,   // literal text
  kIoFieldLayoutStrd = 6,   // "strd": shown like "str"
};

struct IoFieldRecord {
  uint16_t type;
  uint32_t bit_mask;  // the register bits of the field (types 1 to 3)
  uint16_t column;    // layout elements: 1-based column
  uint16_t row;       // detail-pane row (fields from 4), or layout row from 0
  uint16_t first_title_row;
  uint16_t layout_number;
  uint16_t current_value_name;
  uint16_t value_name_end;  // one past the field's last value name
  IoStringId name;          // field name, or a literal element's text
  IoStringId title_list;    // 0, or entries of a length byte and the text, ended by a zero byte
  uint32_t help_position;
  uint16_t help_column;
  uint16_t help_row;
  uint16_t help_width;
  uint16_t help_line_count;
  uint16_t width;             // layout elements: display width in cells
  IoStringId display_format;  // "put", in rewritten form
  IoStringId input_format;    // "get"
  uint16_t first_value_name;
};

struct IoValueName {
  uint16_t column;  // offset within the field's value area
  uint16_t row;
  uint32_t value;
  IoStringId text;
  uint16_t next;  // index + 1 when another value name of the field follows
};

#pragma pack(pop)

static_assert(sizeof(IoItemNode) == 64);
static_assert(sizeof(IoFieldRecord) == 50);
static_assert(sizeof(IoValueName) == 14);
static_assert(kIoNodesPerPage * sizeof(IoItemNode) <= kIoPageBytes);
static_assert(kIoFieldsPerPage * sizeof(IoFieldRecord) <= kIoPageBytes);
static_assert(kIoValueNamesPerPage * sizeof(IoValueName) <= kIoPageBytes);

// The error record. Codes are the names kIoError... of the engine string table (the message of
// code c is text kIoErrorStringBase + c); value is the expected character of
// kIoErrorMissingPunctuation, line the definition file's line when it is known (else 0).
struct IoErrorRecord {
  uint16_t code;
  uint16_t value;
  uint16_t line;
};
