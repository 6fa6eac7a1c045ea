// Scope records: source modules, functions and nested blocks with their static, frame and
// register variables, in the order the loaders write them, and the searches over them (the
// scope at an address, the enclosing scope, a local or static variable by name or by address).
//
// Order: a module record, its module-level statics, then its functions and blocks (kind 2, a
// function before the blocks nested in it), each followed by its variables; a 255 record closes
// a chain of kind-2 records when module-level statics follow it. Module records link to the
// next module record (1-based), kind-2 records to the next kind-2 record of their module
// (0-based); 0 ends either chain.
#pragma once
#include <cstdint>

#include "symbols/storage/name_pool.h"

#pragma pack(push, 1)
// 26 bytes, 1260 to a pool block; the evaluator's ValueRecord has the same layout.
struct ScopeRecord {
  uint16_t kind;
  uint32_t location;  // start address (1, 2, 3, 6), frame offset (4), register number (5)
  uint32_t type;      // TypeIndex
  // Range size (1, 2); the first RangeRecord when location is all ones. Variables (3 to 6)
  // whose location holds only over a range of addresses: its size, with its start in `link`
  // (a start of 0: everywhere).
  uint32_t size;
  uint32_t link;
  NameHandle name;
  // Frame variables of ELF programs: 1 + the register of the offset. Register variables of
  // more than one word: 1 + the register of the second word when that is not the register after
  // the first (0: the next register).
  uint32_t base_register;
};
#pragma pack(pop)
static_assert(sizeof(ScopeRecord) == 26);

constexpr uint32_t kScopesPerBlock = 1260;
constexpr uint16_t kScopeModule = 1;
constexpr uint16_t kScopeBlock = 2;  // a function or a nested block
constexpr uint16_t kScopeStatic = 3;
constexpr uint16_t kScopeFrame = 4;
constexpr uint16_t kScopeRegister = 5;
constexpr uint16_t kScopeAbsolute = 6;
constexpr uint16_t kScopeChainEnd = 255;
constexpr uint32_t kScopeRangeList = 0xFFFFFFFF;  // location of a scope made of several ranges
constexpr NameHandle kBlockScopeName = 1;         // kind-2 records: their name is the symbol's
constexpr uint32_t kNoScope = 0xFFFFFFFF;
// The link of a variable whose place no record can name (its pieces lie apart): it has no value
// anywhere.
constexpr uint32_t kScopeNeverLive = 0xFFFFFFFF;
// Selectors of FindLocalVariable other than a register number.
constexpr uint16_t kFindFrameVariable = 128;
constexpr uint16_t kFindStaticVariable = 129;

// A piece of a scope made of several address ranges: a 12-byte name-pool item.
struct RangeRecord {
  uint32_t start;
  uint32_t end;     // exclusive
  PoolHandle next;  // 0 ends
};

extern uint32_t ScopeCount;
// The program's code range (kept by the loaders); scope searches outside it find nothing.
extern uint32_t CodeRangeStart;
extern uint32_t CodeRangeSize;

// What the last FindScopeAtAddress found: the function holding the address (0-based, kNoScope
// none) for EnclosingScope, and the range of the last scope found (the narrowest scope of a
// variable, which the evaluator collects).
struct ScopeSearchState {
  uint32_t function;
  uint32_t address;
  uint32_t range_start;
  uint32_t range_size;
};
extern ScopeSearchState ScopeSearch;

// Where FindLocalByName placed the variable it found: its record's own kind and location, or,
// for a frame that passes parameters in registers, the place assigned while walking.
struct LocalPlacementState {
  uint16_t kind;
  uint32_t location;
  bool indirect;  // the place holds the object's address (an aggregate passed by reference)
  uint32_t second_register = 0;  // a register place's second word as the record's base register
};
extern LocalPlacementState LocalPlacement;

// The places of a function's parameters at its first instruction, where the caller put them,
// assigned in the order of the function's variables. GCC's programs: each parameter takes its
// words (an aggregate of more than 8 bytes one word, its address) from r6 to r9, after a word
// for the address of a returned aggregate of more than 8 bytes; from the first that does not
// fit, the parameters take the words of the caller's frame from the frame base, and a parameter
// whose register the debugging information names is in that register. Other tool chains: one
// of at most 4 bytes takes r6 + its position while that is at most r9, a larger one (or a later
// one) the next frame-base offset.
struct EntryPlacement {
  uint32_t position = 0;      // the parameters placed
  uint32_t word = 0;          // GCC: the argument words taken in r6 to r9
  uint32_t frame_offset = 0;  // the next offset from the frame base
  bool on_stack = false;      // GCC: a parameter did not fit in the registers
};
// The first placement of a function whose scope record (0-based) is `function`.
EntryPlacement StartEntryPlacement(uint32_t function);
LocalPlacementState PlaceAtEntry(const ScopeRecord& record, EntryPlacement* state);

