// The progress display of a program load, and the console percentage of the memory-image
// transfers.
//
// A load typed as a command shows its percentage on the console line ("\r%3d %"), one yield to
// the windows after each new percentage, and takes ESC from the keys typed meanwhile as the
// cancel (DownloadCancelled). The end of the load overwrites the line with "Complete", "Error"
// or "Cancel". A load that the window side asked for wants a dialog (mode 1), which only a
// window front end can show (ProgressDialog); without one nothing is shown until the end.
#pragma once
#include <cstdint>

#include "engine/window_records.h"
#include "symbols/load_facade.h"

// The load command chose the console form (a typed command).
extern uint16_t ConsoleProgress;

// ProgressDialog, the progress dialog of a window front end (a load it asked for, mode 1):
// symbols/load_facade.h. Unset: there is no dialog, and nothing is shown until the end.

// Starts a display for the load of `text` (the file name as typed): 1, or 0 when a dialog was
// wanted and could not be made (the mode then stays 1).
int ProgressBegin(const char* text);
// Shows percentage p (the first one, then each one above the last); 1 when the transfer has
// been cancelled, else 0.
int ProgressPercent(int p);
// Ends the display; result 0 is a success. After a successful load that was not cancelled the
// system-call entry first moves to the program's "tolvo_syscall".
void ProgressEnd(int result);

// The console percentage of the memory-image transfers.
void ResetImagePercentage();
void ShowImagePercentage(int p);

// The display serves the readers' percentages (ProgressDisplay).
void InstallProgressDisplay();
// Every word of the display back to its start (a new engine, tests).
void ResetDownloadProgress();
