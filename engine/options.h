// Moved to engine/shell/options.h; this forwarder stays for one step so that work started
// before the move still builds. Include the new path.
#pragma once
#include "engine/shell/options.h"
