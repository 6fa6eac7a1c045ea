// The expression macros of DEF and #DEFINE: up to 32 texts substituted into C expressions.
// Kept between runs in the state file.
#pragma once
#include <string>

constexpr int kDefineMacroCount = 32;

// The used entries in list order.
int DefineMacroCount();
const std::string& DefineMacroText(int index);
// Appends a text; false when the list is full.
bool AddDefineMacroText(const std::string& text);
void ClearDefineMacros();
