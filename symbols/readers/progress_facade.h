// What the progress dialog of a load reads and sets of the transfer: how far it has come and the
// cancel flag. The readers' transfer state implements it; the window side includes it through
// engine/window_side.h.
#pragma once
#include <cstdint>

#include "engine/window_records.h"

// ProgressState and its modes: engine/window_records.h. The window side sets mode to
// kProgressDialogWanted before it asks for a load and shows done out of total while it runs.
extern ProgressState Progress;

// Set by ESC (or the dialog's cancel) while a transfer shows its progress; cleared when a display
// begins and ends.
extern uint16_t DownloadCancelled;
