// Walks over the I/O register tree: visible lines, the item at a line, reveal, expand and
// collapse. Every walk keeps its parents in a bounded stack and stops after as many steps as the
// tree can have items, so damaged links cannot make it run away.
#include "iowin/defs/io_tree.h"

#include "iowin/defs/io_store.h"

namespace {

constexpr uint16_t kNoLine = 10000;  // more lines than items can exist

enum class Descend { kVisible, kVisibleGroups, kAll };

// Walks from the root in sibling order and counts the items it visits; stops at `stop_item` (or
// at line `stop_line`). Returns the count at the stop or at the end; *found is the item stopped
// at (0 when the walk ran to its end).
uint16_t Walk(Descend descend, uint16_t stop_item, uint16_t stop_line, uint16_t* found) {
  uint16_t parents[kIoMaxGroupDepth + 1];
  int depth = 0;
  uint16_t count = 0;
  uint32_t steps = 0;
  *found = 0;
  uint16_t item = IoDatabase.root_item;
  while (item != 0 && steps++ <= kIoMaxItems) {
    IoItemNode* node = GetIoItemNode(item);
    if (!node) break;
    ++count;
    if (item == stop_item || count == stop_line) {
      *found = item;
      return count;
    }
    bool down = node->first_child != 0 && depth <= kIoMaxGroupDepth;
    if (descend == Descend::kVisible) down = down && node->collapsed == 0;
    if (descend == Descend::kVisibleGroups)
      down = down && node->collapsed == 0 && (node->flags & kIoItemGroup) != 0;
    if (down) {
      parents[depth++] = item;
      item = node->first_child;
      continue;
    }
    item = node->next_sibling;
    while (item == 0 && depth > 0) {
      IoItemNode* parent = GetIoItemNode(parents[--depth]);
      item = parent ? parent->next_sibling : 0;
    }
  }
  return count;
}

uint16_t SetCollapsed(uint16_t line, uint16_t collapsed) {
  uint16_t index = 0;
  IoItemNode* node = IoItemAtLine(line, &index);
  if (node) node->collapsed = collapsed;
  return CountIoLines();
}

}  // namespace

uint16_t CountIoLines() {
  if (IoFailed()) return 0;
  uint16_t found = 0;
  return Walk(Descend::kVisible, 0, kNoLine, &found);
}

uint16_t CountIoItems() {
  if (IoFailed() || IoDatabase.next_item == 0) return 0;
  return static_cast<uint16_t>(IoDatabase.next_item - 1);
}

IoItemNode* IoItemAtLine(uint16_t line, uint16_t* index) {
  *index = 0;
  if (IoFailed() || line == 0) return nullptr;
  uint16_t found = 0;
  Walk(Descend::kVisible, 0, line, &found);
  if (found == 0) return nullptr;
  *index = found;
  return GetIoItemNode(found);
}

uint16_t RevealIoItem(uint16_t item, uint16_t* line) {
  *line = 0;
  if (IoFailed()) return 0;
  uint16_t found = 0;
  if (item != 0) Walk(Descend::kAll, item, kNoLine, &found);
  if (found == 0) return CountIoLines();
  // Up the back links: a link whose item has this one as its next sibling leads to the previous
  // sibling; any other leads to the parent, which is expanded.
  uint16_t current = item;
  for (uint32_t steps = 0; steps <= kIoMaxItems; ++steps) {
    IoItemNode* node = GetIoItemNode(current);
    if (!node || node->back_link == 0) break;
    IoItemNode* back = GetIoItemNode(node->back_link);
    if (!back) break;
    if (back->next_sibling != current) back->collapsed = 0;
    current = node->back_link;
  }
  uint16_t at = 0;
  *line = Walk(Descend::kVisibleGroups, item, kNoLine, &at);
  if (at == 0) *line = 0;
  return CountIoLines();
}

uint16_t ExpandIoItem(uint16_t line) {
  if (IoFailed()) return 0;
  return SetCollapsed(line, 0);
}

uint16_t CollapseIoItem(uint16_t line) {
  if (IoFailed()) return 0;
  return SetCollapsed(line, 1);
}
