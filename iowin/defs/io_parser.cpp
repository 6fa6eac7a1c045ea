// The whole-file pass and the body pass of the I/O definition format.
#include "iowin/defs/io_parser.h"

#include <algorithm>
#include <cstring>

#include "iowin/defs/io_lexer.h"
#include "iowin/defs/io_store.h"
#include "iowin/defs/io_tree.h"

namespace {

// The first row of a register's fields in the detail pane (rows 0 to 3 are its header).
constexpr uint16_t kFirstFieldRow = 4;
// A field name longer than this pushes the pane's value column right.
constexpr size_t kFieldNameCells = 15;

// One record serves both passes and is cleared at the start of each, so nothing here carries over
// from one pass to the next.
struct ParserState {
  // Set in the whole-file pass alone. The body pass leaves it 0, which does no harm because that
  // pass parses attributes without storing them.
  uint32_t io_base;
  bool body;  // the body pass: fields and elements are stored
  // The next free row of the detail pane. Each title string and each finished field moves it down
  // by one.
  uint16_t row;
  uint16_t fields;
  IoFieldRecord* last_field;  // of the body so far; null before the first
  // The largest excess of a field name over kFieldNameCells in the current register, 0 when all
  // names fit.
  uint16_t name_overhang;
};
ParserState g_parser = {};

// Helpers test this first, so a chain of them joined by "||" stops at the first error and later
// steps record no second one.
bool Failed() { return IoFailed(); }
void SyntaxError() { RecordIoError(kIoErrorSyntax); }
void TableFull() { RecordIoError(kIoErrorNoMemory); }
bool Is(uint16_t token) { return IoLexer.token == token; }

// Clamps instead of wrapping, so a count or position that outgrows 16 bits sticks at 65535.
// Callers add in 32 bits before the call: 65535 + 1u arrives as 65536 and comes back as 65535.
uint16_t Saturated(uint32_t value) {
  return static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF));
}
void StepRow() { g_parser.row = Saturated(g_parser.row + 1u); }

// The token's text as stored strings hold it (an escaped NUL ends it).
std::string_view TokenText() { return {IoLexer.text, std::strlen(IoLexer.text)}; }

// A word where the grammar takes a marker (":" NOREAD, ":" S): an identifier or a keyword.
bool IsWord() {
  // The range test spans all the keyword codes. Strings, numbers and texts have codes inside that
  // range too and are taken out by name.
  return Is(kIoTokenIdentifier) ||
         (IoLexer.token >= kIoTokenDefault && IoLexer.token <= kIoTokenOffset &&
          !Is(kIoTokenString) && !Is(kIoTokenNumber) && !Is(kIoTokenText));
}

// Takes a token of `kind` (string, text or identifier), stores its text when `id` is given, and
// reads on. False (with the error recorded) when the token is another.
bool TakeText(uint16_t kind, IoStringId* id) {
  if (Failed()) return false;
  if (!Is(kind)) {
    SyntaxError();
    return false;
  }
  // The text must be stored before NextIoToken, because the next token is scanned into the same
  // IoLexer buffer. A null `id` only checks the syntax and stores nothing.
  if (id && !StoreIoString(TokenText(), id)) {
    TableFull();
    return false;
  }
  NextIoToken();
  return !Failed();
}

// Takes a number token and reads on. `value` is written before the next token is scanned, so it
// can be set even when the result is false; it is left alone when the token is not a number.
bool TakeNumber(uint32_t* value) {
  if (Failed()) return false;
  if (!Is(kIoTokenNumber)) {
    SyntaxError();
    return false;
  }
  *value = IoLexer.number;
  NextIoToken();
  return !Failed();
}

// The result also covers the scan of the token after the punctuation, so true means that the lexer
// holds a usable next token.
bool Expect(uint16_t character) {
  if (Failed()) return false;
  ExpectIoPunctuation(character);
  return !Failed();
}

