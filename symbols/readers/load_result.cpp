// The readers' result codes, pinned to the engine errors the load command reports for them
// ("no such file", "bad debug information format", "debug information area full"). Compiled in
// the readers' include view, so the header keeps to what the readers may see.
#include "symbols/readers/load_result.h"

static_assert(LoadResultError(kLoadCannotOpen) == 35);
static_assert(LoadResultError(kLoadBadFormat) == 44);
static_assert(LoadResultError(kLoadTableFull) == 45);
