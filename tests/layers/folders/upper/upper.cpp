/*
 * Forwards to the lower folder, so linking needs the definition in lower.cpp too.
 */
#include "lower/lower.h"
// Yields 1, as ProbeLower's result is passed on unchanged.
int ProbeUpper() { return ProbeLower(); }
