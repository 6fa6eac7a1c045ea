// The expandable line lists of the Watch and Local windows.
#include "symbols/data_lines.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/settings/shared_buffers.h"
#include "symbols/value_lines.h"

namespace {

// The expression buffer of a child: room for any parent that is still expanded and any member
// name a line can hold, so that a child whose text is too long for its item is seen as such.
constexpr size_t kChildExpressionSize = 1024;

// A line and its item, as they move together when lines are inserted before them or removed.
struct LineEntry {
  char line[kDataLineSize];
  DataLineItem item;
};

bool Expandable(bool shown, const InspectRequestType& request) {
  return shown && (request.mode == kInspectPointer || request.mode == kInspectStruct ||
                   request.mode == kInspectArray);
}

size_t MarkColumnOf(uint8_t level) { return level > 1 ? 2u * (level - 1u) : 0; }

void SetMark(DataLineList& list, uint32_t index, size_t column, char mark) {
  if (column + 1 >= kDataLineSize) return;
  char* line = list.lines[index];
  size_t length = std::strlen(line);
  if (mark == ' ' && column >= length) return;
  while (length < column) line[length++] = ' ';
  if (length == column) line[column + 1] = '\0';
  line[column] = mark;
}

// The item for the line being built. Beyond the previous build's lines it starts empty (what
// is there is left from earlier builds and belongs to no line).
DataLineItem& TakeItem(DataLineList& list) {
  DataLineItem& item = list.items[list.next];
  if (list.next >= list.old_end) item = {};
  ++list.next;
  return item;
}

// Lines and items [from, to) removed; those up to `extent` move up. Returns the new extent.
uint32_t RemoveRange(DataLineList& list, uint32_t from, uint32_t to, uint32_t extent) {
  if (to <= from || from >= extent) return extent;
  to = std::min(to, extent);
  const uint32_t moved = extent - to;
  std::memmove(list.lines[from], list.lines[to], moved * kDataLineSize);
  std::memmove(&list.items[from], &list.items[to], moved * sizeof(DataLineItem));
  return from + moved;
}

// The end of the lines after `index` that are deeper than it, within `extent`.
uint32_t DeeperEnd(const DataLineList& list, uint32_t index, uint32_t extent) {
  const uint8_t level = list.items[index].level;
  uint32_t end = index + 1;
  while (end < extent && list.items[end].level > level) ++end;
  return end;
}

// While a build runs: the previous build's lines below `index` that were deeper than it.
void RemoveOldChildren(DataLineList& list, uint32_t index) {
  if (index + 1 >= list.old_end) return;
  list.old_end = RemoveRange(list, index + 1, DeeperEnd(list, index, list.old_end), list.old_end);
}

enum class Expansion { kCollapsed, kExpanded, kJustExpanded };

// A pending toggle is carried out; the item is expandable. Expanded (and allowed to expand:
// `may_expand`) it gets the '-' mark, else the '+' mark and, when it has just been collapsed,
// the deeper lines of the previous build after it go.
Expansion UpdateExpansion(DataLineList& list, uint32_t index, bool may_expand, size_t column) {
  DataLineItem& item = list.items[index];
  const bool was_expanded = item.flags & kItemExpanded;
  if (item.flags & kItemToggleRequested) {
    item.flags ^= kItemExpanded;
    item.flags &= ~kItemToggleRequested;
  }
  item.flags |= kItemExpandable;
  item.flags &= ~kItemPlaceholder;
  if ((item.flags & kItemExpanded) && may_expand) {
    SetMark(list, index, column, kMarkExpanded);
    return was_expanded ? Expansion::kExpanded : Expansion::kJustExpanded;
  }
  item.flags &= ~kItemExpanded;
  SetMark(list, index, column, kMarkCollapsed);
  if (was_expanded) RemoveOldChildren(list, index);
  return Expansion::kCollapsed;
}

// The previous build's child lines after an expanded item whose value cannot be shown: they
// stay, their values replaced by "???"; a pending toggle collapses an expanded child (its
// deeper lines go) and is dropped elsewhere.
void MarkPlaceholderLines(DataLineList& list, uint8_t parent_level) {
  uint32_t j = list.next;
  while (j < list.old_end && j < kDataLinesFilled && list.items[j].level > parent_level) {
    DataLineItem& item = list.items[j];
    const size_t column = MarkColumnOf(item.level);
    if (item.flags & kItemToggleRequested) {
      if (item.flags & kItemExpanded) RemoveOldChildren(list, j);
      item.flags &= ~(kItemToggleRequested | kItemExpanded);
    }
    char* line = list.lines[j];
    if (column < std::strlen(line) &&
        (line[column] == kMarkCollapsed ||
         (line[column] == kMarkExpanded && !(item.flags & kItemExpanded))))
      line[column] = ' ';
    if (char* equals = std::strstr(line, " = ")) {
      const size_t at = static_cast<size_t>(equals - line) + 3;
      if (at + 4 <= kDataLineSize) std::memcpy(line + at, "???", 4);
      item.flags |= kItemPlaceholder;
    }
    ++j;
  }
  list.next = j;
}

void FinishItem(DataLineList& list, uint32_t index, const char* text, bool shown,
                const InspectRequestType& request, size_t column);

// A line that cannot be built for a child: what its member or element line showed before the
// value, and "????" as the value. `room` is what the line leaves after its indentation.
void UnreadableChildLine(const char* member_line, char* out, size_t size, size_t room) {
  static constexpr char kUnreadable[] = " = ????";
  std::string text = member_line;
  const size_t equals = text.find(" = ");
  if (equals != std::string::npos) text.resize(equals);
  const size_t keep = room > sizeof kUnreadable ? room - sizeof kUnreadable : 0;
  if (text.size() > keep) text.resize(keep);
  text += kUnreadable;
  CopyText(out, size, text.c_str());
}

// The child lines of an item at `level` whose value `request` describes: the pointed-to object,
// the members or the elements, each built from the parent's expression.
void ExpandChildren(DataLineList& list, const char* parent, const InspectRequestType& request,
                    uint8_t level) {
  uint32_t children = 1;
  if (request.mode == kInspectStruct) {
    children = request.count;
  } else if (request.mode == kInspectArray) {
    children = request.element_size ? request.total_size / request.element_size : 0;
    children = std::min(children, kDataLinesFilled);
  }
  const size_t indent = 2u * level;
  for (uint32_t c = 0; c < children && list.next < kDataLinesFilled; ++c) {
    char child_line[kDataLineSize];
    char expression[kChildExpressionSize];
    CopyText(expression, sizeof expression, parent);
    ValueRecord value{};
    bool shown = false;
    bool readable = true;
    if (request.mode == kInspectStruct) {
      FormatAggregateLine(request.value, child_line, sizeof child_line, c, request.members);
      // A member whose name did not fit on its line cannot be named.
      readable = std::strstr(child_line, " = ") != nullptr;
      if (readable)
        shown = FormatMemberChildLine(0, &value, child_line, sizeof child_line, expression,
                                      sizeof expression) != 0;
    } else {
      FormatArrayElementLine(request.mode, request.value, child_line, sizeof child_line,
                             static_cast<int32_t>(c), request.element_size);
      shown =
          FormatPointerChildLine(request.mode, &value, child_line, sizeof child_line, expression,
                                 sizeof expression, request.mode == kInspectArray) != 0;
    }
    const InspectRequestType child_request = InspectRequest;
    if (readable && std::strlen(expression) >= kItemTextSize) {
      // The child's expression does not fit its item: shown as unreadable.
      readable = false;
      UnreadableChildLine(request.mode == kInspectStruct ? child_line : "", child_line,
                          sizeof child_line, kDataLineSize - indent);
    } else if (!readable) {
      UnreadableChildLine(child_line, child_line, sizeof child_line, kDataLineSize - indent);
    }
    const uint32_t index = list.next;
    DataLineItem& item = TakeItem(list);
    item.level = static_cast<uint8_t>(level + 1);
    std::string full(indent, ' ');
    full += child_line;
    CopyText(list.lines[index], kDataLineSize, full.c_str());
    if (!readable) {
      item.text[0] = '\0';
      if (item.flags & kItemExpanded) RemoveOldChildren(list, index);
      item.flags = kItemPlaceholder;
      continue;
    }
    CopyText(item.text, sizeof item.text, expression);
    FinishItem(list, index, item.text, shown, child_request, indent);
  }
}

// An expanded item's children. When it has just been expanded, the lines of the previous build
// after it move behind its new child lines (with their flags); the children start collapsed.
void ExpandItem(DataLineList& list, uint32_t index, const char* text,
                const InspectRequestType& request, bool just_expanded) {
  std::vector<LineEntry> tail;
  if (just_expanded && list.old_end > index + 1) {
    for (uint32_t j = index + 1; j < list.old_end; ++j) {
      LineEntry entry;
      std::memcpy(entry.line, list.lines[j], kDataLineSize);
      entry.item = list.items[j];
      tail.push_back(entry);
    }
    list.old_end = index + 1;
  }
  // The text may live in the item, which a deeper build does not touch; copy it all the same.
  char parent[kItemTextSize];
  CopyText(parent, sizeof parent, text);
  ExpandChildren(list, parent, request, list.items[index].level);
  if (!just_expanded || tail.empty()) return;
  uint32_t at = list.next;
  for (const LineEntry& entry : tail) {
    if (at >= kDataLineCount) break;
    std::memcpy(list.lines[at], entry.line, kDataLineSize);
    list.items[at] = entry.item;
    ++at;
  }
  list.old_end = at;
}

void FinishItem(DataLineList& list, uint32_t index, const char* text, bool shown,
                const InspectRequestType& request, size_t column) {
  DataLineItem& item = list.items[index];
  if (Expandable(shown, request)) {
    const bool may_expand = item.level < kMaxExpansionLevel && std::strlen(text) < kExpandTextLimit;
    const Expansion expansion = UpdateExpansion(list, index, may_expand, column);
    if (expansion != Expansion::kCollapsed)
      ExpandItem(list, index, text, request, expansion == Expansion::kJustExpanded);
    return;
  }
  if (shown) {
    // A value that does not expand (any more): no flags, and no child lines left behind.
    if (item.flags & kItemExpanded) RemoveOldChildren(list, index);
    item.flags = 0;
    return;
  }
  item.flags |= kItemPlaceholder;
  if (!(item.flags & kItemExpanded)) {
    item.flags &= ~kItemToggleRequested;
    return;
  }
  if (item.flags & kItemToggleRequested) {
    item.flags &= ~(kItemToggleRequested | kItemExpanded);
    RemoveOldChildren(list, index);
    return;
  }
  SetMark(list, index, column, kMarkExpanded);
  MarkPlaceholderLines(list, item.level);
}

}  // namespace

