// The comb sort that orders the symbol table by address and a module's line records by
// address. Equal keys keep no particular order, as with the tables' own sort; callers that care
// about one record among equal ones find it again afterwards.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

// The next gap: divided by 1.3, with 9 and 10 turned into 11, and at least 1.
inline uint32_t NextCombGap(uint32_t gap) {
  gap = gap < 65536 ? gap * 10000 / 13000 : gap / 13 * 10;
  if (gap == 0) gap = 1;
  if (gap == 9) gap = 11;
  return gap;
}

// Sorts `items` by `key(item)` (an unsigned value), ascending.
template <typename T, typename Key>
void CombSort(std::vector<T>& items, Key key) {
  const size_t count = items.size();
  uint32_t gap = static_cast<uint32_t>(count);
  bool swapped = true;
  while (count > 1 && (swapped || gap > 1)) {
    gap = NextCombGap(gap);
    swapped = false;
    for (size_t i = 0; i + gap < count; ++i) {
      if (key(items[i + gap]) < key(items[i])) {
        std::swap(items[i + gap], items[i]);
        swapped = true;
      }
    }
  }
}
