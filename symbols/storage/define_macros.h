// The expression macros of DEF and #DEFINE (DefineMacroList): up to 32 texts, each a name, a
// blank and the replacement text, substituted into C expressions. The used slots come first;
// the first empty one ends the list. Kept between runs in the state file.
#pragma once
#include <cstddef>
#include <string>

constexpr int kDefineMacroCount = 32;

// The used entries in list order.
int DefineMacroCount();
const std::string& DefineMacroText(int index);
// Appends a text; false when the list is full.
bool AddDefineMacroText(const std::string& text);
void ClearDefineMacros();

// The name of entry `index` (up to its first blank) and its replacement text.
std::string DefineMacroName(int index);
const char* DefineMacroReplacement(int index);
// The entry defining `name` exactly; -1 when none.
int FindDefineMacro(const char* name, size_t length);
// Defines `name` as `text`: replaces the entry of that name, else takes the first free slot.
// False when the list is full.
bool SetDefineMacro(const std::string& name, const std::string& text);
// Removes the entry of that name (the later ones move up); false when there is none.
bool DeleteDefineMacro(const std::string& name);