void BeginLineBuild(DataLineList& list) {
  list.next = 0;
  list.old_end = list.count;
}

uint32_t EndLineBuild(DataLineList& list) {
  list.count = list.next;
  list.old_end = list.count;
  return list.count;
}

bool LineBuildFull(const DataLineList& list) { return list.next >= kDataLinesFilled; }

void AddValueLine(DataLineList& list, const char* line, size_t mark_column, const char* text,
                  bool shown, const InspectRequestType& request) {
  if (LineBuildFull(list)) return;
  const uint32_t index = list.next;
  DataLineItem& item = TakeItem(list);
  item.level = 1;
  CopyText(item.text, sizeof item.text, text);
  CopyText(list.lines[index], kDataLineSize, line);
  FinishItem(list, index, item.text, shown, request, mark_column);
}

void ClearItemFlags(DataLineList& list) {
  for (DataLineItem& item : list.items) item.flags = 0;
}

void GetDataLineText(const DataLineList& list, char* out, size_t size, uint32_t n) {
  if (size == 0) return;
  out[0] = '\0';
  const uint32_t index = n & ~kItemTextRequest;
  if (index >= list.count) return;
  CopyText(out, size, (n & kItemTextRequest) ? list.items[index].text : list.lines[index]);
}

int SetItemExpand(DataLineList& list, int flag, uint32_t n) {
  if (n >= list.count) return 0;
  DataLineItem& item = list.items[n];
  if (flag == 0) return item.flags;
  if (!(item.flags & kItemExpandable)) return 0;
  if ((item.flags & kItemPlaceholder) && !(item.flags & kItemExpanded)) return 0;
  item.flags |= kItemToggleRequested;
  return 1;
}

void RemoveItemLines(DataLineList& list, uint32_t index) {
  if (index >= list.count) return;
  list.count = RemoveRange(list, index, DeeperEnd(list, index, list.count), list.count);
  list.old_end = list.count;
}
