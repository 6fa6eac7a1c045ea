// Run state and access words of the target layer.
#include "target/state/target_state.h"

uint16_t TargetRunState = 0;
uint16_t TargetAccessError = 0;
char TargetMessage[kTargetMessageSize] = {};
