// Wildcard matching of names.
#include "symbols/wildcard_match.h"

#include <cctype>

#include "engine/settings/settings.h"

namespace {

bool SameChar(char a, char b) {
  if (CaseSensitiveSymbols) return a == b;
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

}  // namespace

int MatchWildcard(const char* pattern, const char* name) {
  bool through_wildcard = false;
  while (*pattern != '*') {
    if (*name == '\0') {
      if (*pattern == '\0') return through_wildcard ? 2 : 1;
      return 0;  // a '?' or a character with nothing left to stand for
    }
    if (*pattern == '\0') return 0;  // the name goes on
    if (*pattern == '?') {
      through_wildcard = true;
    } else if (!SameChar(*pattern, *name)) {
      return 0;
    }
    ++pattern;
    ++name;
  }
  while (*pattern == '*' || *pattern == '?') ++pattern;
  if (*pattern == '\0') return 2;
  // Each recursion starts at the next '*', so the depth is bounded by the pattern's stars.
  for (; *name; ++name) {
    if (*name == *pattern && MatchWildcard(pattern, name)) return 2;
  }
  return 0;
}
