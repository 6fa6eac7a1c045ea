// What the engine and the target commands ask of the symbol side: the symbol and line tables,
// the source files, the evaluator and the value printer, the watches and the loader.
//
// This is the symbol side's one extension table, for the engine and the target layer, which
// must not know the symbol side. Each of its components (symbols/) owns a group of slots; the
// defaults answer as the engine does with no program loaded: no symbols, no source, nothing to
// evaluate or print. (The go and step commands and the stack unwinder read the line tables
// themselves.) InstallDefaultServices (system/system_initializer.h) puts the table to these
// defaults and then installs each owner. The code pane has a table of its own
// (engine/code_pane_services.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The position before every symbol for SearchSymbolNames: the next search begins at the first
// symbol (upwards) or at the last (downwards).
constexpr uint32_t kSymbolBrowseStart = 0xFFFFFFFFu;

// An address label (FrameLabel, the symbol side's FormatAddressLabel): the room a caller gives
// one, and the bytes around a name the console shows highlighted. A label made while the engine
// coroutine runs or a line request is active has its name between them.
constexpr size_t kAddressLabelSize = 1024;
constexpr uint8_t kLabelHighlightStart = 0xFF;
constexpr uint8_t kLabelHighlightEnd = 0xFE;

// A symbol or variable found by one of the address lookups of the disassembler.
struct DisasmSymbol {
  const char* name;  // NUL-terminated; must stay valid until the disassembly call returns
  uint32_t address;  // start address (for a register variable: its register number)
  uint32_t handle;   // the symbol tables' own name handle, passed back to FormatAddressLabel
};

struct SymbolServices {
  // --- Symbol storage ---
  // The symbol database's start (engine start-up).
  void (*InitSymbolStorage)();
  // "." command: 0 stored, 1 bad value, 3 table full, -1 no symbol storage.
  int (*SetUserSymbol)(const char* name, uint32_t value, bool remove);
  // After every command: the sorted order follows the user symbols the command changed.
  void (*UpdateSymbolOrder)();
  // The symbol walk of the completion: from the symbol after *index (upwards; downwards with
  // `older`; kSymbolBrowseStart starts at the first), the first name that matches the
  // pattern by MatchWildcard (a leading '_' of the name ignored unless the pattern begins with '_')
  // goes to out and *index becomes its position. 0 when none is left.
  int (*SearchSymbolNames)(const char* pattern, char* out, size_t out_size, int older,
                           uint32_t* index);

  // --- Address lookups (breakpoints, disassembler, listings) ---
  // The label of the nearest symbol at or below `address` (raw bytes as stored); without
  // `allow_offset` only a symbol exactly there. Null when there is none.
  const char* (*SymbolLabelForAddress)(uint32_t address, bool allow_offset);
  // The source line that starts at `address`: module, file name and line.
  bool (*SourceLineAt)(uint32_t address, uint16_t* module, const char** file, uint16_t* line);
  // The function that holds `address`: name and start address.
  bool (*FunctionAt)(uint32_t address, const char** name, uint32_t* start);
  // The file position of the source line at `address` in the code pane's file (source mode).
  uint32_t (*SourcePositionAt)(uint32_t address);
  // Names keep their leading underscore.
  bool (*NamesKeepUnderscores)();
  // FindSymbolBelow + SymbolBySortedPosition: the nearest global symbol at or below `address`.
  bool (*NearestGlobalSymbol)(uint32_t address, DisasmSymbol* found);
  // FindStaticVariableAt (pc, address).
  bool (*StaticVariableAt)(uint32_t pc, uint32_t address, DisasmSymbol* found);
  // FindLocalVariable (pc, value, selector): selector 129 a static variable at or below
  // `value`, 0-31 the register variable living in that register.
  bool (*LocalVariable)(uint32_t pc, uint32_t value, uint16_t selector, DisasmSymbol* found);
  // FormatAddressLabel: the label of `symbol` with `offset` (NUL-terminated, bounded by
  // `size`). The default is the plain form: the name, then "+" and the offset in uppercase
  // hexadecimal when it is not 0.
  void (*FormatAddressLabel)(const DisasmSymbol& symbol, uint32_t offset, char* label, size_t size);
  // The back-trace's label of the function whose name handle is `handle`, at `offset` from its
  // start (`address`): with `with_line` "file:line : address " in front. Valid until the next
  // label, at most kAddressLabelSize bytes with its NUL; empty without symbols.
  const char* (*FrameLabel)(uint32_t handle, uint32_t offset, bool with_line, uint32_t address);

  // --- Modules and the PC's context (host services) ---
  bool (*SourceModuleFileName)(int module, std::string* name);
  // Kind 0 the function, 1 the module holding the PC: its name and range; false: none.
  bool (*PcContextRange)(int kind, std::string* name, uint32_t* start, uint32_t* size);

  // --- The evaluator, the value printer and the listings ---
  // Before each command line: the evaluator's mode and the source reader's mode back to their
  // command-line values.
  void (*BeginCommandLine)();
  // Ends an output capture into a buffer (every abort).
  void (*EndOutputCapture)();
  // Where the last evaluated value lives: true with a register number, false with an address.
  bool (*LastValueInRegister)(int* register_number, uint32_t* address);
  const char* (*RegisterNameOf)(int register_number);  // null: no register name
  // The expression at *cursor (NUL-terminated) in the evaluator's mode: its value, *cursor
  // moved behind what was read; a bad expression sets CommandError. The argument lexer reads
  // every value through it. The default evaluates nothing: each value is a bad argument.
  uint32_t (*EvaluateAtCursor)(const char** cursor);
  // EvaluateAtCursor over the whole of `text`: true when it evaluates without an error and
  // takes all of it; CommandError is left as it was (the assembler's operands). The default
  // evaluates nothing.
  bool (*EvaluateWholeText)(const char* text, uint32_t* value);
  // The arguments of a back-trace line: the parameters of the function whose kind-2 scope record
  // is `scope` (1-based), `count` of them, in the compact listing style, frame variables read
  // from the frame base of the frame being printed. False when there is no value printer: the
  // line then shows the argument words.
  bool (*PrintScopeParameters)(uint32_t scope, uint16_t count);

  // --- Source files ---
  void (*CloseSourceReaderFile)();
  // Line `line` of a module's source file, read quietly (no message when it cannot be found),
  // NUL-terminated and bounded by `size`; false when there is no such file or line.
  bool (*SourceLineText)(const char* file, uint32_t line, char* text, size_t size);

  // --- Watches and inspection (window requests) ---
  void (*InspectText)(const char* text);  // window command 0x8100
  int (*AddWatchText)(const char* text);  // window command 0x8101: 0 added
  // Y on an argument ("*" all, or watch numbers): run-line kind 3, INIT.
  void (*DeleteWatches)(const char* argument);

  // --- The loader ---
  void (*LoadProgram)(const char* command);  // run-line kind 2
};

extern SymbolServices Symbols;

// The table as it is with no symbol side (InstallDefaultServices assigns it).
extern const SymbolServices kNoSymbols;
