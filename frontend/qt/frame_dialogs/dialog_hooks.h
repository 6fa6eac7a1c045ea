// Where the frame, the windows and the engine's requests open the dialogs of this folder: the
// frame's dialog commands (colours 400, tool bar 402, execution mode 404, about 530), the
// Break window's new breakpoint, the code window's line or address dialog and the History
// window's frame number.
#pragma once

class QWidget;

// Fills the hooks with the dialogs over `frame`; UninstallDialogHooks empties them again.
void InstallDialogHooks(QWidget* frame);
void UninstallDialogHooks();

// Command `id` of the frame's dialog hook (FrameCommandHooks.run_dialog).
void RunFrameDialog(QWidget* frame, int id);