// "(" bit numbers or ranges "a-b" (either order) separated by "," ")": the mask of the bits.
uint32_t ParseBitList() {
  // (0,4-7) gives 0x01 | 0xF0 = 0xF1. A failure returns 0 in most places, but a missing ")"
  // returns the mask collected so far, so callers must ask Failed() and not look at the mask.
  if (!Expect('(')) return 0;
  uint32_t mask = 0;
  for (;;) {
    uint32_t first = 0;
    if (!TakeNumber(&first)) return 0;
    uint32_t last = first;
    if (Is('-')) {
      NextIoToken();
      if (!TakeNumber(&last)) return 0;
    }
    // Tested before the loop because shifting a 32-bit value by 32 or more is undefined, and a
    // huge bound would keep the loop running.
    if (first > 31 || last > 31) {  // a 32-bit register has no such bit
      SyntaxError();
      return 0;
    }
    // Taking the smaller end first makes 7-4 and 4-7 the same range, bits 4 to 7.
    for (uint32_t bit = std::min(first, last); bit <= std::max(first, last); ++bit)
      mask |= 1u << bit;
    if (Is(',')) {
      NextIoToken();
      continue;
    }
    Expect(')');
    return mask;
  }
}

// What is kept of a help list: where it starts and how much room it needs. The strings themselves
// are not stored.
struct HelpList {
  uint32_t position;  // scan offset of the first help string
  uint16_t width;     // the longest string
  uint16_t count;
};

// "help" "=" string { "," string } ";".
bool ParseHelpList(HelpList* help) {
  // Entered with the "help" keyword as the current token, which this call steps over.
  NextIoToken();
  if (!Expect('=')) return false;
  if (!Is(kIoTokenString)) {
    SyntaxError();
    return false;
  }
  // Taken while the first string is still the current token; the next scan moves scan_start on.
  help->position = IoLexer.scan_start;
  help->width = Saturated(static_cast<uint32_t>(TokenText().size()));
  help->count = 1;
  NextIoToken();
  while (!Failed() && Is(',')) {
    NextIoToken();
    if (!Is(kIoTokenString)) {
      SyntaxError();
      return false;
    }
    // Width is counted in bytes. Strings of 5, 12 and 8 bytes give width 12 and count 3.
    help->width = std::max(help->width, Saturated(static_cast<uint32_t>(TokenText().size())));
    help->count = Saturated(help->count + 1u);
    NextIoToken();
  }
  return Expect(';');
}

// Register attributes up to "}"; stored into `node` when it is given.
void ParseAttributes(IoItemNode* node) {
  // With a null node the attributes are only stepped over, which is how the body pass reaches the
  // fields behind them. Attributes may come in any order, and a repeated one replaces the earlier
  // value. The end of the text falls into the default case, so an unclosed list ends with a syntax
  // error and not in an endless loop.
  while (!Failed() && !Is('}')) {
    uint32_t value = 0;
    switch (IoLexer.token) {
      case kIoTokenDefault:
        NextIoToken();
        if (!TakeNumber(&value)) return;
        if (node) node->value = value;
        Expect(';');
        break;
      // Accepted and stepped over; neither word changes the node.
      case kIoTokenRead:
      case kIoTokenWrite:
        NextIoToken();
        Expect(';');
        break;
      case kIoTokenSize: {
        NextIoToken();
        // Zero marks a token that is not one of the three size words.
        uint16_t size = Is(kIoTokenByte) ? 1 : Is(kIoTokenWord) ? 2 : Is(kIoTokenLong) ? 4 : 0;
        if (size == 0) return SyntaxError();
        if (node) node->size = size;
        NextIoToken();
        Expect(';');
        break;
      }
      // The form is read mask, an optional ":" word, ",", write mask. Both masks are collected
      // first and stored together, so an error in the middle leaves the node's masks as they were.
      case kIoTokenValid: {
        NextIoToken();
        uint32_t read_mask = 0, write_mask = 0;
        bool no_read = false;
        if (!TakeNumber(&read_mask)) return;
        if (Is(':')) {
          NextIoToken();
          if (!IsWord()) return SyntaxError();
          // Only the first letter counts. A word that starts with another letter is accepted and
          // has no effect.
          no_read = IoLexer.text[0] == 'N' || IoLexer.text[0] == 'n';
          NextIoToken();
        }
        if (!Expect(',') || !TakeNumber(&write_mask)) return;
        if (node) {
          node->read_mask = read_mask;
          node->write_mask = write_mask;
          if (no_read) node->flags |= kIoItemNoAutoRead | kIoItemValueUnknown;
        }
        Expect(';');
        break;
      }
      case kIoTokenAddress:
      case kIoTokenOffset: {
        const bool offset = Is(kIoTokenOffset);
        NextIoToken();
        uint32_t address = 0, second = 0;
        if (!TakeNumber(&address)) return;
        // The base is or'ed, not added: base 0x8000 with offset 0x10 gives 0x8010, but bits set in
        // both do not carry. A second address is stored as written, without the base.
        if (offset) address |= g_parser.io_base;
        bool has_second = false;
        if (Is(',')) {
          NextIoToken();
          if (!TakeNumber(&second)) return;
          has_second = true;
        }
        if (node) {
          node->address = address;
          if (has_second) {
            node->second_address = second;
            node->flags |= kIoItemSecondAddress;
          }
        }
        Expect(';');
        break;
      }
      default: return SyntaxError();
    }
  }
}

