// The command phase word.
#include "engine/command_phase.h"

uint16_t CommandPhase = 0;
