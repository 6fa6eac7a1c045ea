// The list of expression macro texts.
#include "symbols/define_macros.h"

#include <vector>

namespace {
std::vector<std::string> g_define_macros;
}  // namespace

int DefineMacroCount() { return static_cast<int>(g_define_macros.size()); }

// A negative index becomes a huge size_t, so at() throws for it too; an append or clear can
// invalidate the returned reference.
const std::string& DefineMacroText(int index) {
  return g_define_macros.at(static_cast<size_t>(index));
}

bool AddDefineMacroText(const std::string& text) {
  // With 32 texts held, a 33rd is refused and the list stays unchanged.
  if (g_define_macros.size() >= kDefineMacroCount) return false;
  g_define_macros.push_back(text);
  return true;
}

void ClearDefineMacros() { g_define_macros.clear(); }
