// The expandable line lists of the Watch and Local windows: text lines of values, each line
// with an item that keeps its nesting level, its expansion flags and the expression text of its
// value. A line whose value is a pointer, a struct or an array can be expanded into child lines
// (the pointed-to object, the members, the elements), recursively; the window asks for a toggle
// and the next rebuild carries it out.
//
// A list is rebuilt from its first line at every refresh (BeginLineBuild, AddValueLine per
// top-level value, EndLineBuild). The flags stay with the item of the same index from one build
// to the next, so what was expanded stays expanded; an item that is expanded or collapsed moves
// the flags of the items after it along with the child lines it gains or loses.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/data_facade.h"
#include "symbols/value_printing.h"

constexpr uint32_t kDataLineCount = 160;  // lines and items of a list
constexpr uint32_t kDataLinesFilled = 159;
constexpr size_t kDataLineSize = 200;
constexpr size_t kItemTextSize = 256;
constexpr uint32_t kMaxExpansionLevel = 15;    // a child at this level is not expanded further
constexpr size_t kExpandTextLimit = 64;        // a text this long or longer is not expanded
// kItemTextRequest (line getters: the item's text, not its line): symbols/data_facade.h.

// Item flags.
constexpr uint8_t kItemExpanded = 0x01;
constexpr uint8_t kItemToggleRequested = 0x02;
constexpr uint8_t kItemPlaceholder = 0x04;  // the line shows no value
constexpr uint8_t kItemExpandable = 0x80;

// The expansion marks.
constexpr char kMarkCollapsed = '+';
constexpr char kMarkExpanded = '-';

struct DataLineItem {
  uint8_t level;  // 1 a top-level line, 2 and more a child line (depth + 1)
  uint8_t flags;
  char text[kItemTextSize];  // the expression of the line's value
};

struct DataLineList {
  char lines[kDataLineCount][kDataLineSize];
  DataLineItem items[kDataLineCount];
  uint32_t count;  // the lines of the last build
  // While a build runs: the line being built, and where the lines of the previous build end
  // (moved along as lines are inserted before them or removed).
  uint32_t next;
  uint32_t old_end;
};

void BeginLineBuild(DataLineList& list);
// The number of lines built.
uint32_t EndLineBuild(DataLineList& list);
bool LineBuildFull(const DataLineList& list);

// Adds a top-level line (level 1) and, when its item is expanded, its child lines. `line` is the
// whole line with a blank at `mark_column` for the expansion mark; `text` the expression of its
// value (children are built from it); `shown` whether the line shows a value, and `request` what
// the value printer found the value to be (pointers, structs and arrays expand). A line that
// shows no value keeps the child lines of its expanded item from the previous build, their
// values replaced by "???".
void AddValueLine(DataLineList& list, const char* line, size_t mark_column, const char* text,
                  bool shown, const InspectRequestType& request);

// Every item's flags cleared.
void ClearItemFlags(DataLineList& list);
// Line n, or with kItemTextRequest the text of item n; empty beyond the count.
void GetDataLineText(const DataLineList& list, char* out, size_t size, uint32_t n);
// flag 0: item n's flags. flag 1: requests a toggle of item n; 1 when accepted (an expandable
// item, and not a line without a value unless it is expanded), else 0.
int SetItemExpand(DataLineList& list, int flag, uint32_t n);
// Removes line `index`, the deeper lines after it, and their items; the rest move up.
void RemoveItemLines(DataLineList& list, uint32_t index);
