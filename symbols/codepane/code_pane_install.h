// The code pane's place in the system: the slots it fills in the code pane's extension table
// (engine/code_pane_services.h) and the symbol side's (the source reader's close, the reader's
// mode at each command line), its part of the symbol-table reset, and the listing commands.
#pragma once

// Fills the slots and installs the commands (InstallDefaultServices calls it).
void InstallCodePane();
// Every word of the code pane, the source reader, the word selection, the search and the
// listing commands back to its start (ResetModuleState calls it).
void ResetCodePaneState();
