// The macro table: sorted entry offsets and the text pool in one block.
#include "engine/shell/macro_table.h"

#include <cctype>
#include <cstring>

#include "engine/host_services.h"
#include "engine/settings/settings.h"

namespace {

constexpr uint32_t kPoolReserve = 80;  // a body line needs at least this much room

// One host block holds both parts: the entry offsets at its front and the text pool behind them.
// It belongs to this table, and InitMacroTable replaces it.
uint8_t* g_area = nullptr;
uint32_t* g_entries = nullptr;  // offsets into the pool, sorted descending by name
char* g_pool = nullptr;
uint32_t g_pool_size = 0;
// Index of the first unused pool byte, not a count of free bytes. Entries, an open definition and
// temporary block texts are all added here.
uint32_t g_pool_free = 0;
int g_capacity = 0;
int g_count = 0;

// The definition being written: where its name starts in the pool (or ~0 when none).
uint32_t g_definition_start = ~0u;

// Bytes compare as unsigned, and a name that begins another one sorts below it: "D" against "DB"
// gives 0 - 66 = -66.
int CompareNames(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  return static_cast<int>(*x) - static_cast<int>(*y);
}

const char* NameAt(uint32_t offset) { return g_pool + offset; }

// An entry is the name, a NUL, the body and a NUL. "Q" with the body "EXIT %0\r" takes 1 + 1 + 8 +
// 1 = 11 bytes.
uint32_t EntryTextLength(uint32_t offset) {
  const char* name = NameAt(offset);
  size_t name_length = std::strlen(name);
  size_t body_length = std::strlen(name + name_length + 1);
  return static_cast<uint32_t>(name_length + 1 + body_length + 1);
}

bool PoolAppend(const char* text, size_t length) {
  if (g_pool_free + length > g_pool_size) return false;
  std::memcpy(g_pool + g_pool_free, text, length);
  g_pool_free += static_cast<uint32_t>(length);
  return true;
}

unsigned char Upper(unsigned char c) { return static_cast<unsigned char>(std::toupper(c)); }

// Several names may share a token, as D, DB and DW do with 0xA3.
struct Keyword {
  const char* name;
  uint8_t token;
};

// The built-in keywords with their command tokens (Q is a macro, see BuiltinKeywordText).
constexpr Keyword kKeywords[] = {
    {"WHILE{", 0x82},   {"DO{", 0x83},    {"REPEAT{", 0x84}, {"IF{", 0x85},   {"}ELSE{", 0x86},
    {"}ELSEIF{", 0x87}, {"FOR{", 0x88},   {"KILL", 0x89},    {"MLIST", 0x8A}, {"BREAK", 0x8B},
    {".", 0x8C},        {"WAIT", 0x8F},   {"SALL", 0x92},    {"LALL", 0x93},  {"PRINTF", 0x95},
    {"PF", 0x95},       {"*", 0x96},      {"LIST", 0x97},    {"NLIST", 0x98}, {"BEL", 0x99},
    {"HOME", 0x9A},     {"LOCATE", 0x9B}, {"CLS", 0x9C},     {">>", 0x9D},    {">", 0x9E},
    {"<", 0x9F},        {"A", 0xA0},      {"BP", 0xA1},      {"PRMPT", 0xA2}, {"D", 0xA3},
    {"DB", 0xA3},       {"DW", 0xA3},     {"DL", 0xA3},      {"DS", 0xA3},    {"DD", 0xA3},
    {"DT", 0xA3},       {"X", 0xA4},      {"S", 0xA5},       {"SB", 0xA5},    {"SW", 0xA5},
    {"SL", 0xA5},       {"F", 0xA6},      {"FB", 0xA6},      {"FW", 0xA6},    {"FL", 0xA6},
    {"G", 0xA7},        {"H", 0xA8},      {"K", 0xA9},       {"U", 0xAA},     {"M", 0xAB},
    {"PI", 0xAC},       {"PIB", 0xAC},    {"PIW", 0xAC},     {"PO", 0xAD},    {"POB", 0xAD},
    {"POW", 0xAD},      {"EXIT", 0xAE},   {"L", 0xAF},       {"LS", 0xAF},    {"LA", 0xAF},
    {"E", 0xB0},        {"EB", 0xB0},     {"EW", 0xB0},      {"EL", 0xB0},    {"ES", 0xB0},
    {"ED", 0xB0},       {"ET", 0xB0},     {"T", 0xB1},       {"C", 0xB2},     {"R", 0xB3},
    {"OPTION", 0xB4},   {"HELP", 0xB5},   {"?", 0xB9},       {"VAL", 0xB9},   {"INS", 0xBA},
    {"VER", 0xBB},      {"RESET", 0xBF},  {"BH", 0xC0},      {"TD", 0xC2},    {"INIT", 0xC3},
    {"NDP", 0xC7},      {"UPUSH", 0xC8},  {"UPOP", 0xC9},    {"UEND", 0xCA},  {"DEF", 0xCB},
    {"#DEFINE", 0xCB},  {"N", 0xCC},      {"BE", 0xCD},      {"BD", 0xCD},    {"BS", 0xCD},
    {"BL", 0xCD},       {"BC", 0xCD},     {"WR", 0xCE},      {"RD", 0xCF},    {"MEM", 0xD0},
    {"TIME", 0xD2},     {"V", 0xD3},      {"P", 0xD5},       {"W", 0xD6},     {"Y", 0xD7},
    {"STAT", 0xD8},     {"TS", 0xDB},     {"TG", 0xDC},      {"ESC", 0xDF},   {"MAP", 0xE1},
    {"TRC", 0xE5},      {"TRG", 0xE6},    {"SYSC", 0xE7},    {"ENV", 0xE9},   {"NC", 0xEA},
    {"!", 0xB6},        {"PROF", 0xBD},   {"RTM", 0xC1},     {"FS", 0xC4},    {"%HBZ", 0xC5},
    {"RTC", 0xC6},      {"TASK", 0xD1},   {"CPR", 0xDD},
};
// The one added is Q, which is not in kKeywords.
static_assert(sizeof kKeywords / sizeof kKeywords[0] + 1 == kBuiltinKeywordCount);

}  // namespace

