// What the window side gives and reads of a program load: the progress dialog's hooks and the
// project directory the load sets. The load command and the project directory implement it; the
// window side includes it through engine/window_side.h.
#pragma once
#include "engine/window_records.h"

// The progress dialog of a window front end (a load it asked for, mode 1; the hooks' record is
// in engine/window_records.h). Unset: there is no dialog, and nothing is shown until the end.
extern ProgressDialogHooks ProgressDialog;

// The directory in which the file commands look for a relative name (kProjectDirectorySize:
// engine/window_records.h): the project file's "%DIR" section sets it at start-up, a program
// load sets it to the program's directory, and the exit writes it back.
extern char ProjectDirectory[kProjectDirectorySize];