// Null has two meanings: nothing to store in the whole-file pass, or a full table. Callers tell
// them apart with Failed() and then test the pointer before each store.
IoFieldRecord* NewField(uint16_t type, uint32_t mask) {
  if (!g_parser.body) return nullptr;
  uint16_t index = 0;
  IoFieldRecord* field = AppendIoFieldRecord(&index);
  if (!field) {
    TableFull();
    return nullptr;
  }
  field->type = type;
  field->bit_mask = mask;
  return field;
}

// A field is done: the next one goes on the next row; a long name widens the pane's name column.
void FinishField(IoFieldRecord* field, std::string_view name) {
  // Runs in both passes. In the whole-file pass `field` is null, so last_field stays null there.
  StepRow();
  g_parser.fields = Saturated(g_parser.fields + 1u);
  g_parser.last_field = field;
  // The sum comes to the length less 15: a name of 18 bytes gives 18 + 5 - 20 = 3. The length test
  // keeps the unsigned subtraction from going below zero.
  if (name.size() > kFieldNameCells)
    g_parser.name_overhang =
        std::max(g_parser.name_overhang, Saturated(static_cast<uint32_t>(name.size() + 5 - 20)));
}

// "flag" [":" S...] bit-list string "=" { title-list | number ":" string ("," | ";") }.
void ParseFlagField() {
  NextIoToken();
  uint16_t type = kIoFieldFlag;
  if (Is(':')) {
    NextIoToken();
    if (!IsWord()) return SyntaxError();
    // Any word starting with S selects the one-row type; another word is accepted and leaves the
    // plain flag type.
    if (IoLexer.text[0] == 'S' || IoLexer.text[0] == 's') type = kIoFieldFlagsOneRow;
    NextIoToken();
  }
  const uint32_t mask = ParseBitList();
  if (Failed()) return;
  char name[kIoTokenTextBytes + 1];
  // Copied now because TakeText reads on and overwrites the lexer's buffer, while FinishField
  // needs the name's length at the very end. The copy precedes the check that the token is a
  // string, which TakeText makes.
  std::memcpy(name, IoLexer.text, sizeof name);
  IoStringId name_id = 0;
  if (!TakeText(kIoTokenString, g_parser.body ? &name_id : nullptr) || !Expect('=')) return;
  IoFieldRecord* field = NewField(type, mask);
  if (Failed()) return;
  if (field) {
    field->name = name_id;
    // The value names of a field lie together in the table. This is the index that the first of
    // them will get; value_name_end closes the range and is one past the last.
    field->first_value_name = field->current_value_name = IoDatabase.value_count;
    field->row = g_parser.row;
  }
  // Each name takes its length plus two cells: with "OFF", "ON" and a third name, the columns are
  // 0, 3 + 2 = 5 and 5 + 2 + 2 = 9.
  uint16_t next_column = 0;
  while (!Failed()) {
    if (Is(kIoTokenTitle)) {
      NextIoToken();
      if (!Expect(':')) return;
      if (!Is(kIoTokenString)) return SyntaxError();
      uint8_t packed[kIoTitleListBytes];
      size_t used = 0;
      // Each title takes a row of its own. Three titles starting at row 4 fill rows 4 to 6, and
      // the field itself moves to row 7.
      const uint16_t first_row = g_parser.row;
      while (!Failed() && Is(kIoTokenString)) {
        std::string_view text = TokenText();
        // Counts the length byte, the text and the end byte, so there is still room for the end
        // after the last title.
        if (used + 1 + text.size() + 1 > sizeof packed) return RecordIoError(kIoErrorStringTooLong);
        // Each title is stored as a length byte followed by its text: "AB" and "C" become 2, A, B,
        // 1, C.
        packed[used++] = static_cast<uint8_t>(text.size());
        std::memcpy(packed + used, text.data(), text.size());
        used += text.size();
        StepRow();
        NextIoToken();
        // A comma is required after the last title too; the list ends where the token after a
        // comma is not a string.
        if (!Expect(',')) return;
      }
      if (field) {
        // The end byte is the string's terminator.
        IoStringId list = 0;
        if (!StoreIoString({reinterpret_cast<const char*>(packed), used}, &list))
          return TableFull();
        field->title_list = list;
        field->first_title_row = first_row;
        field->row = g_parser.row;
      }
      // A title list does not end the field. Only the ";" after a value name does, so a field
      // needs at least one value.
      continue;
    }
    if (Is(kIoTokenNumber)) {
      // Saved before reading on, since the value's name has to be the current token when the
      // record is filled.
      const uint32_t value = IoLexer.number;
      NextIoToken();
      if (!Expect(':')) return;
      if (!Is(kIoTokenString)) return SyntaxError();
      if (field) {
        uint16_t index = 0;
        IoValueName* name_record = AppendIoValueName(&index);
        IoStringId text = 0;
        if (!name_record || !StoreIoString(TokenText(), &text)) return TableFull();
        name_record->column = next_column;
        name_record->row = g_parser.row;
        name_record->value = value;
        name_record->text = text;
        next_column = Saturated(next_column + TokenText().size() + 2u);
      }
      NextIoToken();
      if (Is(',')) {
        NextIoToken();
        if (field) {
          // The comma promises another entry, so the last record is linked to the index that the
          // next append will take. The final name of the field gets no link here.
          IoValueName* last = GetIoValueName(static_cast<uint16_t>(IoDatabase.value_count - 1));
          if (last) last->next = IoDatabase.value_count;
        }
        continue;
      }
      if (!Expect(';')) return;
      break;
    }
    return SyntaxError();
  }
  // Set after the last name is appended, so that value_count is one past it.
  if (field) field->value_name_end = IoDatabase.value_count;
  FinishField(field, name);
}

