// Address labels over the symbol, line and scope tables.
#include "symbols/address_labels.h"

#include "engine/coroutine.h"
#include "engine/engine_printf.h"
#include "engine/gui_request.h"
#include "engine/settings/settings.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"

namespace {

// The labels have a buffer of their own: the command line's buffer may still hold the text a
// command is reading when a window line or a listing asks for a label.
char g_label[kAddressLabelSize];

// Appends to the shared g_label, with its own count starting at 0, so only one label can be built
// at a time.
class LabelText {
 public:
  void Put(char c) {
    // The last byte is kept for the NUL; characters beyond that are dropped, so a long label is
    // cut short but stays terminated.
    if (used_ + 1 < sizeof g_label) g_label[used_++] = c;
    g_label[used_] = '\0';
  }
  void Put(const char* text) {
    while (*text) Put(*text++);
  }
  template <typename... Args>
  void Format(const char* format, const Args&... args) {
    char text[kAddressLabelSize];
    EngineSprintf(text, format, args...);
    Put(text);
  }

 private:
  size_t used_ = 0;
};

}  // namespace

// The result points into g_label and holds only until the next label is built; a caller that needs
// two labels must copy the first.
const char* FormatAddressLabel(NameHandle name, uint32_t offset, bool with_line, uint32_t address) {
  g_label[0] = '\0';
  LabelText label;
  const bool highlight = EngineActive != 0 || InLineRequest != 0;
  // The highlighted part spans the line prefix, if there is one, and the name; the offset added at
  // the end stays outside.
  if (highlight) label.Put(static_cast<char>(kLabelHighlightStart));
  if (with_line) {
    uint32_t line = 0;
    const char* file = AddressToNearestLine(address, &line);
    if (file) {
      label.Format("%-12s:%4d : %08lX ", StripModulePaths ? FileNamePart(file) : file, line,
                   address);
    } else {
      label.Format("                  : %08lX ", address);
    }
  }
  char text[kAddressLabelSize];
  GetNameText(name, text, sizeof text);
  label.Put(text);
  if (highlight) label.Put(static_cast<char>(kLabelHighlightEnd));
  if (offset) {
    // The offset is a wrapped 32-bit difference, read as signed: 0xFFFFFFFC is below the name and
    // prints as "-4", while 0x10 prints as "+10".
    const bool below = static_cast<int32_t>(offset) < 0;
    label.Format(below ? "-%lX" : "+%lX", below ? 0u - offset : offset);
  }
  return g_label;
}

const char* SymbolLabelForAddress(uint32_t address, bool allow_offset) {
  uint32_t position = FindSymbolBelow(address);
  // Positions count from 1 so that 0 can mean that no symbol was found, hence the position - 1
  // below.
  if (!position) return nullptr;
  const SymbolRecord* symbol = SymbolBySortedPosition(position - 1);
  // Without allow_offset only a symbol exactly at the address gives a label.
  if (!symbol || (!allow_offset && symbol->address != address)) return nullptr;
  return FormatAddressLabel(symbol->name, address - symbol->address, false, address);
}

const char* LocalVariableLabel(uint32_t pc, uint32_t value, uint16_t selector) {
  uint32_t found = FindLocalVariable(pc, value, selector);
  if (!found) return nullptr;
  const ScopeRecord* record = ScopeRecordByIndex(found - 1);
  // A register variable gets its bare name, with no offset worked out from its location. For the
  // others a value below the location wraps, which FormatAddressLabel shows as a minus offset.
  uint32_t offset = record->kind == kScopeRegister ? 0 : value - record->location;
  return FormatAddressLabel(ScopeDisplayName(*record), offset, false, value);
}