// What the scope searches and the evaluator need of the stack unwinder, which knows the
// frames. The defaults serve the innermost frame without an unwinder: the scope at the pc
// itself, no register parameters, frame base 0, no register values, no register saved in
// memory, and no function at the PC for the frame words.
struct FrameScopeServices {
  uint32_t (*scope_at_pc)(uint32_t pc);  // 1-based scope record of the frame at pc; 0 none
  bool (*register_parameters)();         // the current frame passes parameters in r6 to r9
  uint32_t (*frame_base)();
  uint32_t (*register_value)(uint32_t register_number);  // the selected frame's copy
  // Where the selected frame's function saved a register (0: not saved, the live register).
  uint32_t (*register_save_address)(uint32_t register_number);
  // One quiet back-trace step from the current registers: 0 when no function holds the PC,
  // else the function's parameter count + 1. Then read_frame_word(n) is the word n of the
  // frame the step reached.
  uint32_t (*step_to_caller)();
  uint32_t (*read_frame_word)(uint32_t index);
  // The PC of the selected frame, and whether it is the innermost frame's (a caller's PC is
  // its return address); kNoFramePc without a frame.
  uint32_t (*frame_pc)(bool* innermost);
};
constexpr uint32_t kNoFramePc = 0xFFFFFFFF;
extern FrameScopeServices FrameScopes;
void ResetFrameScopeServices();

void ResetScopeTable();
ScopeRecord* ScopeRecordByIndex(uint32_t n);  // 0-based; null beyond the records

// Appends a record, linking it from its predecessor of the same kind (kinds 1 and 2).
// 0, or 1 when the scope table is full.
int AddScopeRecord(const ScopeRecord& record);
// A record of this kind, type and location named `name` (range size and link 0); an empty name
// appends nothing. 0, or 1 when the name pool or the scope table is full.
int AddScopeEntry(uint16_t kind, uint32_t type, uint32_t location, const char* name);
// Ends the open chain of kind-2 records of the current module: its last record links to
// `end_record` (0-based) and the next kind-2 record starts a new chain.
void CloseScopeChain(uint32_t end_record);

// 1 when start <= address < start + size, or with start kScopeRangeList when a range of the
// chain whose handle is `size` holds it.
int AddressInRange(uint32_t address, uint32_t start, uint32_t size);
// Merges [from, to) into a scope's start and size. 0, or 3 when the pool is full.
int AddRangeToList(uint32_t& start, uint32_t& size, uint32_t from, uint32_t to);

// kind 1: the last module record of the module chain from `start` holding the address; kind 2:
// the last kind-2 record from `start` holding it (the innermost block). 1-based, 0 none.
uint32_t ScanScopeRange(uint32_t start, int kind, uint32_t address);
// The innermost function or block holding an address (1-based); 0 outside the code range.
uint32_t FindScopeAtAddress(uint32_t address);
// The scope around a scope of the last FindScopeAtAddress (1-based); 0 for the function itself.
uint32_t EnclosingScope(uint32_t index);

// Whether a variable's location holds at the selected frame's PC (always without a frame, and
// for a variable whose location holds everywhere). A caller's PC is its return address, which
// may lie just behind the range of the call.
bool VariableAvailable(const ScopeRecord& record);

// The scope record (1-based) of a variable visible at pc: the innermost local of that name, or
// a module-level static. 0 when none.
uint32_t FindLocalByName(const char* name, uint32_t pc);
uint32_t FindStaticByName(const char* name, uint32_t pc);
// The walk over a module's records that sees only its module-level ones: the record (0-based)
// to look at after record j. A kind-2 record's chain is jumped along; where a chain ends
// without an end record (a COFF static function closes it), the last block's variables are
// passed over, since another chain and more statics may follow.
uint32_t NextModuleLevelRecord(uint32_t j);
// The address of a static, frame or parameter variable in the current frame: 1 and the address;
// 0 for register variables and unknown names.
int LocalVariableValue(const char* name, uint32_t* address, uint32_t pc);
// Reverse lookups for operand labels: selector 129 the static variable at or below `value`,
// 128 the frame variable at or below offset `value`, else the register variable in register
// `selector`. 1-based, 0 none.
uint32_t FindLocalVariable(uint32_t pc, uint32_t value, uint16_t selector);
// The module-level static of the module holding pc at or below `address`. 1-based, 0 none.
uint32_t FindStaticVariableAt(uint32_t pc, uint32_t address);

// The name a variable is shown by: its own, or for "%%S" its type's alias name.
NameHandle ScopeDisplayName(const ScopeRecord& record);