// "value" bit-list string "=" ("put" ":" text | "get" ":" text) { "," ... } ";".
void ParseValueField() {
  NextIoToken();
  const uint32_t mask = ParseBitList();
  if (Failed()) return;
  char name[kIoTokenTextBytes + 1];
  std::memcpy(name, IoLexer.text, sizeof name);
  IoStringId name_id = 0;
  if (!TakeText(kIoTokenString, g_parser.body ? &name_id : nullptr) || !Expect('=')) return;
  IoFieldRecord* field = NewField(kIoFieldValue, mask);
  if (Failed()) return;
  if (field) {
    field->name = name_id;
    field->row = g_parser.row;
  }
  // "put" and "get" may come in either order and may repeat, the later one replacing the earlier.
  // At least one is required.
  while (!Failed()) {
    const bool put = Is(kIoTokenPut);
    if (!put && !Is(kIoTokenGet)) return SyntaxError();
    NextIoToken();
    if (!Expect(':')) return;
    if (!Is(kIoTokenText)) return SyntaxError();
    if (field) {
      char rewritten[kIoDisplayFormatBytes + 1];
      std::string_view text = TokenText();
      if (put) {
        // Only the display format is rewritten; the input format is stored as it stands. The view
        // then points into `rewritten`, so it must be stored inside this block.
        if (!RewriteIoDisplayFormat(text, rewritten, sizeof rewritten))
          return RecordIoError(kIoErrorStringTooLong);
        text = rewritten;
      }
      IoStringId id = 0;
      if (!StoreIoString(text, &id)) return TableFull();
      if (put)
        field->display_format = id;
      else
        field->input_format = id;
    }
    NextIoToken();
    if (Is(',')) {
      NextIoToken();
      continue;
    }
    if (!Expect(';')) return;
    break;
  }
  FinishField(field, name);
}