void InitMacroTable() {
  FreeHostMemory(g_area);
  uint32_t area_bytes = MacroAreaSize * 16;
  // The offset part grows with the area. For 65536 bytes there are 65536 / 64 + 100 = 1124
  // entries, so the offsets take 4496 bytes and the pool gets the other 61040.
  g_capacity = static_cast<int>(area_bytes / 64 + 100);
  g_area = static_cast<uint8_t*>(AllocHostMemory(area_bytes));
  g_entries = reinterpret_cast<uint32_t*>(g_area);
  g_pool = reinterpret_cast<char*>(g_area + static_cast<size_t>(g_capacity) * 4);
  g_pool_size = area_bytes - static_cast<uint32_t>(g_capacity) * 4;
  ClearMacroTable();
}

// The built-in keywords go too, so KILL * queues their definitions again right afterwards.
void ClearMacroTable() {
  g_count = 0;
  g_pool_free = 0;
  g_definition_start = ~0u;
}

int MacroEntryCount() { return g_count; }
int MacroEntryCapacity() { return g_capacity; }
uint32_t MacroPoolFree() { return g_pool_size - g_pool_free; }

const char* MacroEntryName(int index) { return NameAt(g_entries[index]); }

// The pointer leads into the pool: deleting an entry that lies lower moves the text away from
// under it. The index is not checked.
const char* MacroEntryBody(int index) {
  const char* name = MacroEntryName(index);
  return name + std::strlen(name) + 1;
}

// A built-in body is one token byte, with at most a carriage return behind it. Q's body starts
// with a letter, so Q can be listed, replaced and killed like a user macro.
bool IsBuiltinBody(const char* body) {
  auto c = static_cast<unsigned char>(body[0]);
  return c >= 0x81 && (body[1] == '\r' || body[1] == '\0') && (body[1] == '\0' || body[2] == '\0');
}

// Finds an entry whose whole name begins `text`. The descending order makes the first hit the
// longest one: for "DB 100", DB is tried before D. Only `text` is folded to upper case, so names
// must be stored in upper case.
int FindMacroPrefix(const char* text, size_t* name_length) {
  for (int i = 0; i < g_count; ++i) {
    const char* name = MacroEntryName(i);
    size_t k = 0;
    while (name[k] &&
           Upper(static_cast<unsigned char>(text[k])) == static_cast<unsigned char>(name[k]))
      ++k;
    if (name[k] == '\0' && k > 0) {
      if (name_length) *name_length = k;
      return i;
    }
  }
  return -1;
}

// Case counts here; callers pass the name in upper case.
int FindMacroExact(const char* name) {
  for (int i = 0; i < g_count; ++i)
    if (CompareNames(MacroEntryName(i), name) == 0) return i;
  return -1;
}

MacroStoreResult BeginMacroDefinition(const char* upper_name) {
  int existing = FindMacroExact(upper_name);
  if (existing >= 0 && IsBuiltinBody(MacroEntryBody(existing)))
    return MacroStoreResult::kBuiltinName;
  // A replacement is let through even in a full table, because its old entry is removed before the
  // new one goes in.
  if (existing < 0 && g_count >= g_capacity - 1) return MacroStoreResult::kTableFull;
  uint32_t start = g_pool_free;
  if (!PoolAppend(upper_name, std::strlen(upper_name) + 1)) return MacroStoreResult::kPoolFull;
  // Set only once the name is stored, so a failed start leaves nothing to abandon. An earlier
  // macro of this name stays in force until FinishMacroDefinition.
  g_definition_start = start;
  return MacroStoreResult::kOk;
}

