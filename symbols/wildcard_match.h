// The wildcard match of symbol names ('*' any run of characters, '?' any one character) used by
// the symbol listings and the completion of the line editor.
#pragma once

// 0 no match, 1 equal without wildcards, 2 a match through wildcards. Letters compare ignoring
// case unless CaseSensitiveSymbols is set; after a '*' the next literal character must match
// exactly.
int MatchWildcard(const char* pattern, const char* name);
