// The watch list's part in the engine: what the engine's start installs and resets. The watch
// list is in watch_list.h, the Local window's lines in local_lines.h.
#pragma once

// The W and Y keywords and the watch slots: window command 0x8101, the code pane's watch key,
// INIT's deletion. Called by InstallDefaultServices.
void InstallWatchList();
// The watches and the Watch lines back to their start (ResetModuleState).
void ResetWatchList();
// The Local lines and their history back to their start (ResetModuleState).
void ResetLocalLines();