MacroStoreResult AppendMacroBodyLine(const char* line) { return AppendPoolTextLine(line); }

MacroStoreResult FinishMacroDefinition() {
  if (g_definition_start == ~0u) return MacroStoreResult::kOk;
  if (!PoolAppend("", 1)) {
    AbandonMacroDefinition();
    return MacroStoreResult::kPoolFull;
  }
  uint32_t start = g_definition_start;
  // Cleared before the deletion below, which would otherwise adjust it; the local `start` is
  // corrected by hand instead.
  g_definition_start = ~0u;
  int existing = FindMacroExact(NameAt(start));
  if (existing >= 0) {
    uint32_t old = g_entries[existing];
    // Must be measured before the deletion, which closes the gap over the old text.
    uint32_t length = EntryTextLength(old);
    DeleteMacroEntry(existing);
    // With the old entry at 100, 20 bytes long, a new text at 300 now starts at 280.
    if (start > old) start -= length;
  }
  const char* name = NameAt(start);
  int at = 0;
  while (at < g_count && CompareNames(MacroEntryName(at), name) > 0) ++at;
  // Opens a slot that keeps the descending order: DB goes between DW and D.
  std::memmove(&g_entries[at + 1], &g_entries[at], sizeof(uint32_t) * (g_count - at));
  g_entries[at] = start;
  ++g_count;
  return MacroStoreResult::kOk;
}

// Cuts the pool back to where the name began, which drops the name and the lines read so far.
// ResetCommandState relies on this after an abort.
void AbandonMacroDefinition() {
  if (g_definition_start == ~0u) return;
  g_pool_free = g_definition_start;
  g_definition_start = ~0u;
}

bool MacroDefinitionInProgress() { return g_definition_start != ~0u; }

// Only marks the place and reserves nothing. The mark serves later for both FinishPoolText and
// ReleasePoolText.
uint32_t BeginPoolText() { return g_pool_free; }

MacroStoreResult AppendPoolTextLine(const char* line) {
  size_t length = std::strlen(line);
  // The 2 covers the carriage return and the closing NUL. Since the room is checked here, neither
  // append below can fail and leave half a line.
  if (g_pool_size - g_pool_free < kPoolReserve || g_pool_free + length + 2 > g_pool_size)
    return MacroStoreResult::kPoolFull;
  PoolAppend(line, length);
  PoolAppend("\r", 1);
  return MacroStoreResult::kOk;
}

const char* FinishPoolText(uint32_t start) {
  if (g_pool_free >= g_pool_size) {
    // No room for the NUL: the last byte of the text gives way (AppendPoolTextLine keeps this
    // from happening while the reserve holds).
    g_pool[g_pool_size - 1] = '\0';
  } else {
    g_pool[g_pool_free++] = '\0';
  }
  return g_pool + start;
}

// Drops everything from `start` on, so nested texts are released innermost first. A start beyond
// the end is ignored.
void ReleasePoolText(uint32_t start) {
  if (start <= g_pool_free) g_pool_free = start;
}

void DeleteMacroEntry(int index) {
  if (index < 0 || index >= g_count) return;
  uint32_t offset = g_entries[index];
  uint32_t length = EntryTextLength(offset);
  std::memmove(g_pool + offset, g_pool + offset + length, g_pool_free - offset - length);
  g_pool_free -= length;
  std::memmove(&g_entries[index], &g_entries[index + 1], sizeof(uint32_t) * (g_count - index - 1));
  --g_count;
  // Texts behind the gap moved down by `length`, so their offsets follow; those before it stay.
  for (int i = 0; i < g_count; ++i)
    if (g_entries[i] > offset) g_entries[i] -= length;
  if (g_definition_start != ~0u && g_definition_start > offset) g_definition_start -= length;
}

// Each keyword is written as an ordinary definition, such as "{DO{", the token byte and "}" on
// lines of their own. The string is static because the built-in queue keeps a pointer into it.
const std::string& BuiltinKeywordText() {
  static const std::string text = [] {
    std::string t;
    for (const Keyword& k : kKeywords) {
      t += '{';
      t += k.name;
      t += '\r';
      t += static_cast<char>(k.token);
      t += "\r}\r";
    }
    // Q has a real body: "Q 1" runs "EXIT 1".
    t += "{Q\rEXIT %0\r}\r";
    return t;
  }();
  return text;
}
