// Run state and access words of the target layer.
#include "target/target_state.h"

uint16_t TargetRunState = 0;
uint16_t TargetAccessError = 0;
char TargetMessage[kTargetMessageSize] = {};
