// The command phase word.
#include "engine/settings/command_phase.h"

uint16_t CommandPhase = 0;
