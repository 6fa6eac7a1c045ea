// The result codes of the readers of outside data, and how the load command reports them.
//
// A reader never prints and never leaves for the restart point: it returns one of these codes
// (a cursor that ran past its range at the end of a record gives kLoadBadFormat), and the load
// command reports a nonzero code c as engine error c + kLoadErrorBase, then empties the symbol
// database.
#pragma once
#include <cstdint>

enum LoadResult : int32_t {
  kLoadSuccess = 0,
  kLoadCannotOpen = -7,  // the file cannot be opened
  kLoadBadFormat = 2,    // bad headers or debugging information
  kLoadTableFull = 3,    // a table of the symbol database is full
};

inline constexpr int32_t kLoadErrorBase = 42;

// The engine error the load command reports for a nonzero load result.
constexpr int32_t LoadResultError(int32_t result) { return result + kLoadErrorBase; }