// Field entries up to "}", stored in the body pass.
void ParseFields(IoItemNode* node) {
  // Reset for each register, because the whole-file pass runs through many of them with one
  // ParserState.
  g_parser.row = kFirstFieldRow;
  g_parser.fields = 0;
  g_parser.last_field = nullptr;
  g_parser.name_overhang = 0;
  while (!Failed() && !Is('}')) {
    if (Is(kIoTokenFlag)) {
      ParseFlagField();
    } else if (Is(kIoTokenValue)) {
      ParseValueField();
    } else if (Is(kIoTokenHelp)) {
      // The test is limited to the body pass because last_field is null throughout the other one.
      if (g_parser.body && !g_parser.last_field) return SyntaxError();
      HelpList help{};
      if (!ParseHelpList(&help)) return;
      // The list belongs to the field just before it; a second list after the same field replaces
      // the first.
      if (IoFieldRecord* field = g_parser.body ? g_parser.last_field : nullptr) {
        field->help_position = help.position;
        field->help_column = kIoHelpColumn;
        // Directly below the field's own row, which already lies below its titles.
        field->help_row = Saturated(field->row + 1u);
        field->help_width = help.width;
        field->help_line_count = help.count;
      }
    } else {
      return SyntaxError();
    }
  }
  if (node && g_parser.body && !Failed()) {
    node->body_count = g_parser.fields;
    node->name_overhang = g_parser.name_overhang;
  }
}

// From the register's name: name ":" title "=" "{" attributes "}" "," "{" fields "}" ";".
void ParseRegister(IoItemNode* node) {
  // Recorded while the name is the current token, since a later identifier would move
  // identifier_start. The body pass restarts at this offset, so it must point at the name and not
  // at what follows.
  node->body_position = IoLexer.identifier_start;
  const bool whole = !g_parser.body;
  IoStringId name = 0, title = 0;
  if (!TakeText(kIoTokenIdentifier, whole ? &name : nullptr) || !Expect(':') ||
      !TakeText(kIoTokenString, whole ? &title : nullptr) || !Expect('=') || !Expect('{'))
    return;
  if (whole) {
    node->name = name;
    node->title = title;
  }
  // Names, titles and attributes are stored by the whole-file pass alone. Loading a body therefore
  // leaves the node's value, masks and flags as they are.
  ParseAttributes(whole ? node : nullptr);
  if (!Expect('}') || !Expect(',') || !Expect('{')) return;
  ParseFields(node);
  if (Expect('}')) Expect(';');
}

// Layout elements up to "}": texts, "str" and "strd" (number, width) and "CR"; a "," or any
// other token between them is skipped.
void ParseLayoutElements(IoItemNode* node) {
  // Columns start at 1 and rows at 0. "AB" at column 1 moves the column to 3, a following str of
  // width 4 moves it to 7, and CR returns to column 1 on row 1.
  uint16_t column = 1, row = 0, count = 0;
  uint16_t first_str = 0;
  bool has_str = false;
  // The test for the end is needed because unknown tokens are skipped: without it an unclosed
  // layout would loop forever. The check for "}" after the loop then reports the missing brace.
  while (!Failed() && !Is('}') && !Is(kIoTokenEnd)) {
    if (Is(kIoTokenString)) {
      const uint16_t width = Saturated(static_cast<uint32_t>(TokenText().size()));
      if (g_parser.body) {
        uint16_t index = 0;
        IoFieldRecord* element = AppendIoFieldRecord(&index);
        IoStringId text = 0;
        if (!element || !StoreIoString(TokenText(), &text)) return TableFull();
        element->type = kIoFieldLayoutText;
        element->name = text;
        element->column = column;
        element->row = row;
        element->width = width;
        count = Saturated(count + 1u);
      }
      column = Saturated(column + width);
      NextIoToken();
    } else if (Is(kIoTokenStr) || Is(kIoTokenStrd)) {
      const uint16_t type = Is(kIoTokenStr) ? kIoFieldLayoutStr : kIoFieldLayoutStrd;
      NextIoToken();
      uint32_t number = 0, width = 0;
      if (!Expect('(') || !TakeNumber(&number) || !Expect(',') || !TakeNumber(&width) ||
          !Expect(')'))
        return;
      if (g_parser.body) {
        uint16_t index = 0;
        IoFieldRecord* element = AppendIoFieldRecord(&index);
        if (!element) return TableFull();
        element->type = type;
        element->layout_number = Saturated(number);
        element->width = Saturated(width);
        element->column = column;
        element->row = row;
        // Remembers the first "str" element as the one selected at the start. "strd" elements are
        // passed over, and a layout without any "str" keeps index 0.
        if (type == kIoFieldLayoutStr && !has_str) {
          first_str = index;
          has_str = true;
        }
        count = Saturated(count + 1u);
      }
      column = Saturated(column + width);
    } else if (Is(kIoTokenCr)) {
      column = 1;
      row = Saturated(row + 1u);
      NextIoToken();
    } else {
      NextIoToken();
    }
  }
  if (!Expect('}') || !Expect(';')) return;
  if (node && g_parser.body) {
    node->body_count = count;
    node->selected_element = first_str;
  }
}

