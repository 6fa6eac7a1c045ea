// Where the dialogs are opened from.
#include "frontend/qt/frame_dialogs/dialog_hooks.h"

#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/frame_dialogs/color_dialog.h"
#include "frontend/qt/frame_dialogs/custom_dialog.h"
#include "frontend/qt/frame_dialogs/input_dialogs.h"
#include "frontend/qt/frame_dialogs/settings_dialogs.h"

// Passes the frame to the runner of the dialog that the command id names. The results of the
// colour and tool-bar dialogs are not handed on, and an id outside the four cases does nothing.
void RunFrameDialog(QWidget* frame, int id) {
  switch (id) {
    case command_id::kColours: RunColourDialog(frame); break;
    case command_id::kToolBarSettings: RunToolBarDialog(frame); break;
    case command_id::kOptions: RunOptionModeDialog(frame); break;
    case command_id::kAbout: RunAboutDialog(frame); break;
    default: break;
  }
}
