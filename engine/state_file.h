// Moved to engine/shell/state_file.h; this forwarder stays for one step so that work started
// before the move still builds. Include the new path.
#pragma once
#include "engine/shell/state_file.h"
