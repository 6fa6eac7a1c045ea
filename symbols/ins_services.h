// The inspection's part in the engine: what the engine's start installs and resets. The
// inspection itself is in ins_command.h.
#pragma once

// The INS keyword and the slots of the inspect requests: window command 0x8100 and the code
// pane's inspect keys. Called by InstallDefaultServices.
void InstallInspect();
// The inspection's words back to their start (ResetModuleState).
void ResetInspect();
