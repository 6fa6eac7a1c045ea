// Moved to target/state/target_state.h; this forwarder stays for one step so that work started
// before the move still builds. Include the new path.
#pragma once
#include "target/state/target_state.h"
