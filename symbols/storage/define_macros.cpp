// The list of expression macro texts: a fixed table of 32 slots, the used ones first.
#include "symbols/storage/define_macros.h"

#include <cstring>

namespace {

// Keeps each macro as one string, its name, a blank and the replacement, and splits it at the
// first blank on lookup. The used slots are 0 to count - 1. Deleting moves later entries down, so
// an index kept across it can mean another macro.
struct DefineMacroState {
  std::string slot[kDefineMacroCount];
  int count = 0;
};
DefineMacroState g_defines;

}  // namespace

int DefineMacroCount() { return g_defines.count; }

const std::string& DefineMacroText(int index) {
  static const std::string kNone;
  if (index < 0 || index >= g_defines.count) return kNone;
  return g_defines.slot[index];
}

// Does not look for an existing name; of duplicates, FindDefineMacro returns the first.
bool AddDefineMacroText(const std::string& text) {
  if (g_defines.count >= kDefineMacroCount) return false;
  g_defines.slot[g_defines.count++] = text;
  return true;
}

void ClearDefineMacros() {
  for (std::string& text : g_defines.slot) text.clear();
  g_defines.count = 0;
}

std::string DefineMacroName(int index) {
  const std::string& text = DefineMacroText(index);
  return text.substr(0, text.find(' '));
}

const char* DefineMacroReplacement(int index) {
  const std::string& text = DefineMacroText(index);
  const size_t blank = text.find(' ');
  // For "MAX 10" the blank is at 3 and the result points at "10", inside the slot's own string, so
  // it must not outlive a change to that slot.
  return blank == std::string::npos ? "" : text.c_str() + blank + 1;
}

int FindDefineMacro(const char* name, size_t length) {
  for (int i = 0; i < g_defines.count; ++i) {
    const std::string& text = g_defines.slot[i];
    const size_t blank = text.find(' ');
    const size_t name_length = blank == std::string::npos ? text.size() : blank;
    // Comparing lengths first keeps "AB" from matching "ABC"; name needs no terminating null.
    if (name_length == length && std::memcmp(text.data(), name, length) == 0) return i;
  }
  return -1;
}

bool SetDefineMacro(const std::string& name, const std::string& text) {
  const std::string entry = name + ' ' + text;
  const int found = FindDefineMacro(name.data(), name.size());
  // Replacing in place works even when the table is full.
  if (found >= 0) {
    g_defines.slot[found] = entry;
    return true;
  }
  return AddDefineMacroText(entry);
}

bool DeleteDefineMacro(const std::string& name) {
  const int found = FindDefineMacro(name.data(), name.size());
  if (found < 0) return false;
  for (int i = found; i + 1 < g_defines.count; ++i) g_defines.slot[i] = g_defines.slot[i + 1];
  g_defines.slot[--g_defines.count].clear();
  return true;
}