// From the layout's name: name ":" title "=" "{" elements "}" ";".
void ParseLayout(IoItemNode* node) {
  // Checked before the position is taken: after a "%" nothing has tested the token yet, and
  // identifier_start would otherwise be that of an earlier identifier.
  if (!Is(kIoTokenIdentifier)) return SyntaxError();
  node->body_position = IoLexer.identifier_start;
  const bool whole = !g_parser.body;
  IoStringId name = 0, title = 0;
  if (!TakeText(kIoTokenIdentifier, whole ? &name : nullptr) || !Expect(':') ||
      !TakeText(kIoTokenString, whole ? &title : nullptr) || !Expect('=') || !Expect('{'))
    return;
  if (whole) {
    node->name = name;
    node->title = title;
  }
  ParseLayoutElements(node);
}

// Declared ahead because groups make the two functions call each other.
void ParseItems(uint16_t parent, uint16_t depth, bool in_group);

// One item of the whole-file pass, and the help list after it.
void ParseItem(IoItemNode* node, uint16_t index, uint16_t depth) {
  // The first token decides the kind: "$" a group, "%" a layout, a bare identifier a register,
  // whose flags come from its attributes.
  if (Is('$')) {
    node->flags = kIoItemGroup;
    NextIoToken();
    IoStringId name = 0, title = 0;
    if (!TakeText(kIoTokenIdentifier, &name) || !Expect(':') || !TakeText(kIoTokenString, &title) ||
        !Expect('=') || !Expect('{'))
      return;
    node->name = name;
    node->title = title;
    // Top-level items have depth 0 and a group's children one more than the group. The limit
    // bounds the recursion as well as the tree.
    if (depth + 1u >= kIoMaxGroupDepth) return SyntaxError();
    ParseItems(index, static_cast<uint16_t>(depth + 1), true);
    if (Failed()) return;
    // A missing "}" is accepted where the file ends.
    if (Is('}')) {
      NextIoToken();
      if (!Expect(';')) return;
    }
  } else if (Is('%')) {
    node->flags = kIoItemLayout;
    NextIoToken();
    ParseLayout(node);
  } else if (Is(kIoTokenIdentifier)) {
    ParseRegister(node);
  } else {
    return SyntaxError();
  }
  // Read before returning to the sibling loop, so a list inside a group goes to the item before
  // it, and one after the group's "};" goes to the group.
  if (!Failed() && Is(kIoTokenHelp)) {
    HelpList help{};
    if (!ParseHelpList(&help)) return;
    node->help_position = help.position;
    node->help_column = kIoHelpColumn;
    node->help_row = kIoItemHelpRow;
    node->help_width = help.width;
    node->help_line_count = help.count;
  }
}

