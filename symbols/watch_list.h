// The watch list: at most 16 watches, each a C expression or a memory range shown as a dump
// line, and the lines of the Watch window built from them.
//
//   W ?expression      watch a C expression (evaluated read-only at the PC at every refresh)
//   W [letter]start[,[units][,/radix]]
//                      watch a memory range: one dump line, as the Memory window shows it
//   Y * | n[,n...]     delete every watch, or the watches numbered n (1-based)
//
// A Watch line reads " n|m" and the content, m the expansion mark: "(type)expression = value",
// "????" as the value when the expression no longer evaluates or its type changed, or the dump
// line with the label of its address.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/data_facade.h"
#include "symbols/data_lines.h"
#include "symbols/storage/name_pool.h"
#include "target/memory_commands/dump_command.h"

constexpr int kMaxWatches = 16;
// WatchEntry.count of an expression watch.
constexpr uint16_t kExpressionWatch = 0xFFFF;
constexpr uint32_t kExpressionScopeSize = 0xFFFFFFFF;

// AddWatch modes.
constexpr int kWatchCommand = 0;   // the W command's argument at CommandCursor
constexpr int kWatchAtCursor = 1;  // the expression at the code-pane cursor
constexpr int kWatchText = 2;      // a given expression text

struct WatchEntry {
  uint32_t start;       // memory watch: the start address; expression watch: 0
  uint32_t scope_size;  // memory watch: 0; expression watch: kExpressionScopeSize
  uint16_t count;       // memory watch: the units of its line; expression watch: kExpressionWatch
  uint32_t format;      // memory watch: the dump radix; expression watch: its TypeIndex when added
  uint16_t letter;      // memory watch: the size letter of the dump
  NameHandle text;      // expression watch: the expression text
  const char* dump_format;  // memory watch: the dump's line format
};

struct WatchTableType {
  WatchEntry entries[kMaxWatches];
  int count;
};
extern WatchTableType WatchTable;

// The Watch window's lines.
extern DataLineList WatchLines;

// 0 added, 1 refused. Only the W command (mode 0) reports why (engine errors).
int AddWatch(int mode, const char* text);
// The expression at the code-pane cursor; "ｳｫｯﾁ登録できません" when it is refused.
void AddWatchAtCursor();
// Y: "*" or a list of watch numbers at CommandCursor.
void DeleteWatchEntries();
// Y on a given argument ("*" or watch numbers): the Watch window's delete key, the load, INIT.
void DeleteWatchesWith(const char* argument);
// A watch on a C expression from a window or the code pane's word selection: 0 added.
int AddWatchText(const char* text);

// Watch n (0-based) into `buffer`: " n|" and the content, the mark column blank. 1 when it
// shows a value. `request` receives what its value is (for the expansion).
int FormatWatchLine(char* buffer, size_t size, int n, InspectRequestType* request);
// The Watch window's refresh, count, line texts and expansion toggle (RefreshWatchLines,
// WatchCount, GetWatchLineText, SetWatchItemExpand): symbols/data_facade.h.
