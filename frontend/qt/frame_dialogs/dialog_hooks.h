// Where the frame opens the dialogs of this folder: its dialog commands (colours 400, tool bar
// 402, execution mode 404, about 530). The windows' own dialogs (the Break window's new
// breakpoint, the code window's line or address dialog and the History window's frame number)
// are opened by the window side's services.
#pragma once

class QWidget;

// Command `id` of the frame's dialogs over `frame` (the program's CommandServices::RunDialog).
void RunFrameDialog(QWidget* frame, int id);
