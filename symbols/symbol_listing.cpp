// The X command's listings.
#include "symbols/symbol_listing.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/listing.h"
#include "engine/messages.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "symbols/wildcard_match.h"

namespace {

// Prints the loaded symbol tables as text for the X command. ListSymbolTables reads the text at
// CommandCursor, starts a listing and picks one of four table walkers by the leading keyword;
// without a scope, chain or line keyword it lists the global symbols. The walkers run over the
// storage tables by index, up to the table's count. Each asks NextLine before it prints a line and
// returns when that gives true, so a listing ends between lines and not inside one.
constexpr int kChainBytesShown = 32;
constexpr size_t kListedNameSize = 1024;

// Takes `keyword` (any case) from the front of the text.
bool TakeKeyword(const char*& text, const char* keyword) {
  size_t n = std::strlen(keyword);
  for (size_t i = 0; i < n; ++i) {
    // Just the text is folded to capitals, so `keyword` has to be passed in capitals. The text's
    // closing NUL differs from every keyword character and so ends the loop in time. On a mismatch
    // `text` has not moved, and the next keyword can be tried on it.
    if (std::toupper(static_cast<unsigned char>(text[i])) != keyword[i]) return false;
  }
  text = SkipBlanksIn(text + n);
  return true;
}

// True means stop: the walkers return on it without printing the line.
bool NextLine() { return NextListingLine() != 0; }

void ListScopes() {
  char name[kListedNameSize];
  for (uint32_t i = 0; i < ScopeCount; ++i) {
    const ScopeRecord record = *ScopeRecordByIndex(i);
    if (NextLine()) return;
    ConsolePrintf("%4u ", i);
    uint32_t type = record.type;
    uint32_t size = record.size;
    uint32_t link = record.link;
    uint32_t location = record.location;
    const uint16_t kind = record.kind;  // the record is packed: no reference to its fields
    name[0] = '\0';
    switch (kind) {
      case kScopeModule:
        ConsolePutString("t:1        ");
        GetNameText(record.name, name, sizeof name);
        type = 0;
        break;
      case kScopeBlock:
        ConsolePutString("   t:2     ");
        type = 0;
        break;
      case kScopeChainEnd:
        ConsolePutString("   t:ff    ");
        // The end record shows zeros in its columns, whatever its fields hold.
        type = size = link = location = 0;
        break;
      default:
        ConsolePrintf("       t:%d ", kind);
        GetNameText(ScopeDisplayName(record), name, sizeof name);
        break;
    }
    ConsolePrintf("c:%-8lx s:%-4x n:%-5u ", type, size, link);
    ConsolePrintf("%08lx %s", location, name);
  }
}

void ListTypeSlots() {
  for (uint32_t slot = 0; slot < TypeSlotCount; ++slot) {
    const TypeIndex t = kFirstSlotType + slot;
    if (NextLine()) return;
    uint32_t length = 0;
    const uint8_t* record = TypeRecordBytes(t, &length);
    if (!record) {
      ConsolePrintf("%08lx NULL", t);
      continue;
    }
    ConsolePrintf("%08lx %5d", t, length);
    for (uint32_t i = 0; i < length && i < kChainBytesShown; ++i) ConsolePrintf(" %02x", record[i]);
    // A record of 40 bytes shows the first 32 and the dots; one of exactly 32 shows no dots.
    if (length > kChainBytesShown) ConsolePutString(" ..");
  }
}

void ListLines() {
  char name[kListedNameSize];
  for (uint32_t i = 0; i < ModuleCount; ++i) {
    CurrentModuleIndex = i;
    ModuleRecord* module = ModuleRecordByIndex(i);
    if (NextLine()) return;
    GetNameText(module->name, name, sizeof name);
    ConsolePrintf(" %s", name);
    // The count is signed: with zero or less, the module's name stands alone.
    for (int32_t n = 0; n < module->line_count; ++n) {
      const LineRecord* record = LineRecordOf(module, static_cast<uint32_t>(n));
      if (NextLine()) return;
      ConsolePrintf("\t%08lx %u", record->address, record->line);
    }
  }
}

void ListGlobals(bool with_types, const std::string& pattern) {
  for (uint32_t position = 0; position < SymbolCount; ++position) {
    const SymbolRecord* symbol = SymbolBySortedPosition(position);
    const char* name = SymbolNameText(*symbol);
    // Nameless symbols are passed over before NextLine is asked, so they use up no line of the
    // listing.
    if (!*name) continue;
    if (!pattern.empty() && !MatchWildcard(pattern.c_str(), name)) continue;
    if (NextLine()) return;
    ConsolePrintf("%08lx %s", symbol->address, name);
    if (with_types) ConsolePrintf(" CHAIN=%ld(%08lx)", symbol->type, symbol->type);
  }
}

}  // namespace

void ListSymbolTables() {
  const char* text = SkipBlanksIn(CommandCursor);
  if (SymbolCount == 0) PrintMessage(kErrorNoDebugInfo);
  BeginListing();
  if (TakeKeyword(text, "%%LOCAL%%")) {
    ListScopes();
  } else if (TakeKeyword(text, "%%CHAIN%%")) {
    ListTypeSlots();
  } else if (TakeKeyword(text, "%%LINE%%")) {
    ListLines();
  } else {
    // This keyword is optional, so it is tried last: "%%GLOBAL%% ma*" lists the matches with their
    // types, "ma*" the same symbols without them.
    bool with_types = TakeKeyword(text, "%%GLOBAL%%");
    std::string pattern;
    while (*text && *text != ' ' && *text != '\t') pattern += *text++;
    ListGlobals(with_types, pattern);
  }
}