// Items up to the end (or, in a group, up to "}"), linked as siblings under `parent`.
void ParseItems(uint16_t parent, uint16_t depth, bool in_group) {
  // Index 0 stands for "none", both here and for `parent`.
  uint16_t previous = 0;
  int count = 0;
  while (!Failed() && !Is(kIoTokenEnd) && !(in_group && Is('}'))) {
    uint16_t index = 0;
    IoItemNode* node = AppendIoItemNode(&index);
    if (!node) return TableFull();
    node->depth = depth;
    node->collapsed = 1;
    // The first child hangs from its parent, later ones from the sibling before them, and
    // back_link points the opposite way. For group 1 with registers 2 and 3: first_child of 1 is
    // 2, next_sibling of 2 is 3, back_link of 2 is 1 and of 3 is 2.
    if (previous != 0) {
      GetIoItemNode(previous)->next_sibling = index;
      node->back_link = previous;
    } else if (parent != 0) {
      GetIoItemNode(parent)->first_child = index;
      node->back_link = parent;
    }
    ParseItem(node, index, depth);
    previous = index;
    ++count;
  }
  // An empty group is a syntax error, while an empty file has an error of its own. A stray "}" at
  // the top level does not end the loop; ParseItem rejects it.
  if (Failed() || count > 0) return;
  if (in_group)
    SyntaxError();
  else
    SetIoError(kIoErrorNoItem, 0, 0);
}

}  // namespace

int ParseIoDefinitionFile(uint32_t io_base) {
  if (Failed()) return -1;
  g_parser = ParserState{};
  g_parser.io_base = io_base;
  ResetIoLexer(IoPreprocessedText(), 0);
  NextIoToken();
  // Must follow ResetIoLexer, which turns the switch off.
  IoLexer.line_switch = true;
  ParseItems(0, 0, false);
  if (Failed()) return -1;
  // The first node appended is the first top-level item, and its siblings are reached from it.
  IoDatabase.root_item = 1;
  // Taken once all names and titles of the tree are stored, so the mark lies behind them.
  SaveIoStringMark();
  return 0;
}

// With `item_switch` 0 the first argument is a line of the item display, otherwise it is an item
// index. Returns 0, or -1 with an error recorded.
int LoadIoItemBody(uint16_t item_or_line, int item_switch) {
  if (Failed()) return -1;
  uint16_t index = item_or_line;
  IoItemNode* node =
      item_switch == 0 ? IoItemAtLine(item_or_line, &index) : GetIoItemNode(item_or_line);
  // A group has no body of its own. The check comes before RestartIoBody, so a wrong request
  // leaves the loaded body in place.
  if (!node || (node->flags & kIoItemGroup) != 0) {
    SetIoError(kIoErrorInternal, 0, 0);
    return -1;
  }
  RestartIoBody();
  g_parser = ParserState{};
  g_parser.body = true;
  // The position is that of the name, behind any "%", so the node's flags and not the text decide
  // which parser runs.
  ResetIoLexer(IoPreprocessedText(), node->body_position);
  IoLexer.line_switch = true;
  NextIoToken();
  if ((node->flags & kIoItemLayout) != 0)
    ParseLayout(node);
  else
    ParseRegister(node);
  return Failed() ? -1 : 0;
}

bool RewriteIoDisplayFormat(std::string_view format, char* out, size_t size) {
  // Larger than the longest permitted result, so an overlong one is noticed by its count at the
  // end. Characters beyond the buffer are dropped, and a full buffer counts as too long.
  char buffer[2 * kIoDisplayFormatBytes + 4];
  size_t used = 0;
  auto put = [&](char c) {
    if (used < sizeof buffer) buffer[used++] = c;
  };
  size_t i = 0;
  const size_t percent = format.find('%');
  if (percent == std::string_view::npos) {
    for (; i < format.size(); ++i) put(format[i]);
  } else {
    // Copies up to and including the "%", leaving `i` at the first character after it.
    for (; i <= percent; ++i) put(format[i]);
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') put(format[i++]);
    put('l');
    if (i < format.size() && format[i] == 'x') {
      put('X');
      ++i;
    }
    // Only the first conversion is changed: "%2x %2x" becomes "%2lX %2x". A format without "%" is
    // copied as it is.
    for (; i < format.size(); ++i) put(format[i]);
  }
  // The second test leaves room for the terminator. On false nothing has been written to `out`.
  if (used > kIoDisplayFormatBytes || used + 1 > size || used >= sizeof buffer) return false;
  std::memcpy(out, buffer, used);
  out[used] = '\0';
  return true;
}
